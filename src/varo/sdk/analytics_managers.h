#pragma once

#include "varo/publish_settings.h"
#include "varo/sdk/adapters.h"
#include "varo/utility/singleton.h"

namespace VARO {

/// Sends the events that the build's AttributionDefine has a token for.
class AttributionManager final : public PlainSingleton<AttributionManager>, public IAnalysis {
public:
    void Init() override;
    [[nodiscard]] std::string getAdid() const override;
    void TrackEvent(std::string_view eventName, const Json& param, float sale,
                    std::string_view currency) override;
};

namespace AppAnalyticsDefine {

[[nodiscard]] const EventTable& EventMap();

}  // namespace AppAnalyticsDefine

/// Sends the events of AppAnalyticsDefine, without their revenue.
class AppAnalyticsManager final : public PlainSingleton<AppAnalyticsManager>, public IAnalysis {
public:
    void Init() override;
    [[nodiscard]] std::string getAdid() const override { return {}; }
    void TrackEvent(std::string_view eventName, const Json& param, float sale,
                    std::string_view currency) override;
};

}  // namespace VARO
