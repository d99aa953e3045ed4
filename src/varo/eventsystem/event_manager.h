#pragma once

#include <any>
#include <map>
#include <string>

#include "platform/runtime/multicast_delegate.h"
#include "varo/utility/singleton.h"

namespace VARO::EventSystem {

enum class EEventType {
    /// The result as a std::string; "0" is success.
    Login_Rst = 0,
    /// The Callback of the SDK login that has succeeded.
    On_Third_Account_Login = 1,
    /// The result as a std::string; "0" is success.
    Logout_Rst = 2,
    /// The openid that the host or an SDK reports, as a std::string.
    Set_OpenId = 3,
    /// The same, once it is known to be meant for the login record.
    Set_OpenId_Real = 4,
    /// The account service's whole refusal, as a Platform::Json.
    Proc_Web_Error = 13,
};

[[nodiscard]] std::string ToString(EEventType type);

/// The text of a payload that is a text or an int; empty for any other.
[[nodiscard]] std::string PayloadText(const std::any& payload);

/// The publishing layer's own event bus, which has nothing to do with the framework's event module.
class EventManager final : public SceneSingleton<EventManager> {
public:
    enum class PRIORITY_LEVEL { LOW, NORMAL, HIGH };

    using Listener = Platform::Delegate<void(const std::any& param)>;

    /// A listener that is added twice is called twice.
    void AddListener(EEventType type, Listener listener,
                     PRIORITY_LEVEL priority = PRIORITY_LEVEL::NORMAL);

    /// Removes its last occurrence.
    void RemoveListener(EEventType type, const Listener& listener,
                        PRIORITY_LEVEL priority = PRIORITY_LEVEL::NORMAL);

    /// Calls the listeners at once, the highest priority first. They may broadcast, and add and
    /// remove listeners. What one throws ends the broadcast and goes on to the caller.
    void Brocast(EEventType type, const std::any& param = {});

    void ClearAll() { m_EvtListenerCache.clear(); }

private:
    using Chain = Platform::MulticastDelegate<const std::any&>;

    void OnDestroy() override { ClearAll(); }

    std::map<EEventType, std::map<PRIORITY_LEVEL, Chain>> m_EvtListenerCache;
};

}  // namespace VARO::EventSystem
