/*
 * Drives the SDK adapters, the login and the device facts through a simulated phone. A test picks
 * the package, launches the layer, then plays the part of the outside world: it fires the phone's
 * SDK events or posts messages as the host app would. What the layer does in return is read from
 * the phone's calls, the trace, the logs and the recorded login channel. The package and settings
 * must be chosen before the launch, because the adapters are picked and started then.
 */
#include <nlohmann/json.hpp>

#include "platform/scene/frame_loop.h"
#include "publishing_fixture.h"
#include "varo/nativebridge/android_bridge.h"
#include "varo/record_constants.h"
#include "varo/sdk/social_login_helper.h"
#include "varo/utility/digests.h"

namespace QL::Testing {
namespace {

using Platform::RewardedAdEvent;
using ::testing::Contains;
using ::testing::SizeIs;

// The form in which the phone records a static call that gets the activity as its argument; calls
// on the activity itself appear as "activity.name()".
std::string Tool(const std::string& method) {
    return "com.quorvel.utils.Tools::" + method + "(activity)";
}

// Shortens access to the SDK manager and the recorded channel, and speaks for the host app.
class Sdks : public PublishingFixture {
protected:
    static SDKManager& Sdk() { return Varo::SDKManager(); }
    static CHANNEL_NAME Channel() { return Varo::BundleID().LoginChannel(); }

    // The message is the name of a method on the "NativeListener" object, and a name it lacks is
    // logged as an error. The frame gives the posted message time to be delivered.
    static void HostSays(const std::string& message, const std::string& argument) {
        Platform::PostHostMessage("NativeListener", message, argument);
        StepFrames();
    }

    void LaunchAs(BUNDLE bundle) {
        // Must come before Launch, since the package name decides which adapters start.
        environment.identifier = BundleID::Bundle_ID(bundle);
        // Launch takes the calls out of the phone, so the start-up calls are kept here and
        // phone.calls begins empty.
        started = Launch();
        std::ignore = Varo::LoginManager();
    }

    Trace started;
};

// The scene is loaded a second time, yet the calls at the end hold just the login and its event.
// Adapters started twice would add their start calls there.
TEST_F(Sdks, TheAndroidPackageStartsEveryAdapterOnce) {
    LaunchAs(BUNDLE::GOOGLE);
    EXPECT_THAT(started, ElementsAre("attribution start h2vkzb7mtw3d True True", "analytics start",
                                     "ads start example_", "support region CN",
                                     "support start 1 support.example.com 2", "social start"));
    phone.onAnalyticsChecked("Outdated");
    Platform::ReloadLaunchScene();
    StepFrames(2);
    EXPECT_THAT(TakeLog(Severity::Warning), ElementsAre(HasSubstr("Outdated")));

    Sdk().Login(CHANNEL_NAME::GOOGLE);
    HostSays("LoginCallback", "0");
    // The OpenId is empty because the host reported success without sending SetOpenID first.
    EXPECT_THAT(phone.calls, ElementsAre("activity.login(GOOGLE)", "analytics OpenId [OpenId=]"));
}

// Attribution, ads and the two support calls remain. Login, events and the store page reach
// nothing, and a restart, having no host app to carry it out, becomes a request to quit.
TEST_F(Sdks, TheDesktopPackageHasNoHostAppAnalyticsOrSocialLogin) {
    LaunchAs(BUNDLE::WINDOWS);
    EXPECT_THAT(started, ElementsAre(HasSubstr("attribution"), HasSubstr("ads"),
                                     HasSubstr("support"), HasSubstr("support")));
    EXPECT_EQ(Sdk().getCurLang(), "CN");
    Sdk().Login(CHANNEL_NAME::GOOGLE);
    Sdk().TrackEvent("OpenId");
    Sdk().gotoAppraise();
    Varo::DeviceManager().Restart();
    EXPECT_THAT(phone.calls, IsEmpty());
    EXPECT_TRUE(Platform::Application::IsQuitRequested());
}

TEST_F(Sdks, TheIosPackageHasIdsOfItsOwn) {
    environment.platform = RuntimePlatform::IPhonePlayer;
    LaunchAs(BUNDLE::IOS);
    EXPECT_THAT(started, Contains("support start 1 support.example.com 3"));
    Sdk().gotoAppraise();
    EXPECT_THAT(phone.calls,
                ElementsAre("open https://store.example.com/ios/id1000000001?action=write-review"));
}

// Calls without an adapter must do nothing, and queries must give an answer that tests false. A
// game under a foreign package name therefore runs on without SDKs.
TEST_F(Sdks, AnUnknownPackageHasNoAdapters) {
    environment.identifier = "some.app";
    EXPECT_THAT(Launch(), IsEmpty());
    Sdk().TrackEvent("agree");
    Sdk().ShowRewardedAd();
    Sdk().showRobot();
    Sdk().RestartGame();
    EXPECT_THAT(phone.calls, IsEmpty());
    EXPECT_FALSE(Sdk().getCurLang() || Sdk().getAttributionAdid() || Sdk().hasNotchInScreen());
}

// A missing service costs one error and its own adapter. The others start, and events for the
// analytics service still arrive.
TEST_F(Sdks, TheLayerGoesOnWithoutAnSdkThatFails) {
    Platform::InstallService<Platform::IAttributionSdk>(nullptr);
    EXPECT_THAT(Launch(), Contains("social start"));
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("IAttributionSdk")));
    Sdk().TrackEvent("UserId");
    EXPECT_THAT(phone.calls, ElementsAre("analytics UserId [ta_account_id=]"));
}

