#pragma once

#include <map>
#include <set>

#include "platform/services/ad_mediation_sdk.h"
#include "platform/services/analytics_sdks.h"
#include "platform/services/android_host.h"
#include "platform/services/customer_service_sdk.h"
#include "platform/services/device.h"
#include "platform/services/social_login_sdk.h"
#include "platform/services/web_view.h"
#include "support/checks.h"

namespace QL::Testing {

/// Stands in for what only a phone has: the device, the Android host, the web view and the SDKs.
/// It notes what they are told; the test sets their answers and calls the callbacks that they kept.
struct Phone {
    /// Installs the services, once in a process.
    [[nodiscard]] static Phone& Install();

    [[nodiscard]] Trace TakeCalls() { return std::exchange(calls, {}); }

    Trace calls;

    /// A host method that is not listed fails.
    std::map<std::string, Platform::HostValue, std::less<>> hostResults;

    Platform::NetworkReachability reachability = Platform::NetworkReachability::None;
    std::vector<std::string> addresses;
    std::set<std::string, std::less<>> permissions;
    Platform::IDevice::AdvertisingIdCallback onAdvertisingId;

    Platform::WebView::Options webOptions;
    Platform::WebView::Events webEvents;

    Platform::IAppAnalyticsSdk::CheckCallback onAnalyticsChecked;

    bool isAdReady = false;
    std::function<void()> onAdsInitialized;
    std::function<void(const Platform::RewardedAdEvent&)> onAd;

    Platform::ICustomerServiceSdk::InitializedCallback onSupportInitialized;

    bool isSocialInitialized = false;
    std::optional<std::string> socialUser;
    std::function<void()> onSocialInitialized;
    std::function<void(bool)> onGameShown;
    Platform::ISocialLoginSdk::LoginCallback onSocialLogin;
};

}  // namespace QL::Testing
