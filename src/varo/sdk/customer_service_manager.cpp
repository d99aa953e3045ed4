/*
 * Puts the customer service SDK behind a readiness check. Init hands over the app's keys, and the
 * outcome arrives in a callback that sets m_IsInit. The other operations go through ReadySdk,
 * which gives out the SDK only once that flag is set, so a call made too early is dropped with a
 * warning and not queued.
 */
#include "varo/sdk/customer_service_manager.h"

#include "platform/scene/application.h"
#include "platform/services/service.h"
#include "varo/publish_settings.h"
#include "varo/utility/varo_logger.h"

namespace VARO {

using Platform::ICustomerServiceSdk;

void CustomerServiceManager::Init() {
    using namespace Platform::Application;
    const CustomerServiceDefine& define = GetPublishSettings().customerService;
    // Any platform but IPhonePlayer takes the Android id below.
    const bool isIos = GetEnvironment().platform == RuntimePlatform::IPhonePlayer;

    auto& sdk = Platform::GetService<ICustomerServiceSdk>();
    sdk.SupportRegion("CN");
    sdk.Initialize({.appKey = define.AppKey,
                    .domain = define.Domain,
                    .appId = isIos ? define.iOS_AppId : define.Android_AppId},
                   [this](bool succeeded, const std::string& message) {
                       // A failure leaves the flag false, so the other operations go on warning
                       // and doing nothing.
                       m_IsInit = succeeded;
                       if (!succeeded) {
                           VAROLogger::Warning("The customer service SDK has failed: " + message);
                       }
                   });
}

void CustomerServiceManager::showRobot() {
    showSupport(CustomerServiceDefine::Robot_Entrance);
}

void CustomerServiceManager::showHelpCenter() {
    showSupport(CustomerServiceDefine::HelpCenter_Entrance);
}

void CustomerServiceManager::showSupport(const std::string& entranceId) const {
    if (auto* sdk = ReadySdk()) {
        sdk->Show(entranceId);
    }
}

void CustomerServiceManager::SetUserInfo(const std::string& uid, const std::string& name) {
    if (auto* sdk = ReadySdk()) {
        sdk->SetUser(uid, name);
    }
}

void CustomerServiceManager::ResetUserInfo() {
    if (auto* sdk = ReadySdk()) {
        sdk->ClearUser();
    }
}

// Null means that the warning has been logged already, so callers just skip their call.
ICustomerServiceSdk* CustomerServiceManager::ReadySdk() const {
    if (!m_IsInit) {
        VAROLogger::Warning("The customer service SDK is not initialised.");
        return nullptr;
    }
    return &Platform::GetService<ICustomerServiceSdk>();
}

}  // namespace VARO