TEST_F(Sdks, TheHostIsCalledByItsMethodNamesAndMayFailSilently) {
    Launch();
    const AndroidBridge& bridge = AndroidBridge::Instance();
    const auto answers = [&] {
        return Platform::Format("{0}|{1}|{2}|{3}|{4}|{5}", Sdk().getCurLang(), Sdk().getAdid(),
                                Sdk().getAnotherId(), Sdk().hasNotchInScreen(),
                                bridge.getAvailableStorageSize(),
                                bridge.getCurrentLanguageUseResources());
    };
    // A number where a string is expected counts as no answer, just like a method that the host
    // lacks. The results are then empty strings, False and 0.
    phone.hostResults = {{"getGaid", 7}};
    EXPECT_EQ(answers(), "|||False|0|");
    // The layer's names differ from the host's: getAdid asks for getGaid, getAnotherId for
    // getAndroidId, and the storage size for getAvailableInternalStorageSize.
    phone.hostResults = {{"getCurrentLanguage", "zh"},
                         {"getGaid", "gaid"},
                         {"getAndroidId", "id"},
                         {"hasNotchInScreen", true},
                         {"getAvailableInternalStorageSize", 512},
                         {"getCurrentLanguageUseResources", "tw"}};
    EXPECT_EQ(answers(), "zh|gaid|id|True|512|tw");

    phone.calls.clear();
    bridge.startHome();
    Sdk().RestartGame();
    Sdk().gotoAppraise();
    Sdk().DestroySelf();
    EXPECT_THAT(
        phone.calls,
        ElementsAre("activity.startHome()", Tool("restart"),
                    "open https://store.example.com/android/details?id=com.qv.mirefen.google",
                    "activity.exitGame()"));

    // Even with the host service removed, the bridge answers with an empty string.
    Platform::InstallService<Platform::IAndroidHost>(nullptr);
    EXPECT_EQ(bridge.getGaid(), "");
}

