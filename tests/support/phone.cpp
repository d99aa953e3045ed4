/*
 * Replaces eight platform services with fakes that share one Phone. What the fakes are told
 * becomes lines of text in `calls`, what they are asked is answered from the phone's fields or
 * with constants, and the callbacks they receive are moved into the phone. Nothing here runs a
 * callback by itself: the test does, when it wants the answer to arrive. Install registers the
 * fakes and returns the phone that they all reach through ThePhone.
 */
#include "support/phone.h"

#include "platform/runtime/composite_format.h"
#include "platform/scene/scene_object.h"
#include "platform/services/service.h"

namespace QL::Testing {
namespace {

using namespace Platform;

// Never destroyed, so a service that is used while the process exits still finds it.
Phone& ThePhone() {
    static auto& s_Phone = *new Phone;
    return s_Phone;
}

// Joins the words with single spaces: ("ask", "camera") is noted as "ask camera". An empty last
// word still leaves its space, so an analytics event without parameters ends with one.
void Note(const auto&... words) {
    std::string call;
    ((call += (call.empty() ? "" : " ") + ToText(words)), ...);
    ThePhone().calls.push_back(call);
}

// Two parameters a=1 and b=2 become "[a=1][b=2]", in the container's own order; none become an
// empty text.
std::string Listed(const EventParameters& parameters) {
    std::string list;
    for (const auto& [name, value] : parameters) {
        list += Format("[{0}={1}]", name, value);
    }
    return list;
}

// A host object or class known by its name alone. An instance call is noted as
// "name.method(arguments)" and a static one as "name::method(arguments)".
class HostObject final : public IHostObject {
public:
    explicit HostObject(std::string_view name) : m_Name(name) {}

    HostValue Call(std::string_view method, std::span<const HostValue> arguments) override {
        return Invoke(".", method, arguments);
    }

    HostValue CallStatic(std::string_view method, std::span<const HostValue> arguments) override {
        return Invoke("::", method, arguments);
    }

private:
    HostValue Invoke(const char* joint, std::string_view method,
                     std::span<const HostValue> arguments) const {
        std::string list;
        for (const HostValue& argument : arguments) {
            const auto* text = std::get_if<std::string>(&argument);
            // Arguments follow each other without a separator: "a" and "b" give "ab". An object is
            // shown by its name, and the cast needs it to be a HostObject, as those made by Host
            // are.
            list +=
                text ? *text : static_cast<HostObject*>(std::get<IHostObject*>(argument))->m_Name;
        }
        Note(Format("{0}{1}{2}({3})", m_Name, joint, method, list));
        // The answer depends on the method's name only, not on the object or the kind of call. The
        // call is noted first, so it is in the trace even when at() throws for a method that has
        // no entry.
        return ThePhone().hostResults.at(std::string(method));
    }

    std::string m_Name;
};

// The activity is an ordinary object named "activity", so its calls read like
// "activity.logout(APPLE_ID)".
struct Host final : IAndroidHost {
    std::unique_ptr<IHostObject> CurrentActivity() override { return NewObject("activity"); }

    std::unique_ptr<IHostObject> NewObject(std::string_view className) override {
        return std::make_unique<HostObject>(className);
    }
};

struct Device final : IDevice {
    DeviceFacts Facts() const override {
        // The account tests build on these texts: the last one, "dev.ice.", begins the guest
        // account that they expect as "dev.ice.1700000000".
        return {"Mine", "Pixel 7_Pro,X", "Handheld", "OS 13 (a&b?)", "dev.ice."};
    }

    NetworkReachability Reachability() const override { return ThePhone().reachability; }
    std::vector<std::string> Addresses() const override { return ThePhone().addresses; }

    void RequestAdvertisingId(AdvertisingIdCallback callback) override {
        // Only the newest callback is kept. The requester has no advertising id until the test
        // calls it.
        ThePhone().onAdvertisingId = std::move(callback);
    }

    bool HasPermission(std::string_view permission) const override {
        // The set's transparent comparison finds a string_view without making a string of it.
        return ThePhone().permissions.contains(permission);
    }

    void RequestPermission(std::string_view permission) override { Note("ask", permission); }
    void OpenUrl(const std::string& url) override { Note("open", url); }
};

struct View final : WebView {
    void SetFrame(const Rect& frame) override {
        Note("web frame", frame.x, frame.y, frame.width, frame.height);
    }

