#pragma once

#include <vector>

#include "varo/eventsystem/event_manager.h"
#include "varo/websystem/web_manager.h"

namespace VARO {

/// A service's listeners on the event bus and at the web client. They are removed with it, so that
/// none outlives the service.
class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
    ~Subscriptions() { Clear(); }

    /// At normal priority.
    void Add(EventSystem::EEventType type, EventSystem::EventManager::Listener listener);
    void Add(WebMsgType msgType, WebManager::Listener listener);

    [[nodiscard]] bool IsEmpty() const { return m_Removals.empty(); }
    void Clear();

private:
    std::vector<Callback> m_Removals;
};

}  // namespace VARO
