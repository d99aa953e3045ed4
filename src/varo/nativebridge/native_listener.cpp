/*
 * Receives the host's messages by method name and passes each text on to the EventManager as a
 * std::string payload. Listeners run before the handler returns.
 */
#include "varo/nativebridge/native_listener.h"

#include "platform/runtime/type_registry.h"
#include "varo/eventsystem/event_manager.h"

namespace VARO {

using EventSystem::EEventType;

QL_REGISTER_TYPE(NativeListener);

// The quoted names are what the host calls; the C++ methods may be renamed, these may not.
void NativeListener::Describe(Platform::TypeBuilder& type) {
    type.PrivateMethod("LoginCallback", &NativeListener::LoginCallback)
        .PrivateMethod("LogoutCallback", &NativeListener::LogoutCallback)
        .PrivateMethod("SetOpenID", &NativeListener::SetOpenID);
    // Messages that are accepted and have no effect.
    for (const char* message : {"SetToken", "showPermission"}) {
        type.PrivateMethod(message, &NativeListener::Ignore);
    }
}

void NativeListener::LoginCallback(const std::string& code) const {
    EventSystem::EventManager::Instance().Brocast(EEventType::Login_Rst, code);
}

void NativeListener::LogoutCallback(const std::string& code) const {
    EventSystem::EventManager::Instance().Brocast(EEventType::Logout_Rst, code);
}

// Raises Set_OpenId and not Set_OpenId_Real, as it is not yet known here whether the openid is
// meant for the login record.
void NativeListener::SetOpenID(const std::string& openid) const {
    EventSystem::EventManager::Instance().Brocast(EEventType::Set_OpenId, openid);
}

}  // namespace VARO
