#include "core/fsm/fsm_manager.h"

#include "base/utility/text.h"
#include "core/framework_module.h"
#include "core/roster.h"
#include "platform/runtime/scope_exit.h"
#include "platform/runtime/type_registry.h"

namespace QL::Fsm {

using Platform::Type;

class FsmManager final : public FrameworkModule, public IFsmManager {
public:
    [[nodiscard]] int Priority() const override { return 1; }

    void Update(float elapseSeconds, float realElapseSeconds) override {
        m_Fsms.WalkFrame([&](FsmBase& fsm) { fsm.Update(elapseSeconds, realElapseSeconds); });
    }

    void Shutdown() override {
        for (const FsmBase* fsm : m_Fsms.All()) {
            IFsmManager::DestroyFsm(*fsm);
        }
        m_Fsms.Clear();
    }

    [[nodiscard]] int Count() const override { return m_Fsms.Count(); }
    [[nodiscard]] std::vector<FsmBase*> GetAllFsms() const override { return m_Fsms.All(); }

    [[nodiscard]] FsmBase* GetFsm(const Type& ownerType, std::string_view name) const override {
        return m_Fsms.Find(TypeNamePair(ownerType, name));
    }

    bool DestroyFsm(const Type& ownerType, std::string_view name) override {
        const TypeNamePair key(ownerType, name);
        FsmBase* fsm = m_Fsms.Find(key);
        if (!fsm || fsm->m_IsShuttingDown || fsm->IsDestroyed()) {
            return false;
        }
        const Platform::ScopeExit retire([&] { m_Fsms.Retire(key); });
        fsm->Shutdown();
        return true;
    }

private:
    void CheckAbsent(const Type& ownerType, std::string_view name) const override {
        if (const TypeNamePair key(ownerType, name); m_Fsms.Find(key)) {
            throw FrameworkException(Utility::Text::Format("Already exist FSM '{0}'.", key));
        }
    }

    FsmBase& AddFsm(Pooled<FsmBase> fsm) override {
        // A state's OnInit may have taken the key since the first check.
        CheckAbsent(fsm->OwnerType(), fsm->Name());
        TypeNamePair key(fsm->OwnerType(), fsm->Name());
        return m_Fsms.Add(std::move(key), std::move(fsm));
    }

    Roster<Pooled<FsmBase>> m_Fsms;
};

QL_REGISTER_TYPE(FsmManager);

}  // namespace QL::Fsm