// The host answers "0" for success and any test of failure here sends "1". The channel and OpenId
// enter the record on success, and a failed logout leaves the channel as it was.
TEST_F(Sdks, ALoginThroughTheHostFillsTheRecord) {
    LaunchAs(BUNDLE::GOOGLE);
    // Support must be ready for the logout further down to clear its user.
    phone.onSupportInitialized(true, "");
    Sdk().Login();
    Sdk().Logout();
    EXPECT_THAT(TakeErrors(),
                ElementsAre("Please input correct channel name.", "Please login first."));

    Sdk().Login(CHANNEL_NAME::APPLE_ID, Note("failed"));
    HostSays("LoginCallback", "1");
    EXPECT_EQ(Channel(), CHANNEL_NAME::EMPTY);
    // The failure has dropped the callback, so a stray success finds none.
    HostSays("LoginCallback", "0");

    // The callback starts another login while the first is being completed. Its own callback must
    // survive, so the first has to be taken out before it is run; the second success then enters
    // "second".
    Sdk().Login(CHANNEL_NAME::WEIXIN, [&] { Sdk().Login(CHANNEL_NAME::GOOGLE, Note("second")); });
    HostSays("SetOpenID", "abc");
    HostSays("SetToken", "ignored");
    HostSays("showPermission", "ignored");
    HostSays("LoginCallback", "0");
    EXPECT_EQ(std::pair(Channel(), Varo::ServerConfig().openId()),
              std::pair(CHANNEL_NAME::WEIXIN, std::string("abc")));
    HostSays("LoginCallback", "0");
    EXPECT_THAT(trace, ElementsAre("second"));

    phone.calls.clear();
    Sdk().Logout();
    HostSays("LogoutCallback", "1");
    EXPECT_EQ(Channel(), CHANNEL_NAME::GOOGLE);
    HostSays("LogoutCallback", "0");
    EXPECT_EQ(Channel(), CHANNEL_NAME::EMPTY);
    EXPECT_THAT(phone.calls, ElementsAre("activity.logout(GOOGLE)", "support clear"));

    HostSays("Destroy", "");
    EXPECT_THAT(TakeErrors(), ElementsAre("Object 'NativeListener' has no method 'Destroy'."));
}

// The callback logs out right after the login. The absence of errors shows that the channel was
// recorded before the callback ran. With true the logout doesn't wait for the host's answer, so a
// further one already finds nobody logged in.
TEST_F(Sdks, TheAccountsListenersMayLogOutOfTheChannelThatHasJustLoggedIn) {
    LaunchAs(BUNDLE::GOOGLE);
    Sdk().Login(CHANNEL_NAME::GOOGLE, [] { Sdk().Logout(true); });
    HostSays("LoginCallback", "0");
    EXPECT_THAT(TakeErrors(), IsEmpty());
    Sdk().Logout(true);
    EXPECT_THAT(TakeErrors(), ElementsAre("Please login first."));
    EXPECT_THAT(phone.calls, ElementsAre("activity.login(GOOGLE)", "analytics OpenId [OpenId=]",
                                         "activity.logout(GOOGLE)"));
}

// The third argument asks for a binding. The host's OpenId is kept as the last one reported, but
// neither the server configuration nor the channel takes it over, and the callback isn't run.
TEST_F(Sdks, ABindingLoginIsRefusedAndLeavesTheRecordAlone) {
    LaunchAs(BUNDLE::GOOGLE);
    Sdk().Login(CHANNEL_NAME::GOOGLE, Note("bound"), true);
    HostSays("SetOpenID", "theirs");
    HostSays("LoginCallback", "0");
    EXPECT_THAT(TakeErrors(), ElementsAre("第三方绑定需求已废弃!"));
    EXPECT_THAT(trace, IsEmpty());
    EXPECT_EQ(Sdk().recordOpenId() + "|" + Varo::ServerConfig().openId(), "theirs|");
    EXPECT_EQ(Channel(), CHANNEL_NAME::EMPTY);
}

// No host message is needed here. The OpenId is the channel's name without its underscore,
// followed by the clock's seconds: APPLE_ID at 1700000000 gives "APPLEID1700000000".
TEST_F(Sdks, TheEditorLogsInAtOnceWithAStoredOpenid) {
    environment.platform = RuntimePlatform::WindowsEditor;
    LaunchAs(BUNDLE::WINDOWS);
    Sdk().Login(CHANNEL_NAME::APPLE_ID, Note("in"));
    EXPECT_THAT(trace, ElementsAre("in"));
    EXPECT_EQ(Varo::ServerConfig().openId(), "APPLEID1700000000");
    // With the fixed source gone a newly made id would carry another time, so the same answer
    // proves that the id was stored.
    Platform::Clock::SetSource(nullptr);
    EXPECT_EQ(SDKManager::GetLocalOpenid("APPLE_ID"), "APPLEID1700000000");
}

