/*
 * Turns the social-login SDK's answers into events on the bus. LogIn asks the SDK for a login,
 * OnAuth receives the outcome and broadcasts a success, and SDKManager's listeners take it from
 * there. Nothing is returned to the caller, so a login that comes to nothing shows only in the
 * log.
 */
#include "varo/sdk/social_login_helper.h"

#include "platform/scene/frame_loop.h"
#include "platform/services/service.h"
#include "platform/services/social_login_sdk.h"
#include "varo/eventsystem/event_manager.h"
#include "varo/utility/varo_logger.h"

namespace VARO {
namespace {

using EventSystem::EEventType;
using Platform::ISocialLoginSdk;

ISocialLoginSdk& Sdk() {
    return Platform::GetService<ISocialLoginSdk>();
}

void Brocast(EEventType type, const std::string& text) {
    EventSystem::EventManager::Instance().Brocast(type, text);
}

void OnInitialized() {
    // The callback carries no result, so the SDK itself is asked whether it worked.
    if (Sdk().IsInitialized()) {
        Sdk().ReportActivation();
    } else {
        VAROLogger::Error("The social login SDK has failed to initialise.");
    }
}

void OnAuth(const std::string& error) {
    if (!error.empty()) {
        VAROLogger::Error("Error: " + error);
    } else if (const auto userId = Sdk().UserId()) {
        // The openid goes first, while SDKManager still holds the bind flag that the login result
        // clears.
        Brocast(EEventType::Set_OpenId, *userId);
        Brocast(EEventType::Login_Rst, "0");
    } else {
        VAROLogger::Warning("User cancelled login");
    }
}

void LogIn(ISocialLoginSdk::Access access, const std::vector<std::string>& permissions,
           std::string_view warning) {
    if (Sdk().IsInitialized()) {
        Sdk().LogIn(access, permissions, OnAuth);
    } else {
        VAROLogger::Warning(warning);
        // The login is not taken up again once Init succeeds; the caller has to ask anew.
        SocialLoginHelper::Instance().Init();
    }
}

}  // namespace

void SocialLoginHelper::Init() const {
    if (Sdk().IsInitialized()) {
        Sdk().ReportActivation();
    } else {
        Sdk().Initialize(OnInitialized, OnHideGame);
    }
}

void SocialLoginHelper::LogInWithRead() const {
    LogIn(ISocialLoginSdk::Access::Read, {"public_profile", "email"},
          "Not Init When Log In With Read.");
}

void SocialLoginHelper::LogInWithPublish() const {
    LogIn(ISocialLoginSdk::Access::Publish, {"publish_to_groups"}, "Not Init Log In With Publish.");
}

void SocialLoginHelper::LogOut() const {
    // Without a user no Logout_Rst goes out, so SDKManager leaves the login channel as it is.
    if (Sdk().UserId()) {
        Sdk().LogOut();
        Brocast(EEventType::Logout_Rst, "0");
    } else {
        VAROLogger::Warning("Login First");
    }
}

void SocialLoginHelper::OnHideGame(bool isGameShown) {
    Platform::Time::SetTimeScale(isGameShown ? 1 : 0);
}

}  // namespace VARO
