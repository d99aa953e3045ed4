/*
 * Carries events from those who raise them to listeners, through a map from event type to priority
 * to a chain of delegates. AddListener makes the levels as they are needed, and Brocast walks them
 * from HIGH to LOW before it returns. The payload is a std::any, so sender and listener must agree
 * on its exact type; PayloadText reads the simple ones.
 */
#include "varo/eventsystem/event_manager.h"

#include <array>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/type_registry.h"
#include "varo/utility/varo_logger.h"

namespace VARO::EventSystem {

QL_REGISTER_TYPE(EventManager);

std::string ToString(EEventType type) {
    switch (type) {
        case EEventType::Login_Rst: return "Login_Rst";
        case EEventType::On_Third_Account_Login: return "On_Third_Account_Login";
        case EEventType::Logout_Rst: return "Logout_Rst";
        case EEventType::Set_OpenId: return "Set_OpenId";
        case EEventType::Set_OpenId_Real: return "Set_OpenId_Real";
        case EEventType::Proc_Web_Error: return "Proc_Web_Error";
    }
    // Reached by a value that has no enumerator: 7 gives "7".
    return std::to_string(static_cast<int>(type));
}

std::string PayloadText(const std::any& payload) {
    // any_cast matches the stored type exactly. A string literal is stored as const char*, hence
    // the second case; a long or a string_view matches none and gives an empty text.
    if (const auto* text = std::any_cast<std::string>(&payload)) {
        return *text;
    }
    if (const auto* literal = std::any_cast<const char*>(&payload)) {
        return Platform::ToText(*literal);
    }
    const auto* number = std::any_cast<int>(&payload);
    return number ? std::to_string(*number) : "";
}

void EventManager::AddListener(EEventType type, Listener listener, PRIORITY_LEVEL priority) {
    m_EvtListenerCache[type][priority].Add(std::move(listener));
}

void EventManager::RemoveListener(EEventType type, const Listener& listener,
                                  PRIORITY_LEVEL priority) {
    const auto entry = m_EvtListenerCache.find(type);
    if (entry == m_EvtListenerCache.end()) {
        VAROLogger::Warning("Remove failed: There is no listener registed for eventType " +
                            EventSystem::ToString(type));
        return;
    }
    // The priority must be the one given to AddListener. A listener added as HIGH is not found
    // under NORMAL and stays on the bus.
    const auto chain = entry->second.find(priority);
    if (chain == entry->second.end()) {
        // Indexed by the enumerator's value, so the order must follow PRIORITY_LEVEL.
        constexpr std::array Names = {"LOW", "NORMAL", "HIGH"};
        VAROLogger::Warning(
            Platform::Format("There is no listener registed for priority {0} of eventType {1}",
                             Names.at(static_cast<std::size_t>(priority)), type));
        return;
    }
    chain->second.Remove(listener);
    // Only the emptied priority is dropped. The entry for the type remains, so a later broadcast
    // of that type finds no chain and ends without the warning.
    if (!chain->second) {
        entry->second.erase(chain);
    }
}

void EventManager::Brocast(EEventType type, const std::any& param) {
    if (!m_EvtListenerCache.contains(type)) {
        VAROLogger::Warning("Brocast failed: There is no listener registed for eventType " +
                            EventSystem::ToString(type));
        return;
    }
    using enum PRIORITY_LEVEL;
    // A listener that is added during the broadcast is still reached if its priority comes later
    // in this list; one added to a priority already passed waits for the next broadcast.
    for (const PRIORITY_LEVEL priority : {HIGH, NORMAL, LOW}) {
        // Looked up each time: the listeners before may have cleared the bus.
        const auto entry = m_EvtListenerCache.find(type);
        if (entry != m_EvtListenerCache.end() && entry->second.contains(priority)) {
            entry->second.at(priority)(param);
        }
    }
}

}  // namespace VARO::EventSystem