TEST_F(Sdks, ASocialLoginGoesThroughItsSdk) {
    LaunchAs(BUNDLE::GOOGLE);
    // The SDK reports back but isn't initialised yet, which is logged as an error. The next two
    // attempts each ask it to start again instead of logging in, hence two "social start".
    phone.onSocialInitialized();
    Sdk().Login(CHANNEL_NAME::FACEBOOK);
    SocialLoginHelper::Instance().LogInWithPublish();
    phone.isSocialInitialized = true;
    phone.onSocialInitialized();
    SocialLoginHelper::Instance().LogInWithPublish();
    // Nobody is logged in, so no "social logout" is sent.
    SocialLoginHelper::Instance().LogOut();
    Sdk().Login(CHANNEL_NAME::FACEBOOK, Note("in"));
    EXPECT_THAT(phone.TakeCalls(), ElementsAre("social start", "social start", "social active",
                                               R"(social publish { "publish_to_groups" })",
                                               R"(social read { "public_profile", "email" })"));
    // The social dialog hides the game; time stands still until it is shown again.
    phone.onGameShown(false);
    EXPECT_EQ(Platform::Time::TimeScale(), 0);
    phone.onGameShown(true);
    EXPECT_EQ(Platform::Time::TimeScale(), 1);

    // No error and no user means that the login was cancelled. With an error the user doesn't
    // count. Unlike a failed login through the host, neither drops the callback, so the later
    // success still enters "in".
    phone.onSocialLogin("");
    phone.socialUser = "friend";
    phone.onSocialLogin("denied");
    EXPECT_THAT(trace, IsEmpty());
    phone.onSocialLogin("");
    EXPECT_THAT(trace, ElementsAre("in"));
    EXPECT_EQ(Channel(), CHANNEL_NAME::FACEBOOK);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("failed to initialise"), "Error: denied"));
    EXPECT_THAT(TakeLog(Severity::Warning),
                ElementsAre("Not Init When Log In With Read.", "Not Init Log In With Publish.",
                            "Login First", "User cancelled login"));

    // This channel clears the record at once, without a LogoutCallback from the host.
    Sdk().Logout();
    EXPECT_THAT(phone.calls, ElementsAre("analytics OpenId [OpenId=friend]", "social logout"));
    EXPECT_EQ(Channel(), CHANNEL_NAME::EMPTY);
}

// Seven events are tracked and four calls come out, because an event goes to the service that
// knows its name. Three kinds of wrong settings are reported at launch: a known event without a
// token, and tokens for two names that aren't attribution events. After that, sending is silent.
TEST_F(Sdks, EachAnalyticsServiceGetsTheEventsThatItKnows) {
    // The attribution service knows its events by name, whatever tokens the settings hold.
    auto& tokens = GetPublishSettings().attribution.EventTokens;
    tokens.erase("Loading");
    tokens["UserId"] = "both";
    tokens["Logn"] = "x1x1x1";
    Launch();
    EXPECT_THAT(TakeLog(Severity::Warning),
                ElementsAre(HasSubstr("event 'Loading' no token"), HasSubstr("'Logn', which is no"),
                            HasSubstr("'UserId', which is no event")));
    Varo::ServerConfig().SetUid("7");
    Sdk().TrackEvent(RecordConstants::s_Analstart);
    Sdk().TrackEvent(RecordConstants::s_ExitPreload);
    Sdk().TrackEvent(RecordConstants::s_Loading);
    Sdk().TrackEvent("Logn");
    // Parameters keep the order given, z before a, and replace the default account id. The
    // analytics service gets no amount.
    Sdk().TrackEvent("UserId", {{"z", 1}, {"a", "x"}}, 1.5F, "EUR");
    // The explicit empty object also replaces the default, so no account id is sent, and an amount
    // without a currency is left out.
    Sdk().TrackEvent(Platform::Format(RecordConstants::s_BindSuccessxxx, CHANNEL_NAME::APPLE_ID),
                     Json::object(), 2);
    Sdk().TrackEvent("Login", {{"z", 1}}, 1.5F, "EUR");
    EXPECT_THAT(phone.calls,
                ElementsAre("attribution e9kb6t [ta_account_id=7]", "analytics UserId [z=1][a=x]",
                            "attribution m8cv5j ", "attribution y6pc3z [z=1] 1.5 EUR"));
    EXPECT_THAT(TakeLog(Severity::Warning), IsEmpty());
    EXPECT_EQ(Sdk().getAttributionAdid(), "attributed");
}

