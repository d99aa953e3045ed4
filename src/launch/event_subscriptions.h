#pragma once

#include <utility>
#include <vector>

#include "core/event_manager.h"

namespace QL::Launch {

/// Handlers of the event module that leave it together. A handler that is in already is not
/// added again, so that a stage entered twice or a restarted launch gets every event once.
class EventSubscriptions {
public:
    EventSubscriptions() = default;
    EventSubscriptions(const EventSubscriptions&) = delete;
    EventSubscriptions& operator=(const EventSubscriptions&) = delete;
    ~EventSubscriptions() { Clear(); }

    /// Throws FrameworkException when there is no event module.
    void Add(int id, const Event::GameEventHandler& handler);

    /// Unsubscribes them all; once the event module is gone there is nothing to leave.
    void Clear();

private:
    std::vector<std::pair<int, Event::GameEventHandler>> m_Handlers;
};

}  // namespace QL::Launch
