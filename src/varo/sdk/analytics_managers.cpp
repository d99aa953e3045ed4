/*
 * Passes game events on to two analytics services behind one adapter interface. Each manager looks
 * an event's name up in its own table and drops what is not there. The attribution table is built
 * from the settings in Init, so events tracked before that go nowhere, while the other table is
 * fixed in code. Only attribution receives revenue.
 */
#include "varo/sdk/analytics_managers.h"

#include "platform/async/main_thread.h"
#include "platform/runtime/composite_format.h"
#include "platform/services/analytics_sdks.h"
#include "platform/services/service.h"
#include "varo/utility/varo_logger.h"

namespace VARO {
namespace {

using Platform::GetService;
using Platform::IAppAnalyticsSdk;
using Platform::IAttributionSdk;

void WarnUnavailable(const std::string& reason) {
    VAROLogger::Warning("The app analytics SDK is not available: " + reason);
}

// Walks the names first and the tokens second, to catch mismatches in both directions. With the
// names A and B and tokens for B and C, the map holds B alone, and A and C each get a warning.
EventTable ReadEventMap(const EventTable& tokens) {
    EventTable map;
    for (const std::string_view name : AttributionDefine::EventNames) {
        if (const auto token = tokens.find(name); token != tokens.end()) {
            map.emplace(name, token->second);
        } else {
            VAROLogger::Warning(
                Platform::Format("The attribution settings give the event '{0}' no token.", name));
        }
    }
    for (const auto& [name, token] : tokens) {
        if (!map.contains(name)) {
            VAROLogger::Warning(Platform::Format(
                "The attribution settings give a token to '{0}', which is no event.", name));
        }
    }
    return map;
}

}  // namespace

void AttributionManager::Init() {
    m_EventMap = ReadEventMap(GetPublishSettings().attribution.EventTokens);
    GetService<IAttributionSdk>().Start(GetPublishSettings().attribution.Token,
                                        IAttributionSdk::Environment::Production,
                                        IAttributionSdk::LogLevel::Verbose);
}

std::string AttributionManager::getAdid() const {
    return GetService<IAttributionSdk>().DeviceId();
}

void AttributionManager::TrackEvent(std::string_view eventName, const Json& param, float sale,
                                    std::string_view currency) {
    const auto token = m_EventMap.find(eventName);
    if (token == m_EventMap.end()) {
        return;
    }
    IAttributionSdk::Event event{.token = token->second, .callbackParameters = FieldsOf(param)};
    // Revenue needs both a positive amount and a currency; a sale of 5 with an empty currency goes
    // out as a plain event.
    if (sale > 0 && !currency.empty()) {
        event.revenue = {sale, std::string(currency)};
    }
    GetService<IAttributionSdk>().Track(event);
}

const EventTable& AppAnalyticsDefine::EventMap() {
    // Never destroyed, so that the table can still be read while other statics are being torn
    // down.
    static const auto& s_Events = *new EventTable{{"OpenId", "OpenId"}, {"UserId", "UserId"}};
    return s_Events;
}

void AppAnalyticsManager::Init() {
    auto& sdk = GetService<IAppAnalyticsSdk>();
    try {
        sdk.CheckDependencies([](const std::optional<std::string>& problem) {
            // The text is copied into the posted task, which may run after `problem` is gone.
            if (problem) {
                // This may be a worker, and the log's handler is the game's own.
                Platform::MainThread::Post([status = *problem] { WarnUnavailable(status); });
            }
        });
    } catch (const std::exception& error) {
        // A throw is only warned of, so Init returns normally and the adapter stays in use.
        WarnUnavailable(error.what());
    }
}

void AppAnalyticsManager::TrackEvent(std::string_view eventName, const Json& param, float /*sale*/,
                                     std::string_view /*currency*/) {
    const EventTable& events = AppAnalyticsDefine::EventMap();
    if (const auto event = events.find(eventName); event != events.end()) {
        GetService<IAppAnalyticsSdk>().Log(event->second, FieldsOf(param));
    }
}

}  // namespace VARO
