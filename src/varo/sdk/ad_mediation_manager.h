#pragma once

#include "platform/services/ad_mediation_sdk.h"
#include "varo/sdk/adapters.h"
#include "varo/utility/singleton.h"

namespace VARO {

/// Keeps one rewarded ad loaded. After a failed load it tries again, 2 seconds later at first and
/// up to 64 seconds later while the failures go on.
class AdMediationManager final : public PlainSingleton<AdMediationManager>, public IAdvertise {
public:
    void Init() override;
    void ShowRewardedAd(RewardCallback callback) override;
    void ShowDebugger() override;

private:
    void OnRewardedAd(const Platform::RewardedAdEvent& event);
    void Answer(RewardRst result, const std::string& adUnitId, const std::string& networkName);

    RewardCallback m_Callback;
    bool m_IsClicked = false;
    int m_RetryCount = 0;
};

}  // namespace VARO