// Whatever the order of events, each request gets one answer, of the form result, clicked, unit,
// network.
TEST_F(Sdks, ARewardedAdAnswersOnce) {
    using enum RewardedAdEvent::Kind;
    Launch();
    phone.onAdsInitialized();
    const std::string load = "ads load 0123456789abcdef";
    const std::string show = "ads show 0123456789abcdef";
    EXPECT_THAT(phone.TakeCalls(), ElementsAre(load));
    const RewardCallback hear = [&](RewardRst result, int clicked, const auto& unit,
                                    const auto& by) {
        trace.push_back(Platform::Format("{0},{1},{2},{3}", result, clicked, unit, by));
    };
    // No ad is ready, so the answer 11 comes at once. Nothing is sent to the SDK, or the first
    // case below would see an extra call.
    Sdk().ShowRewardedAd(hear);
    EXPECT_THAT(TakeTrace(), ElementsAre("11,0,,"));

    phone.isAdReady = true;
    // Closing the ad gives 1 if the reward came before it and 14 if not; a click after closing is
    // no longer counted. A failed display gives 13, and a late reward changes nothing. After these
    // the next ad is loaded at once, but after a failed load (12) the retry has to wait, so there
    // is no load call.
    const std::tuple<std::vector<RewardedAdEvent::Kind>, std::string, Trace> cases[] = {
        {{Displayed, Clicked, RevenuePaid, RewardReceived, Hidden}, "1,1,u,net", {show, load}},
        {{Displayed, Hidden, Clicked}, "14,0,u,net", {show, load}},
        {{DisplayFailed, RewardReceived}, "13,0,u,net", {show, load}},
        {{LoadFailed}, "12,0,u,", {show}},
    };
    for (const auto& [events, answer, calls] : cases) {
        Sdk().ShowRewardedAd(hear);
        for (const auto kind : events) {
            phone.onAd({kind, "u", "net"});
        }
        EXPECT_THAT(TakeTrace(), ElementsAre(answer));
        EXPECT_EQ(phone.TakeCalls(), calls);
    }
}

// The wait doubles from 2 s with each failure in a row and stops growing at 64 s. A successful
// load puts it back to 2 s.
TEST_F(Sdks, FailedAdLoadsAreTriedAgainLaterAndLater) {
    Launch();
    phone.onAdsInitialized();
    const auto secondsToRetry = [&] {
        phone.calls.clear();
        phone.onAd({RewardedAdEvent::Kind::LoadFailed});
        int seconds = 0;
        // One frame stands for one second, so the count at the first new call is the delay. The
        // limit of 1000 ends the loop if no retry comes.
        for (; phone.calls.empty() && seconds < 1000; ++seconds) {
            StepFrames(1, 1);
        }
        return seconds;
    };
    for (const int seconds : {2, 4, 8, 16, 32, 64, 64, 64}) {
        EXPECT_EQ(secondsToRetry(), seconds);
    }
    phone.onAd({RewardedAdEvent::Kind::Loaded});
    EXPECT_EQ(secondsToRetry(), 2);
}

// Before the SDK is ready each of the three calls warns and is lost; they aren't made up for
// later, so the list at the end holds the second round alone.
TEST_F(Sdks, CustomerServiceWaitsForItsSdk) {
    Launch();
    const auto useIt = [] {
        Sdk().showRobot();
        Sdk().showHelpCenter();
        Sdk().SetUserInfo("7", "Amy");
    };
    phone.onSupportInitialized(false, "offline");
    EXPECT_THAT(TakeLog(Severity::Warning), ElementsAre(HasSubstr("offline")));
    useIt();
    EXPECT_THAT(TakeLog(Severity::Warning), SizeIs(3));
    phone.onSupportInitialized(true, "");
    useIt();
    EXPECT_THAT(phone.calls,
                ElementsAre("support show E001", "support show E002", "support user 7 Amy"));
}

using Device = PublishingFixture;