    void SetStartPage(const std::string& url) override { Note("web page", url); }
    void Reload() override { Note("web reload"); }
    void ClearCache() override { Note("web clear"); }
    void Show() override { Note("web show"); }
    void Hide() override { Note("web hide"); }
};

struct Views final : IWebViewService {
    WebView& AddTo(UI::Rectangle& rectangle, const WebView::Options& options,
                   WebView::Events events) override {
        // The phone knows only the view added last: a second one replaces the options and events
        // of the first.
        ThePhone().webOptions = options;
        ThePhone().webEvents = std::move(events);
        return rectangle.Owner().AddComponent<View>();
    }
};

struct Attribution final : IAttributionSdk {
    void Start(const std::string& appToken, Environment environment, LogLevel logLevel) override {
        // Only two yes-or-no facts are noted, so environments other than Production look alike,
        // and so do log levels other than Verbose.
        Note("attribution start", appToken, environment == Environment::Production,
             logLevel == LogLevel::Verbose);
    }

    void Track(const Event& event) override {
        const auto& revenue = event.revenue;
        // The line is the token, the parameters in brackets, then amount and currency if there is
        // revenue. With revenue but no parameters, two spaces follow the token.
        Note("attribution", event.token,
             Listed(event.callbackParameters) +
                 (revenue ? Format(" {0} {1}", revenue->amount, revenue->currency) : ""));
    }

    std::string DeviceId() const override { return "attributed"; }
};

struct AppAnalytics final : IAppAnalyticsSdk {
    void CheckDependencies(CheckCallback callback) override {
        Note("analytics start");
        ThePhone().onAnalyticsChecked = std::move(callback);
    }

    void Log(const std::string& eventName, const EventParameters& parameters) override {
        Note("analytics", eventName, Listed(parameters));
    }
};

struct Ads final : IAdMediationSdk {
    void Initialize(const std::string& sdkKey, std::function<void()> onInitialized) override {
        // The first eight characters identify the key without putting all of a longer one into the
        // trace.
        Note("ads start", sdkKey.substr(0, 8));
        ThePhone().onAdsInitialized = std::move(onInitialized);
    }

    void SetRewardedAdListener(std::function<void(const RewardedAdEvent&)> listener) override {
        ThePhone().onAd = std::move(listener);
    }

    void LoadRewarded(const std::string& adUnitId) override { Note("ads load", adUnitId); }
    // One flag answers for every ad unit.
    bool IsRewardedReady(const std::string& /*id*/) const override { return ThePhone().isAdReady; }
    void ShowRewarded(const std::string& adUnitId) override { Note("ads show", adUnitId); }
    void ShowDebugger() override { Note("ads debugger"); }
};

struct Support final : ICustomerServiceSdk {
    void SupportRegion(const std::string& region) override { Note("support region", region); }

    void Initialize(const Account& account, InitializedCallback callback) override {
        // Only the last characters of the key and the app id are noted; back() needs both to be
        // non-empty.
        Note("support start", account.appKey.back(), account.domain, account.appId.back());
        ThePhone().onSupportInitialized = std::move(callback);
    }

    void Show(const std::string& entranceId) override { Note("support show", entranceId); }
    void ClearUser() override { Note("support clear"); }

    void SetUser(const std::string& id, const std::string& name) override {
        Note("support user", id, name);
    }
};

struct Social final : ISocialLoginSdk {
    void Initialize(std::function<void()> onDone, std::function<void(bool)> onGameShown) override {
        Note("social start");
        // Calling this later does not change what IsInitialized answers: the test sets
        // `isSocialInitialized` separately.
        ThePhone().onSocialInitialized = std::move(onDone);
        ThePhone().onGameShown = std::move(onGameShown);
    }

    bool IsInitialized() const override { return ThePhone().isSocialInitialized; }
    void ReportActivation() override { Note("social active"); }

    void LogIn(Access access, const std::vector<std::string>& permissions,
               LoginCallback callback) override {
        // The permissions are printed the way GoogleTest shows a vector, as in { "email" }.
        Note(access == Access::Read ? "social read" : "social publish",
             ::testing::PrintToString(permissions));
        ThePhone().onSocialLogin = std::move(callback);
    }

    // The user stays in `socialUser` until the test resets it.
    void LogOut() override { Note("social logout"); }
    std::optional<std::string> UserId() const override { return ThePhone().socialUser; }
};

}  // namespace

// What a test has already set in the phone stays as it is, since only the services are new.
Phone& Phone::Install() {
    InstallService<IAndroidHost>(std::make_unique<Host>());
    InstallService<IDevice>(std::make_unique<Device>());
    InstallService<IWebViewService>(std::make_unique<Views>());
    InstallService<IAttributionSdk>(std::make_unique<Attribution>());
    InstallService<IAppAnalyticsSdk>(std::make_unique<AppAnalytics>());
    InstallService<IAdMediationSdk>(std::make_unique<Ads>());
    InstallService<ICustomerServiceSdk>(std::make_unique<Support>());
    InstallService<ISocialLoginSdk>(std::make_unique<Social>());
    return ThePhone();
}

}  // namespace QL::Testing
