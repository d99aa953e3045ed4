/*
 * Records each handler it is given, so that Clear can take them all out of the event module.
 */
#include "launch/event_subscriptions.h"

#include <algorithm>

#include "base/framework_exception.h"
#include "shell/global_accessor.h"

namespace QL::Launch {

void EventSubscriptions::Add(int id, const Event::GameEventHandler& handler) {
    auto* events = _G::Event();
    if (!events) {
        throw FrameworkException("Event manager is invalid.");
    }
    if (!events->Check(id, handler)) {
        events->Subscribe(id, handler);
    }
    // Recorded even if the module had the handler before, so Clear removes that one too.
    const std::pair entry(id, handler);
    if (std::ranges::find(m_Handlers, entry) == m_Handlers.end()) {
        m_Handlers.push_back(entry);
    }
}

void EventSubscriptions::Clear() {
    if (m_Handlers.empty()) {
        return;
    }
    // Emptied before the calls, so a nested Clear finds nothing.
    auto handlers = std::exchange(m_Handlers, {});
    if (auto* events = _G::Event()) {
        for (const auto& [id, handler] : handlers) {
            events->Unsubscribe(id, handler);
        }
    }
}

}  // namespace QL::Launch
