#include "core/event_manager.h"

#include "core/framework_module.h"
#include "platform/runtime/type_registry.h"

namespace QL::Event {

class EventManager final : public FrameworkModule, public IEventManager {
public:
    [[nodiscard]] int Priority() const override { return 7; }

    void Update(float elapseSeconds, float realElapseSeconds) override {
        m_EventPool.Update(elapseSeconds, realElapseSeconds);
    }

    void Shutdown() override { m_EventPool.Shutdown(); }

    [[nodiscard]] int EventHandlerCount() const override { return m_EventPool.EventHandlerCount(); }
    [[nodiscard]] int EventCount() const override { return m_EventPool.EventCount(); }
    [[nodiscard]] int Count(int id) const override { return m_EventPool.Count(id); }

    [[nodiscard]] bool Check(int id, const GameEventHandler& handler) const override {
        return m_EventPool.Check(id, handler);
    }

    void Subscribe(int id, GameEventHandler handler) override {
        m_EventPool.Subscribe(id, std::move(handler));
    }

    void Unsubscribe(int id, const GameEventHandler& handler) override {
        m_EventPool.Unsubscribe(id, handler);
    }

    void SetDefaultHandler(GameEventHandler handler) override {
        m_EventPool.SetDefaultHandler(std::move(handler));
    }

    void Fire(std::any sender, Pooled<GameEventArgs> e) override {
        m_EventPool.Fire(std::move(sender), std::move(e));
    }

    void FireNow(const std::any& sender, Pooled<GameEventArgs> e) override {
        m_EventPool.FireNow(sender, std::move(e));
    }

private:
    EventPool<GameEventArgs> m_EventPool{EventPoolMode::AllowNoHandler |
                                         EventPoolMode::AllowMultiHandler};
};

QL_REGISTER_TYPE(EventManager);

}  // namespace QL::Event
