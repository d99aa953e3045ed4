#pragma once

#include <string>
#include <string_view>

#include "varo/utility/json_fields.h"

// What SDKManager needs of the adapters that it drives.
namespace VARO {

class IAnalysis {
public:
    virtual ~IAnalysis() = default;

    virtual void Init() = 0;

    /// The service's id for the device.
    [[nodiscard]] virtual std::string getAdid() const = 0;

    /// An event that the service does not know is dropped.
    virtual void TrackEvent(std::string_view eventName, const Json& param, float sale,
                            std::string_view currency) = 0;
};

/// How a rewarded ad has ended. The two skips are for the game's own use.
enum class RewardRst {
    SUCCESS = 1,
    VIP_SKIP = 2,
    FREE_SKIP = 3,
    NOT_READY = 11,
    LOAD_FAILED = 12,
    DISPLAY_FAILED = 13,
    USER_CLOSE = 14,
};

/// `clicked` is 1 when the user has clicked the ad, and otherwise 0.
using RewardCallback = std::function<void(
    RewardRst result, int clicked, const std::string& adUnitId, const std::string& networkName)>;

class IAdvertise {
public:
    virtual ~IAdvertise() = default;

    virtual void Init() = 0;

    /// Calls back once. It never waits for an ad: without one, NOT_READY comes before it returns.
    virtual void ShowRewardedAd(RewardCallback callback) = 0;

    virtual void ShowDebugger() = 0;
};

class ICustomer {
public:
    virtual ~ICustomer() = default;

    virtual void Init() = 0;
    virtual void showRobot() = 0;
    virtual void showHelpCenter() = 0;
    virtual void SetUserInfo(const std::string& uid, const std::string& name) = 0;
    virtual void ResetUserInfo() = 0;
};

}  // namespace VARO
