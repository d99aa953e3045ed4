#pragma once

#include "varo/publish_settings.h"
#include "varo/sdk/adapters.h"
#include "varo/utility/singleton.h"

namespace VARO {

/// Sends the events of AttributionDefine that the build's settings give a token.
class AttributionManager final : public PlainSingleton<AttributionManager>, public IAnalysis {
public:
    /// Takes the tokens from the settings. Each event that has none, and each token of a name that
    /// is no event, is logged as a warning.
    void Init() override;
    [[nodiscard]] std::string getAdid() const override;
    void TrackEvent(std::string_view eventName, const Json& param, float sale,
                    std::string_view currency) override;

private:
    /// The token of each event that has one.
    EventTable m_EventMap;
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
