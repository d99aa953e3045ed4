/*
 * Gives the desktop a harmless implementation of each phone SDK, so that code asking for one of
 * these services finds an object and needs no special case. InstallAbsentSdks registers them under
 * their interfaces. Requests either do nothing, write to the console or answer through the
 * callback they were given; most callbacks run before the call returns, but that of a login is
 * posted to the main thread.
 */
#include "desktop/absent_sdks.h"

#include "platform/async/main_thread.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"
#include "platform/services/ad_mediation_sdk.h"
#include "platform/services/analytics_sdks.h"
#include "platform/services/customer_service_sdk.h"
#include "platform/services/service.h"
#include "platform/services/social_login_sdk.h"

namespace QL::Desktop {
namespace {

using namespace Platform;

/// Without the parameters' values: an openid among them is enough to log in with.
void LogEvent(std::string_view service, std::string_view event, const EventParameters& parameters) {
    // Collects the names alone, parted by commas: parameters called level and score give "level,
    // score".
    std::string names;
    for (const auto& [name, value] : parameters) {
        names += (names.empty() ? "" : ", ") + name;
    }
    Console::Log(Format("{0} event {1} ({2})", service, event, names));
}

// Start is ignored and the device id is an empty string, so callers must cope with having no id.
class AttributionSdk final : public IAttributionSdk {
public:
    void Start(const std::string& /*appToken*/, Environment /*environment*/,
               LogLevel /*logLevel*/) override {}

    void Track(const Event& event) override {
        // The token serves as the event's name in the log, and of its parameters only the callback
        // ones are listed.
        LogEvent("Attribution", event.token, event.callbackParameters);
    }

    [[nodiscard]] std::string DeviceId() const override { return {}; }
};

class AppAnalyticsSdk final : public IAppAnalyticsSdk {
public:
    // Answers inside the call, so whatever the callback touches must be ready before this is
    // called.
    void CheckDependencies(CheckCallback callback) override { callback(std::nullopt); }

    void Log(const std::string& eventName, const EventParameters& parameters) override {
        LogEvent("Analytics", eventName, parameters);
    }
};

/// Never reports itself initialised, so nobody keeps asking it to load.
class AdMediationSdk final : public IAdMediationSdk {
public:
    // The callback is dropped uncalled, so no step that has to happen on the desktop may wait for
    // it.
    void Initialize(const std::string& /*sdkKey*/, std::function<void()> /*onDone*/) override {}
    void SetRewardedAdListener(std::function<void(const RewardedAdEvent&)> /*listener*/) override {}
    void LoadRewarded(const std::string& /*adUnitId*/) override {}
    // Stays false after LoadRewarded too, since that loads nothing.
    [[nodiscard]] bool IsRewardedReady(const std::string& /*id*/) const override { return false; }
    void ShowRewarded(const std::string& /*adUnitId*/) override {}
    void ShowDebugger() override { Console::Warning("There is no ad debugger on the desktop."); }
};

class CustomerServiceSdk final : public ICustomerServiceSdk {
public:
    void SupportRegion(const std::string& /*region*/) override {}

    // Reports success at once, so that a caller waiting for the start can go on; only Show tells
    // that there is no service behind it.
    void Initialize(const Account& /*account*/, InitializedCallback callback) override {
        callback(true, {});
    }

    void Show(const std::string& entranceId) override {
        Console::Warning(
            Format("There is no customer service on the desktop (entrance {0}).", entranceId));
    }

    void SetUser(const std::string& /*id*/, const std::string& /*name*/) override {}
    void ClearUser() override {}
};

// Counts as initialised from the beginning, yet has no user: UserId is empty before and after a
// login attempt.
class SocialLoginSdk final : public ISocialLoginSdk {
public:
    // Only onDone is called. The handler for the game being shown or hidden is dropped.
    void Initialize(std::function<void()> onDone,
                    std::function<void(bool)> /*onGameShown*/) override {
        onDone();
    }

    [[nodiscard]] bool IsInitialized() const override { return true; }
    void ReportActivation() override {}

    void LogIn(Access /*access*/, const std::vector<std::string>& /*permissions*/,
               LoginCallback callback) override {
        // Posted instead of called here, so the caller gets its answer by way of the main thread's
        // queue. The callback is moved into the task because the parameter ends with this call.
        MainThread::Post([callback = std::move(callback)] {
            callback("A social login is not possible on the desktop.");
        });
    }

    void LogOut() override {}
    [[nodiscard]] std::optional<std::string> UserId() const override { return std::nullopt; }
};

}  // namespace

// Must run before anything asks for one of these services. Each object is handed over as a
// unique_ptr, so nothing here keeps it.
void InstallAbsentSdks() {
    InstallService<IAttributionSdk>(std::make_unique<AttributionSdk>());
    InstallService<IAppAnalyticsSdk>(std::make_unique<AppAnalyticsSdk>());
    InstallService<IAdMediationSdk>(std::make_unique<AdMediationSdk>());
    InstallService<ICustomerServiceSdk>(std::make_unique<CustomerServiceSdk>());
    InstallService<ISocialLoginSdk>(std::make_unique<SocialLoginSdk>());
}

}  // namespace QL::Desktop
