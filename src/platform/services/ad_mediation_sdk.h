#pragma once

#include <functional>
#include <string>

namespace QL::Platform {

struct RewardedAdEvent {
    enum class Kind {
        Loaded,
        LoadFailed,
        DisplayFailed,
        Displayed,
        Clicked,
        Hidden,
        RewardReceived,
        RevenuePaid,
    };

    Kind kind = Kind::Loaded;
    std::string adUnitId;
    std::string networkName;
};

/// The SDK that fetches video ads from several networks. Main thread only, and so are its
/// callbacks.
class IAdMediationSdk {
public:
    virtual ~IAdMediationSdk() = default;

    virtual void Initialize(const std::string& sdkKey, std::function<void()> onInitialized) = 0;
    virtual void SetRewardedAdListener(std::function<void(const RewardedAdEvent&)> listener) = 0;

    virtual void LoadRewarded(const std::string& adUnitId) = 0;
    [[nodiscard]] virtual bool IsRewardedReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewarded(const std::string& adUnitId) = 0;

    virtual void ShowDebugger() = 0;
};

}  // namespace QL::Platform
