#include "varo/subscriptions.h"

namespace VARO {

// The removals hold handles: at quit the bus or the client may go first, and must not come back.

void Subscriptions::Add(EventSystem::EEventType type,
                        EventSystem::EventManager::Listener listener) {
    const Platform::Handle bus(&EventSystem::EventManager::Instance());
    bus->AddListener(type, listener);
    m_Removals.emplace_back([bus, type, listener = std::move(listener)] {
        if (bus) {
            bus->RemoveListener(type, listener);
        }
    });
}

void Subscriptions::Add(WebMsgType msgType, WebManager::Listener listener) {
    const Platform::Handle client(&WebManager::Instance());
    client->RegisterMessageListener(msgType, listener);
    m_Removals.emplace_back([client, msgType, listener = std::move(listener)] {
        if (client) {
            client->UnregisterMessageListener(msgType, listener);
        }
    });
}

void Subscriptions::Clear() {
    for (const Callback& remove : std::exchange(m_Removals, {})) {
        remove();
    }
}

}  // namespace VARO
