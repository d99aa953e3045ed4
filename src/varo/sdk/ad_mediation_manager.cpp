/*
 * Runs a cycle of loading and showing rewarded ads through the mediation SDK. Once Init has
 * started the SDK, its events drive the rest: a failed load schedules the next try, while an ad
 * that has closed or could not be shown is replaced at once. A request leaves its callback in
 * m_Callback, where the event handler finds it and replies through Answer.
 */
#include "varo/sdk/ad_mediation_manager.h"

#include <algorithm>

#include "platform/scene/delay.h"
#include "platform/services/service.h"
#include "varo/publish_settings.h"

namespace VARO {
namespace {

constexpr int MostDoublings = 6;

Platform::IAdMediationSdk& Sdk() {
    return Platform::GetService<Platform::IAdMediationSdk>();
}

const std::string& AdUnit() {
    return GetPublishSettings().adMediation.RewardedAdUnitId;
}

Platform::Task<> LoadAfter(int seconds) {
    co_await Platform::Delay(static_cast<float>(seconds));
    Sdk().LoadRewarded(AdUnit());
}

}  // namespace

void AdMediationManager::Init() {
    Sdk().Initialize(GetPublishSettings().adMediation.SdkKey, [this] {
        // The listener is in place before the first load is asked for, so that the outcome of that
        // load is not missed.
        Sdk().SetRewardedAdListener([this](const auto& event) { OnRewardedAd(event); });
        Sdk().LoadRewarded(AdUnit());
    });
}

void AdMediationManager::ShowRewardedAd(RewardCallback callback) {
    m_Callback = std::move(callback);
    // Clears a click on an earlier ad, which Answer would otherwise report for this one.
    m_IsClicked = false;
    if (Sdk().IsRewardedReady(AdUnit())) {
        Sdk().ShowRewarded(AdUnit());
    } else {
        Answer(RewardRst::NOT_READY, "", "");
    }
}

void AdMediationManager::ShowDebugger() {
    Sdk().ShowDebugger();
}

void AdMediationManager::OnRewardedAd(const Platform::RewardedAdEvent& event) {
    using enum Platform::RewardedAdEvent::Kind;
    switch (event.kind) {
        case Loaded: m_RetryCount = 0; break;
        case LoadFailed:
            // The count rises before it is used, so the waits run 2, 4, 8, 16, 32 and 64 seconds
            // and then stay at 64. A successful load sets the count back to 0.
            m_RetryCount = std::min(m_RetryCount + 1, MostDoublings);
            LoadAfter(1 << m_RetryCount).Forget();
            Answer(RewardRst::LOAD_FAILED, event.adUnitId, "");
            break;
        case DisplayFailed:
            Sdk().LoadRewarded(AdUnit());
            Answer(RewardRst::DISPLAY_FAILED, event.adUnitId, event.networkName);
            break;
        case Clicked: m_IsClicked = true; break;
        case RewardReceived: Answer(RewardRst::SUCCESS, event.adUnitId, event.networkName); break;
        case Hidden:
            // An ad that was watched to its end has answered already.
            Sdk().LoadRewarded(AdUnit());
            Answer(RewardRst::USER_CLOSE, event.adUnitId, event.networkName);
            // Only after Answer, which reads the flag.
            m_IsClicked = false;
            break;
        case Displayed:
        case RevenuePaid: break;
    }
}

void AdMediationManager::Answer(RewardRst result, const std::string& adUnitId,
                                const std::string& networkName) {
    CallPending(m_Callback, result, m_IsClicked ? 1 : 0, adUnitId, networkName);
}

}  // namespace VARO
