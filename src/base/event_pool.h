#pragma once

#include <any>
#include <concepts>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "base/collections/multi_dictionary.h"
#include "base/event_args.h"
#include "base/utility/text.h"
#include "platform/runtime/delegate.h"
#include "platform/runtime/scope_exit.h"

namespace QL {

enum class EventPoolMode : std::uint8_t {
    /// Exactly one handler for every event.
    Default = 0,
    AllowNoHandler = 1,
    AllowMultiHandler = 2,
    /// Only together with AllowMultiHandler.
    AllowDuplicateHandler = 4,
};

[[nodiscard]] constexpr EventPoolMode operator|(EventPoolMode left, EventPoolMode right) {
    return EventPoolMode(static_cast<int>(left) | static_cast<int>(right));
}

template <class T>
using EventHandler = Platform::Delegate<void(const std::any& sender, T& e)>;

/// Routes event records to the handlers of their id, and releases each after its delivery. A
/// handler may do anything to the pool but destroy it. Fire and EventCount are for any thread, the
/// rest for the main thread.
template <std::derived_from<BaseEventArgs> T>
class EventPool {
public:
    using Handler = EventHandler<T>;

    explicit EventPool(EventPoolMode mode) : m_Mode(mode) {}

    // What a handler has captured may call the pool as it goes.
    ~EventPool() { Shutdown(); }

    /// The number of ids that have handlers.
    [[nodiscard]] int EventHandlerCount() const { return m_EventHandlers.Count(); }

    [[nodiscard]] int EventCount() const {
        const std::scoped_lock lock(m_Mutex);
        return m_Events.Count();
    }

    [[nodiscard]] int Count(int id) const { return m_EventHandlers[id].Count(); }

    [[nodiscard]] bool Check(int id, const Handler& handler) const {
        CheckHandler(handler);
        return m_EventHandlers.Contains(id, handler);
    }

    void Subscribe(int id, Handler handler) {
        CheckHandler(handler);
        if (m_EventHandlers.Contains(id) && !Allows(EventPoolMode::AllowMultiHandler)) {
            Fail("Event '{0}' not allow multi handler.", id);
        }
        if (!Allows(EventPoolMode::AllowDuplicateHandler) && Check(id, handler)) {
            Fail("Event '{0}' not allow duplicate handler.", id);
        }
        m_EventHandlers.Add(id, std::move(handler));
    }

    /// Removes the handler's first subscription to the id, if it has one.
    void Unsubscribe(int id, const Handler& handler) {
        CheckHandler(handler);
        const HandlerNode* node = m_EventHandlers[id].Find(handler);
        if (!node) {
            return;
        }
        for (Delivery* delivery = m_Delivery; delivery; delivery = delivery->outer) {
            if (delivery->next == node) {
                delivery->Advance();
            }
        }
        m_EventHandlers.Remove(id, handler);
    }

    /// Why an event of the id would be refused if it were delivered now, or nothing when it would
    /// reach a handler, the default one included, or may go unheard.
    [[nodiscard]] std::optional<std::string> Refusal(int id) const {
        if (m_EventHandlers.Contains(id) || m_DefaultHandler ||
            Allows(EventPoolMode::AllowNoHandler)) {
            return std::nullopt;
        }
        return Utility::Text::Format("Event '{0}' not allow no handler.", id);
    }

    /// For events whose id has no handler; null clears it.
    void SetDefaultHandler(Handler handler) { m_DefaultHandler = std::move(handler); }

    /// Queues the event. Another thread waits here for as long as Update is delivering.
    void Fire(std::any sender, Pooled<T> e) {
        CheckEvent(e);
        const std::scoped_lock lock(m_Mutex);
        m_Events.AddLast(Event{std::move(sender), std::move(e)});
    }

    void FireNow(const std::any& sender, Pooled<T> e) {
        CheckEvent(e);
        Deliver(sender, std::move(e));
    }

    /// Delivers until the queue is empty. When a delivery throws, the rest stays queued.
    void Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) {
        const std::scoped_lock lock(m_Mutex);
        while (m_Events.First()) {
            Event event = m_Events.Take(m_Events.First());
            Deliver(event.sender, std::move(event.args));
        }
    }

    /// Releases the queued events without delivering them.
    void Clear() {
        const std::scoped_lock lock(m_Mutex);
        m_Events.Clear();
    }

    void Shutdown() {
        Clear();
        for (Delivery* delivery = m_Delivery; delivery; delivery = delivery->outer) {
            delivery->next = nullptr;
        }
        m_EventHandlers.Clear();
        m_DefaultHandler = nullptr;
    }

private:
    using HandlerNode = LinkedListNode<Handler>;

    struct Event {
        std::any sender;
        Pooled<T> args;
    };

    /// A delivery in progress, on the stack of the call that makes it.
    struct Delivery {
        void Advance() { next = next->Next() != terminal ? next->Next() : nullptr; }

        const HandlerNode* next;
        const HandlerNode* terminal;
        Delivery* outer;
    };

    [[noreturn]] static void Fail(std::string_view format, int id) {
        throw FrameworkException(Utility::Text::Format(format, id));
    }

    static void CheckHandler(const Handler& handler) {
        if (!handler) {
            throw FrameworkException("Event handler is invalid.");
        }
    }

    static void CheckEvent(const Pooled<T>& e) {
        if (!e) {
            throw FrameworkException("Event is invalid.");
        }
    }

    [[nodiscard]] bool Allows(EventPoolMode flag) const { return (m_Mode | flag) == m_Mode; }

    void Deliver(const std::any& sender, Pooled<T> e) {
        const int id = e->Id();
        if (const auto handlers = m_EventHandlers.TryGetValue(id)) {
            Delivery delivery{handlers->First(), handlers->Terminal(), m_Delivery};
            m_Delivery = &delivery;
            const Platform::ScopeExit leave([&] { m_Delivery = delivery.outer; });
            while (const HandlerNode* node = delivery.next) {
                delivery.Advance();
                node->Value()(sender, *e);
            }
        } else if (m_DefaultHandler) {
            m_DefaultHandler(sender, *e);
        } else if (auto refusal = Refusal(id)) {
            throw FrameworkException(std::move(*refusal));
        }
    }

    const EventPoolMode m_Mode;
    FrameworkMultiDictionary<int, Handler> m_EventHandlers;
    Handler m_DefaultHandler;
    Delivery* m_Delivery = nullptr;

    // Recursive, because handlers fire events while Update holds it.
    mutable std::recursive_mutex m_Mutex;
    FrameworkLinkedList<Event> m_Events;
};

}  // namespace QL
