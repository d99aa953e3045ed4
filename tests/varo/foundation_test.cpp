/*
 * Exercises the foundation layer end to end: scene singletons, package and channel lookup, build
 * tables, stored keys, encoding, digests, logging, frame routines and the event bus. Singletons,
 * log handlers, routines and listeners append short strings to one shared trace, and a test then
 * compares the order of those entries. Most such checks match the whole trace, so entries left
 * over from earlier work would break them. Launch state matters too: routines are refused before
 * the launch step, and some table checks read what a plain launch selects.
 */
#include <dlfcn.h>

#include "platform/runtime/memory_stream.h"
#include "platform/scene/frame_loop.h"
#include "publishing_fixture.h"
#include "varo/utility/base64.h"
#include "varo/utility/digests.h"
#include "varo/utility/file_utils.h"
#include "varo/utility/local_data.h"
#include "varo/websystem/web_addr_config.h"

namespace QL::Testing {
namespace {

using Platform::SceneObject;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Key;
using ::testing::Not;
using ::testing::Pair;
using ::testing::SizeIs;

Trace s_Trace;

// The reference is stripped first because a subscript or a call returning a reference gives
// decltype a reference type, and std::is_const is false for every reference, even one to const.
template <class T>
constexpr bool IsReadOnly = std::is_const_v<std::remove_reference_t<T>>;

// Records creation and disposal so that a test can see when an instance is replaced, not only
// which one is current.
class Wallet final : public SceneSingleton<Wallet> {
public:
    void Init() override { s_Trace.emplace_back("init"); }
    void Dispose() override { s_Trace.emplace_back("dispose"); }
};

using Foundation = PublishingFixture;

// The trace pairs with the steps: the first access creates an instance (init), the component on
// Spare is a second one (init), two DestroySelf calls dispose both, and the next access creates a
// third (init).
TEST_F(Foundation, ASceneSingletonLivesUnderThePublishRootUntilItDestroysItself) {
    Launch();
    const Platform::Handle first(&Wallet::Instance());
    Platform::ReloadLaunchScene();
    StepFrames(2);
    // Checked after a scene reload and two frames, so the singleton's object has outlived the
    // scene in which it was created.
    EXPECT_EQ(&Wallet::Instance().Owner(), SceneObject::Find("PublishRoot/Wallet"));
    EXPECT_EQ(&Wallet::Instance(), first.Get());

    auto& second = SceneObject::Create("Spare").AddComponent<Wallet>();
    // A later instance does not displace the current one; it takes over only once the first is
    // destroyed.
    EXPECT_EQ(&Wallet::Instance(), first.Get());
    first->DestroySelf();
    EXPECT_EQ(&Wallet::Instance(), &second);
    second.DestroySelf();
    // With no instance left, access builds a fresh one straight away, without waiting for a frame.
    EXPECT_EQ(Wallet::Instance().Name(), "Wallet");
    EXPECT_NE(&Wallet::Instance(), first.Get());
    StepFrames();
    EXPECT_FALSE(first);
    EXPECT_THAT(s_Trace, ElementsAre("init", "init", "dispose", "dispose", "init"));
}

TEST_F(Foundation, ACodeModuleSeesTheSameSingletons) {
    // RTLD_NOW resolves the module's undefined functions at load time, so a missing one shows up
    // as a null handle here rather than at a later call.
    void* module = dlopen(QL_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    const auto record = reinterpret_cast<ServerConfig* (*)()>(dlsym(module, "LoginRecord"));
    ASSERT_NE(record, nullptr);
    // Addresses are compared, not contents: a module carrying its own copy of the static object
    // could hold equal values and still fail.
    EXPECT_EQ(record(), &Varo::ServerConfig());
}

TEST_F(Foundation, TheBundleIdDependsOnWhatRuns) {
    const std::pair<RuntimePlatform, std::string> cases[] = {
        {RuntimePlatform::Android, "some.app"},
        {RuntimePlatform::WebGLPlayer, "com.qv.mirefen.h5"},
        {RuntimePlatform::OSXEditor, "com.qv.mirefen.ios"}};
    environment.identifier = "some.app";
    for (const auto& [platform, bundleId] : cases) {
        environment.platform = platform;
        // The same setting is passed in every case, so the differing results come from the
        // platform. The platform has to be set before the launch that reads it.
        Launch(R"("bundleid": 3)");
        EXPECT_EQ(Varo::BundleID().bundleId(), bundleId);
    }
}

TEST_F(Foundation, AChannelIdLeadsBackToItsFirstPackageAndChannel) {
    BundleID& bundle = Varo::BundleID();
    // Id 900104 is shared by the OSKARET and GUEST rows of the H5 package, and the lookup reports
    // OSKARET, the earlier row.
    const std::tuple<int, std::string, CHANNEL_NAME> cases[] = {
        {101, "com.qv.oskaret.windows", CHANNEL_NAME::OSKARET},
        {900104, "com.qv.mirefen.h5", CHANNEL_NAME::OSKARET},
        {900101, "com.qv.oskaret.windows", CHANNEL_NAME::GOOGLE}};
    for (const auto& [id, bundleId, channel] : cases) {
        bundle.LocalSet(id);
        EXPECT_EQ(std::tuple(bundle.GetLoginChannelID(), bundle.bundleId(), bundle.LoginChannel()),
                  std::tuple(id, bundleId, channel));
    }
    EXPECT_EQ(FailureOf<std::exception>([&] { bundle.LocalSet(7); }),
              "LocalSet not found channleId:7");
    // The failed call for id 7 leaves the selection from the last case, 900101, in place.
    EXPECT_EQ(bundle.GetLoginChannelID(), 900101);
    // Asking by channel stays within the currently selected package, here com.qv.oskaret.windows,
    // and does not change the selection.
    EXPECT_EQ(bundle.GetLoginChannelID(CHANNEL_NAME::GUEST), 101);
}

TEST_F(Foundation, TheBuildTablesAreReadOnlyUnderTheirOwnNames) {
    Launch();
    const WebAddrConfig& web = WebAddrConfig::Instance();
    const SDKManager& sdk = Varo::SDKManager();
    // Checked at compile time. The operands of decltype are not evaluated, so web and sdk serve
    // only to name the accessors as seen through a const reference.
    static_assert(IsReadOnly<decltype(BundleID::Login_Channel_ID[0])> &&
                  IsReadOnly<decltype(WebManager::MsgStrs[0])> &&
                  IsReadOnly<decltype(WebManager::STATE_CODE)> &&
                  IsReadOnly<decltype(web.Bundle_Web())> && IsReadOnly<decltype(sdk.configs())> &&
                  IsReadOnly<decltype(sdk.localConfig())>);

    Trace h5;
    for (const auto& [bundle, channel, id] : BundleID::Login_Channel_ID) {
        if (bundle == BUNDLE::H5) {
            h5.push_back(Platform::Format("{0} {1}", ToString(channel), id));
        }
    }
    // Row order is part of the contract, since the reverse lookup from 900104 depends on OSKARET
    // coming before GUEST.
    EXPECT_THAT(h5, ElementsAre("OSKARET 900104", "GUEST 900104"));
    EXPECT_EQ(std::size(BundleID::Login_Channel_ID), 17);

    const WebAddrConfig::Addresses addresses = {{EEnv::LAN, "http://127.0.0.1"},
                                                {EEnv::WAN, "https://account.example.com"},
                                                {EEnv::WAN_TEST, "http://192.0.2.10"}};
    EXPECT_THAT(web.Bundle_Web(), ElementsAre(Pair("com.qv.mirefen.google", addresses),
                                              Pair("com.qv.mirefen.h5", addresses),
                                              Pair("com.qv.mirefen.ios", addresses),
                                              Pair("com.qv.oskaret.windows", addresses)));

    EXPECT_THAT(WebManager::STATE_CODE,
                ElementsAre(Pair(TransportState::ConnectionError, "REQUEST_TIMEOUT"),
                            Pair(TransportState::ProtocolError, "REQUEST_NOTDEFINE")));
    // Both names must refer to one table; an equal copy would fail this address check.
    EXPECT_EQ(&WebManager::MsgStrs, &WebURLConfig::WebInterface);
    EXPECT_EQ(WebManager::GetMsgStr(WebMsgType::OPENID_BIND_CHECK), "CheckOP");

    EXPECT_THAT(sdk.configs(), SizeIs(4));
    // The local configuration is the entry inside the full table, not a copy of it, and a plain
    // launch picks the google package.
    EXPECT_EQ(&sdk.localConfig(), &sdk.configs().at("com.qv.mirefen.google"));
    EXPECT_THAT(
        sdk.localConfig(),
        ElementsAre(Pair("advertise", "mediation"), Pair("appId", "com.qv.mirefen.google"),
                    Pair("customer", "customerservice"), Pair("platform", "Android"),
                    Pair("third", "sociallogin"), Pair("trace", "attribution,appanalytics")));
    EXPECT_EQ(sdk.configs().at("com.qv.mirefen.ios").at("appId"), "1000000001");
    EXPECT_THAT(sdk.configs().at("com.qv.mirefen.h5"),
                AllOf(Not(Contains(Key("third"))), Contains(Pair("trace", "attribution"))));
}

// A key is the Base64 form of an optional owner prefix and the name: "k" gives aw==, "abc_k" gives
// YWJjX2s= and "7_k" gives N19r. Uid mode uses the openid prefix until a uid is set, and both
// modes use the bare name when neither is known.
TEST_F(Foundation, LocalKeysFallBackFromTheUserToTheAccountToTheDevice) {
    LocalData& local = LocalData::Instance();
    const auto keys = [&] {
        return Trace{local.getKey("k", SaveMode::Direct), local.getKey("k", SaveMode::Openid),
                     local.getKey("k", SaveMode::Uid)};
    };
    EXPECT_THAT(keys(), ElementsAre("aw==", "aw==", "aw=="));
    local.SetOpenid("abc");
    EXPECT_THAT(keys(), ElementsAre("aw==", "YWJjX2s=", "YWJjX2s="));
    local.SetUid("7");
    EXPECT_THAT(keys(), ElementsAre("aw==", "YWJjX2s=", "N19r"));

    local.SetString("k", "v", SaveMode::Uid);
    // Only the key is encoded; the value is stored as given.
    EXPECT_EQ(Preferences().GetString("N19r"), "v");
    EXPECT_EQ(local.GetString("k", "none", SaveMode::Uid), "v");
    // Direct mode looks under aw==, where nothing was written, so the default comes back.
    EXPECT_EQ(local.GetString("k", "none", SaveMode::Direct), "none");
}

TEST_F(Foundation, Base64GivesBackWhatItCannotConvert) {
    // The inputs cover two, one and no padding characters. The last one is nine UTF-8 bytes,
    // giving twelve characters that include both + and /, which pins the standard alphabet rather
    // than the URL one.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"密码>>?", "5a+G56CBPj4/"}};
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(Base64::Encode(text), code);
        EXPECT_EQ(Base64::Decode(code), text);
    }
    EXPECT_EQ(Base64::Decode("Zm\r\n8="), "fo");
    // These cover missing padding, too much padding, data after padding, padding in the middle and
    // foreign characters. The input comes back unchanged and nothing is thrown, so a caller gets
    // no separate sign of failure.
    for (const char* malformed : {"Zg", "Z===", "Zg==Zg==", "Z=g=", "not base64!!!"}) {
        EXPECT_EQ(Base64::Decode(malformed), malformed);
    }
    EXPECT_EQ(Base64::Encode("f", "klingon"), "f");
    EXPECT_EQ(Base64::Decode("Zg==", "klingon"), "Zg==");
}

TEST_F(Foundation, DigestsAreThePublishedOnes) {
    EXPECT_EQ(MD5::StringMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(SHA1::StringSHA1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // A million bytes is exactly 15,625 blocks of 64 bytes, so the final padding needs a block of
    // its own in both algorithms.
    data.Write("million", Bytes(1'000'000, 'a'));
    EXPECT_EQ(MD5::FileMD5(data / "million"), "7707d6ae4e027c70eea2a935c2296f21");
    EXPECT_EQ(SHA1::FileSHA1(data / "million"), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");

    Platform::ViewStream stream(AsBytes("--abc"));
    // Hashing starts at the current position, so skipping the two dashes leaves "abc".
    stream.SetPosition(2);
    EXPECT_EQ(MD5::StreamMD5(stream), "900150983cd24fb0d6963f7d28e17f72");
    // The MD5 call has read the stream to its end and does not rewind it, so this is the SHA-1 of
    // no input. Swapping the two calls would change both results.
    EXPECT_EQ(SHA1::StreamSHA1(stream), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST_F(Foundation, ALogHandlerTakesTheLayersEntries) {
    struct Handler final : ILog {
        void Log(std::string_view text) override { s_Trace.push_back("L" + std::string(text)); }
        void Warning(std::string_view text) override { s_Trace.push_back("W" + std::string(text)); }
        void Error(std::string_view text) override { s_Trace.push_back("E" + std::string(text)); }
        void Exception(std::exception_ptr /*exception*/) override { s_Trace.emplace_back("X"); }
    };
    VAROLogger::SetLogHandler(std::make_shared<Handler>());
    VAROLogger::Log("1");
    VAROLogger::Warning("2");
    VAROLogger::Error("3");
    // A file that cannot be read yields an empty digest instead of an exception. Together the two
    // failures leave one exception entry with the handler and one captured error.
    EXPECT_EQ(SHA1::FileSHA1(data / "missing"), "");
    EXPECT_EQ(MD5::FileMD5(data / "missing"), "");
    EXPECT_THAT(s_Trace, ElementsAre("L1", "W2", "E3", "X"));
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("missing")));
}

TEST_F(Foundation, ALogFileGetsItsHeaderOnlyWhenItStartsAfresh) {
    // POSIX zone strings count westward, so EAST-8 is eight hours ahead of UTC: 22:13:20 UTC
    // becomes 06:13:20 the next day. tzset must follow for the C library to pick up the change.
    setenv("TZ", "EAST-8", 1);  // NOLINT(concurrency-mt-unsafe)
    tzset();
    const std::string header = "2023-11-15 06:13:20\n" + data / "log" + "\n\n";
    FileUtils::FileWrite(data / "log", "one", false);
    FileUtils::FileWrite(data / "log", "two", false);
    EXPECT_EQ(AsText(*data.Read("log")), header + "one\ntwo\n");
    // Passing true discards the earlier lines and writes the header again; passing false adds the
    // header only when the file does not yet exist.
    FileUtils::FileWrite(data / "log", "3", true);
    EXPECT_EQ(AsText(*data.Read("log")), header + "3\n");
}

// Parameters are taken by value because the coroutine frame outlives the call that starts it, and
// references could dangle. The loop has no exit and ignores the token, so it ends only when
// stopped from outside.
Platform::Task<> Tick(std::string name, Callback afterFrame, std::stop_token /*stop*/) {
    while (true) {
        co_await Platform::NextFrame();
        // Runs before the name is recorded, so a callback that stops every routine also shows that
        // the running one still finishes its current step.
        CallIfSet(afterFrame);
        s_Trace.push_back(name);
    }
}

TEST_F(Foundation, RoutinesRunUntilTheyAreStoppedOrTheirBehaviourGoes) {
    const auto start = [](const std::string& name, const Callback& afterFrame = {}) {
        return Varo::StartRoutine(
            [=](std::stop_token stop) { return Tick(name, afterFrame, stop); });
    };
    EXPECT_EQ(FailureOf<std::exception>([&] { start("early"); }), "Behaviour not initialize.");
    EXPECT_EQ(FailureOf<std::exception>([] { Varo().StopAllRoutines(); }),
              "not initialize. Use Flummet.Initialize");

    Launch(R"("versionCode": "r42")");
    EXPECT_EQ(std::pair(Varo::isLan(), Varo::svnVersion()), std::pair(true, std::string("r42")));
    const RoutineHandle first = start("a");
    start("b");
    StepFrames();
    Varo::StopRoutine(first);
    start("stopper", [] { Varo().StopAllRoutines(); });
    StepFrames(2);
    start("c");
    Varo::Behaviour()->Destroy();
    StepFrames(2);
    // The first frame gives a and b. With a stopped, the next gives b and stopper, which halts
    // everything, so the frame after adds nothing. Routine c still ticks once after Destroy,
    // because the behaviour goes only at the end of that frame.
    EXPECT_THAT(s_Trace, ElementsAre("a", "b", "b", "stopper", "c"));
}

TEST_F(Foundation, NoRoutineStartsOnABehaviourThatIsGoing) {
    // Sits on the same object as the behaviour, so its OnDestroy runs during the same teardown and
    // tries to start a routine then.
    struct Neighbour final : Platform::Component {
        void OnDestroy() override {
            Varo::StartRoutine([](std::stop_token stop) { return Tick("orphan", {}, stop); });
        }
    };
    Launch();
    Varo::Behaviour()->Owner().AddComponent<Neighbour>();
    Platform::ReloadLaunchScene();
    StepFrames(2);
    EXPECT_THAT(s_Trace, IsEmpty());
    // The refusal ends up as a logged error and does not escape from the scene reload.
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("Behaviour not initialize.")));
}

class Bus : public ::testing::Test {
protected:
    using EventManager = EventSystem::EventManager;
    using enum EventManager::PRIORITY_LEVEL;

    static constexpr auto Event = EventSystem::EEventType::Login_Rst;

    // Records the name with the payload text before calling the follow-up, so a listener that
    // throws or changes the bus is still in the trace.
    static EventManager::Listener Hear(const std::string& name, const Callback& then = {}) {
        return [=](const std::any& param) {
            s_Trace.push_back(name + EventSystem::PayloadText(param));
            CallIfSet(then);
        };
    }

    EventManager& bus = EventManager::Instance();
};

TEST_F(Bus, CallsByPriorityAndThenInOrder) {
    const auto twice = Hear("twice");
    bus.AddListener(Event, Hear("low"), LOW);
    bus.AddListener(Event, Hear("high"), HIGH);
    bus.AddListener(Event, twice);
    bus.AddListener(Event, Hear("normal"));
    bus.AddListener(Event, twice);
    bus.Brocast(Event, 1);
    // Removes one registration, the latest: twice was added before and after normal, and the
    // second broadcast still calls it before normal.
    bus.RemoveListener(Event, twice);
    bus.Brocast(Event, "2");
    EXPECT_THAT(s_Trace, ElementsAre("high1", "twice1", "normal1", "twice1", "low1",  //
                                     "high2", "twice2", "normal2", "low2"));
}

TEST_F(Bus, WarnsOfWhatWasNeverThere) {
    const auto listener = Hear("");
    bus.Brocast(Event);
    bus.RemoveListener(Event, listener);
    bus.AddListener(Event, listener);
    bus.RemoveListener(Event, listener);
    // Adds no warning: removing the last listener leaves the event known with an empty list. That
    // is also why the next removal complains about the priority rather than the event.
    bus.Brocast(Event);
    bus.RemoveListener(Event, listener);
    EXPECT_THAT(
        TakeLog(Severity::Warning),
        ElementsAre("Brocast failed: There is no listener registed for eventType Login_Rst",
                    "Remove failed: There is no listener registed for eventType Login_Rst",
                    "There is no listener registed for priority NORMAL of eventType Login_Rst"));
}

TEST_F(Bus, ListenersMayChangeItWhileItBroadcasts) {
    const auto victim = Hear("victim");
    // Declared before it is assigned so that its own callback can name it. The callback holds a
    // reference, so this variable must outlive the broadcasts.
    EventManager::Listener once;
    once = Hear("once", [&] {
        bus.RemoveListener(Event, once, HIGH);
        bus.RemoveListener(Event, victim, HIGH);
        bus.AddListener(Event, Hear("clearer", [&] { bus.ClearAll(); }), HIGH);
    });
    bus.AddListener(Event, once, HIGH);
    bus.AddListener(Event, victim, HIGH);
    bus.AddListener(Event, Hear("low"), LOW);
    bus.Brocast(Event, 1);
    bus.Brocast(Event, 2);
    // In the first broadcast a removed listener not yet reached is skipped, one added meanwhile
    // waits for the next broadcast, and low still runs. In the second, clearing the bus stops low
    // from being called.
    EXPECT_THAT(s_Trace, ElementsAre("once1", "low1", "clearer2"));

    bus.AddListener(Event, Hear("thrower", [] { throw std::runtime_error(""); }));
    bus.AddListener(Event, Hear("unreached"), LOW);
    // An exception from a listener leaves the broadcast at once, so lower priorities are not
    // called.
    EXPECT_THROW(bus.Brocast(Event), std::runtime_error);
    EXPECT_EQ(s_Trace.back(), "thrower");
}

}  // namespace
}  // namespace QL::Testing