// With true the names come with dots and no spaces. Of several addresses the last IPv4 one is
// taken, so "fe80::1" is passed over, and without any it is the loopback address. Mobile data
// counts as a network but not as Wi-Fi.
TEST_F(Device, FactsComeInTheFormsOfTheAccountService) {
    const DeviceManager& device = Varo::DeviceManager();
    EXPECT_EQ(device.GetDeviceModel(true), "Pixel.7.Pro.X");
    EXPECT_EQ(device.GetOperatingSystem(true), "OS.13.(a.b.)");
    EXPECT_EQ(device.IPv4Address(), "127.0.0.1");
    EXPECT_FALSE(device.CheckNetword());
    phone.addresses = {"10.0.0.1", "10.0.0.2", "fe80::1"};
    phone.reachability = Platform::NetworkReachability::CarrierData;
    EXPECT_EQ(device.IPv4Address(), "10.0.0.2");
    EXPECT_TRUE(device.CheckNetword() && !device.IsWifi());
}

TEST_F(Device, ThePersistentIdStandsInForTheAdvertisingId) {
    Launch();
    const DeviceManager& device = Varo::DeviceManager();
    // An empty file counts as no id. While the disk is full no new one can be written either, and
    // the answer is then a fixed id.
    data.Write("AD_ID", {});
    {
        const FullDisk full(0);
        EXPECT_EQ(device.GetDeviceIDFA(), "65AB3335-F7B6-3A42-A5BC-A31739C02804");
    }
    const std::string id = device.GetDeviceIDFA();
    // The text ends in the date of the fixed clock, cut after the first digit of the day, as the
    // 14th in UTC is already the 15th in some time zones.
    EXPECT_THAT(AsText(*data.Read("AD_ID")), ::testing::StartsWith("Mine_Handheld_2023-11-1"));
    EXPECT_EQ(id, SHA1::FileSHA1(data / "AD_ID"));

    // The id is the SHA-1 of the file's content, here the well-known digest of "abc". An
    // advertising id that comes with false must not be used and leaves this answer in place.
    data.Write("AD_ID", AsBytes("abc"));
    phone.onAdvertisingId("limited", false);
    EXPECT_EQ(device.GetDeviceIDFA(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    phone.onAdvertisingId("ad-id", true);
    EXPECT_EQ(device.GetDeviceIDFA(), "ad-id");
}

// From level 33 on, another permission is asked for. The callback runs if it is already granted;
// otherwise the user is asked and "too early" is dropped. In the second round the phone still
// holds the older permission, which must not be enough.
TEST_F(Device, ThePermissionDependsOnTheApiLevel) {
    const std::pair<int, std::string> cases[] = {{32, "android.permission.WRITE_EXTERNAL_STORAGE"},
                                                 {33, "android.permission.READ_MEDIA_IMAGES"}};
    for (const auto& [level, permission] : cases) {
        phone.hostResults["getAndroidVersion"] = level;
        Varo::CheckPermission(Note("too early"));
        EXPECT_EQ(phone.calls.back(), "ask " + permission);
        phone.permissions = {permission};
        Varo::CheckPermission(Note("granted"));
        EXPECT_THAT(TakeTrace(), ElementsAre("granted"));
    }
}

// Each round asks once and is refused. The first refusal leads to the explanation, the second to
// the settings prompt and the third to quitting.
TEST_F(Device, TheThirdRefusalQuitsIntoTheSettings) {
    const auto regainFocus = [&] {
        Varo::RequestPermission(Note("explain"), Note("settings"), Note("granted"));
    };
    for (int refusal = 0; refusal < 3; ++refusal) {
        regainFocus();
        // Checked before the request is made, so the quit of the last round can come from its
        // refusal alone.
        EXPECT_FALSE(Platform::Application::IsQuitRequested());
        Varo::CheckPermission({});
        regainFocus();
    }
    EXPECT_THAT(trace, ElementsAre("explain", "settings"));
    phone.calls.clear();
    // The settings page is opened during this final step, after the quit was requested: the calls
    // were cleared just before it. False tells that the loop has ended.
    EXPECT_FALSE(Platform::FrameLoop::Step(0));
    EXPECT_THAT(phone.calls, ElementsAre(Tool("gotoSettings")));
}

}  // namespace
}  // namespace QL::Testing
