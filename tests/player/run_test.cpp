/*
 * Runs the player inside the test process on small packages and checks its status, error text,
 * saved files and trace. The procedures and components defined first are the game: they append to
 * s_Trace as the player drives them, and some quit, restart or fire events. SceneWith and Stages
 * build a scene that names them, and PlayerRun::Start writes the package, completes the options
 * and calls Player::Run. The trace is shared by the whole process, so expectations on its full
 * contents need it empty when a run starts.
 */
#include <cstdio>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "core/procedure_manager.h"
#include "desktop/file_preference_store.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/component.h"
#include "platform/services/android_assets.h"
#include "platform/services/android_host.h"
#include "platform/services/http.h"
#include "platform/services/service.h"
#include "player/captured_file.h"
#include "player/package_fixture.h"
#include "player/player.h"
#include "sample/account_service.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"
#include "varo/publish_settings.h"
#include "varo/varo.h"

namespace QL::Testing {
namespace {

namespace Application = Platform::Application;
using Player::Options;
using Player::Until;
using Procedure::ProcedureOwner;
using ::testing::EndsWith;

// Launching and Reporter also use its size as their frame counter, so a further writer in their
// scenes would shift the frame in which they act.
Trace s_Trace;

/// Hands over to the game's stage in its third update.
class Launching final : public Procedure::ProcedureBase {
    // The entry is added before the size is tested, so the updates see 1, 2 and 3, and the third
    // changes the stage.
    void OnUpdate(ProcedureOwner& fsm, float /*elapsed*/, float /*real*/) override {
        s_Trace.emplace_back("launching");
        if (s_Trace.size() == 3) {
            ChangeState(fsm, "GameMode_Preload");
        }
    }
};

// The class name matters: Launching changes to it by this string, and the player's time-out
// message names the hand-over after it.
class GameMode_Preload final : public Procedure::ProcedureBase {
    void OnEnter(ProcedureOwner& /*fsm*/) override { s_Trace.emplace_back("preload"); }
};

// Overrides nothing, so the launch stays here and a component, an event or the time-out has to end
// the run.
class Waiting final : public Procedure::ProcedureBase {};

class Quitting final : public Procedure::ProcedureBase {
    void OnEnter(ProcedureOwner& /*fsm*/) override { Application::Quit(); }
};

/// Reports the Login step, and in its fifth frame the Done step.
class Reporter final : public Platform::Component {
    void OnUpdate() override {
        using namespace LaunchView;
        // Taken before the append, so frames count from 0. The frames between 0 and 4 show whether
        // the run goes on after Login.
        const int frame = static_cast<int>(s_Trace.size());
        s_Trace.push_back(Platform::Format("frame {0}", frame));
        if (frame == 0 || frame == 4) {
            _G::Event()->Fire({}, Evt_OnLaunchStep::Create(
                                      frame == 0 ? LaunchStep::Login : LaunchStep::Done, false));
        }
    }
};

/// Reads a streaming file as the system does, and quits.
class StreamingReader final : public Platform::Component {
    void OnStart() override { Read().Forget(); }

    // OnStart does not await this, so the run lasts until the Quit at its end; an earlier one
    // could end it before the trace is filled.
    Platform::Task<> Read() {
        const std::string root = Application::GetEnvironment().streamingAssetsPath;
        // A root that is already an address, such as the jar form of a zip, is used as it stands;
        // a folder's plain path needs the scheme in front.
        auto fetching = Platform::Fetch(
            {.url = (Platform::IsLocalAddress(root) ? root : "file://" + root) + "/hello.txt"});
        const Platform::HttpResponse response = co_await std::move(fetching);
        s_Trace.emplace_back(AsText(response.body));
        auto* assets = Platform::FindService<Platform::IAndroidAssets>();
        // A missing asset service and a file that does not open both leave this null, and the
        // trace then has no asset line.
        if (auto file = assets ? assets->GetAssets()->Open("hello.txt") : nullptr) {
            Bytes contents(static_cast<std::size_t>(file->Available()));
            s_Trace.push_back(Platform::Format("asset of {0} bytes", file->Read(contents)));
        }
        Application::Quit();
    }
};

/// Asks the account service for the start-up information in its first frame.
class WebInfoAsker final : public Platform::Component {
    void OnUpdate() override {
        // exchange returns the old value while it sets the flag, so later updates return here and
        // one request is made however long the answer takes.
        if (std::exchange(m_HasAsked, true)) {
            return;
        }
        VARO::Varo::LoginManager().GetWebInfo([] {
            s_Trace.emplace_back("web info");
            Application::Quit();
        });
    }

    bool m_HasAsked = false;
};

/// Has the host start the game afresh, as the repair panel does.
class Restarter final : public Platform::Component {
    void OnStart() override {
        Platform::GetService<Platform::IAndroidHost>()
            .NewObject("com.quorvel.utils.Tools")
            ->CallStatic("restart", {});
    }
};

/// Has the window lose the focus in its first frame, and quits when the scene hears of it, or
/// after 30 frames.
class FocusLoser final : public Platform::Component {
    void OnUpdate() override {
        // SDL_PushEvent copies the event, so the local may go out of scope. If OnFocus is never
        // called, frame 30 still ends the run, with an empty trace that fails the test.
        if (++m_Frames == 1) {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            SDL_PushEvent(&event);
        } else if (m_Frames == 30) {
            Application::Quit();
        }
    }
    void OnFocus(bool hasFocus) override {
        s_Trace.emplace_back(hasFocus ? "focus" : "no focus");
        Application::Quit();
    }

    int m_Frames = 0;
};

// Scenes name these types by string, as QL.Testing and the class name, so a renamed class needs
// those strings changed too.
QL_REGISTER_TYPE(Launching);
QL_REGISTER_TYPE(GameMode_Preload);
QL_REGISTER_TYPE(Waiting);
QL_REGISTER_TYPE(Quitting);
QL_REGISTER_TYPE(Reporter);
QL_REGISTER_TYPE(StreamingReader);
QL_REGISTER_TYPE(WebInfoAsker);
QL_REGISTER_TYPE(Restarter);
QL_REGISTER_TYPE(FocusLoser);

/// The entry component with the modules that it drives, and `components` beside it.
std::string SceneWith(const std::string& stages, const std::string& components = "") {
    // The brace after stages closes the procedure component. What is in components lands in the
    // same list, so it must be empty or begin with a comma.
    return R"({"objects": [{"name": "Entry",
        "components": [{"type": "QL.GameEntryComponent"}, {"type": "QL.EventComponent"},
                       {"type": "QL.FsmComponent"}, {"type": "QL.SettingComponent"},
                       {"type": "QL.ProcedureComponent", "fields": )" +
           stages + "}" + components + "]}]}";
}

// Doubled braces are literal ones to Format. The entry stage is named twice, as the entry and in
// the list; a second stage adds a comma and its quoted name.
std::string Stages(const std::string& entry, const std::string& other = "") {
    return Platform::Format(R"({{"entryProcedureTypeName": "QL.Testing.{0}",
        "aotProcedureTypeNames": ["QL.Testing.{0}"{1}]}})",
                            entry, other.empty() ? "" : R"(, "QL.Testing.)" + other + '"');
}

/// ql-player's run in this process, with what it writes kept.
class PlayerRun : public ::testing::Test {
protected:
    // Sets package, data and headless itself, and the frame rate to 0 unless the test gives one.
    // isZip chooses the package's form, so it must be set before the call.
    Player::Outcome Start(const PackageFiles& files, Options options = {}) {
        options.package = isZip ? files.WriteZip(directory) : files.WriteFolder(directory);
        options.data = directory / "data";
        options.headless = true;
        options.frameRate = options.frameRate.value_or(0);
        // Accepts a folder that exists, so a test may prepare data before the run.
        std::filesystem::create_directories(options.data);
        Player::ProgressReport report(out.File(), err.File(), false);
        return Player::Run(options, Player::ReadPackage(options.package), report);
    }

    TempDirectory directory;
    bool isZip = false;
    CapturedFile out;
    CapturedFile err;
};

TEST_F(PlayerRun, UntilHandoverQuitsInTheGamesStageAndSavesWhatIsKept) {
    const Player::Outcome outcome = Start(
        {.scene = SceneWith(Stages("Launching", "GameMode_Preload"))}, {.until = Until::Handover});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(s_Trace, ElementsAre("launching", "launching", "launching", "preload"));
    EXPECT_EQ(err.Text(), "");
    // Read gives an optional, so these two lines check that the files exist, not what they hold.
    EXPECT_TRUE(directory.Read("data/" + std::string(Desktop::FilePreferenceStore::FileName)));
    EXPECT_TRUE(directory.Read("data/PlayerSetting.dat"));
}

/// A folder stands where a save writes its file first.
class Unsaved
    : public PlayerRun,
      public ::testing::WithParamInterface<std::pair<std::string_view, std::string_view>> {};

TEST_P(Unsaved, ARunThatCouldNotSaveWhatIsKeptFailsAndSaysSoLast) {
    const auto& [file, kept] = GetParam();
    // A folder with the temporary file's name keeps the save from creating it. The trace is that
    // of a good run, so the status 1 comes from the save alone.
    std::filesystem::create_directories(directory / Platform::Format("data/{0}.tmp", file));
    const Player::Outcome outcome = Start(
        {.scene = SceneWith(Stages("Launching", "GameMode_Preload"))}, {.until = Until::Handover});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(s_Trace, ElementsAre("launching", "launching", "launching", "preload"));
    EXPECT_EQ(err.Text(), Platform::Format("ql-player: the {0} could not be saved in {1}\n", kept,
                                           directory / "data"));
}

// Each pair is the file whose save is blocked and the word for it in the message, which also names
// the test.
INSTANTIATE_TEST_SUITE_P(Player, Unsaved,
                         ::testing::Values(std::pair("PlayerSetting.dat", "settings"),
                                           std::pair(Desktop::FilePreferenceStore::FileName,
                                                     "preferences")),
                         [](const auto& test) { return std::string(test.param.second); });

TEST_F(PlayerRun, UntilDoneQuitsOnTheDoneStepAlone) {
    const Player::Outcome outcome =
        Start({.scene = SceneWith(Stages("Waiting"), R"(, {"type": "QL.Testing.Reporter"})")},
              {.until = Until::Done});
    EXPECT_EQ(outcome.status, 0);
    // Events are delivered in the frame after the one that fired them.
    EXPECT_THAT(s_Trace, ::testing::SizeIs(6));
}

TEST_F(PlayerRun, ATimeOutNamesTheStageThatWasWaitedIn) {
    // Waiting never hands over, so only the time-out can end this run.
    const Player::Outcome outcome =
        Start({.scene = SceneWith(Stages("Waiting"))}, {.until = Until::Handover, .timeout = 0.05});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(err.Text(),
              "ql-player: timed out after 0.05 s before the hand-over to GameMode_Preload, in the "
              "stage QL.Testing.Waiting\n"
              "ql-player: no error reached the log console\n");
}

TEST_F(PlayerRun, AQuitBeforeTheGoalFails) {
    // The stage quits on entry with the goal still open, and that alone makes the status 1.
    const Player::Outcome outcome =
        Start({.scene = SceneWith(Stages("Quitting"))}, {.until = Until::Done});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(err.Text(),
              "ql-player: the application quit before the launch's Done step, in the stage "
              "QL.Testing.Quitting\n"
              "ql-player: no error reached the log console\n");
}

TEST_F(PlayerRun, ARestartOfTheGameEndsTheRunForANewProcess) {
    const Player::Outcome outcome =
        Start({.scene = SceneWith(Stages("Waiting"), R"(, {"type": "QL.Testing.Restarter"})")},
              {.until = Until::Done});
    // A restart is a good end although Done never came: the status is 0, and the flag tells the
    // caller to start again.
    EXPECT_EQ(std::tuple(outcome.status, outcome.restart), std::tuple(0, true));
    EXPECT_EQ(err.Text(), "");
}

TEST_F(PlayerRun, TheWindowsFocusReachesTheSceneAndItsFramesShowTheCameras) {
    SKIP_WHERE_THE_GPU_DRIVER_LEAKS();
    const std::string shot = directory / "shot.png";
    // No goal is given, so FocusLoser's Quit ends the run. Its fallback quits in the same way, so
    // the trace is what shows that the event arrived.
    const Player::Outcome outcome =
        Start({.scene = SceneWith(Stages("Waiting"), R"(, {"type": "QL.Testing.FocusLoser"},
                  {"type": "QL.Platform.Camera", "fields": {
                      "backgroundColor": {"r": 1, "g": 0.5, "b": 0, "a": 1}}})")},
              {.screenshot = shot});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(s_Trace, ElementsAre("no focus"));
    SDL_Surface* read = IMG_Load(shot.c_str());
    ASSERT_NE(read, nullptr);
    // RGBA32 lays the bytes out as R, G, B, A on any byte order, so the pixel can be read by
    // index. The conversion makes a second surface, and both must be freed.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(read);
    const auto* pixel = static_cast<const std::uint8_t*>(surface->pixels);
    // The camera's 1, 0.5 and 0 become 255, 128 and 0, since 0.5 * 255 = 127.5 is rounded up.
    EXPECT_THAT((std::array{pixel[0], pixel[1], pixel[2]}), ElementsAre(255, 128, 0));
    SDL_FreeSurface(surface);
}

TEST_F(PlayerRun, TheAccountUrlStandsForEveryEnvironment) {
    Trace requests;
    std::mutex mutex;
    // The list and the mutex are declared before the service, so they outlive it and its hook. The
    // empty optional gives no reply of the hook's own; the request is only recorded.
    const Sample::AccountService service({.intercept = [&](const auto& request) {
        const std::scoped_lock lock(mutex);
        requests.push_back(request.target);
        return std::optional<Sample::AccountService::Reply>();
    }});
    PackageFiles files{.scene = R"({"objects": [{"components": [
        {"type": "VARO.PublishComponent", "fields": {"env": 1}},
        {"type": "QL.Testing.WebInfoAsker"}]}]})"};
    // Three different values, so the last check can tell a replaced address from one left as it
    // was.
    files.manifest["publishSettings"]["accountService"] = {
        {"lan", "http://127.0.0.1:1"}, {"wan", "http://127.0.0.1:2"}, {"wanTest", "x"}};

    EXPECT_EQ(Start(files, {.accountUrl = service.Url()}).status, 0);
    EXPECT_THAT(s_Trace, ElementsAre("web info"));
    EXPECT_THAT(requests, ElementsAre(::testing::StartsWith("/version")));
    const VARO::WebAddresses& addresses = VARO::GetPublishSettings().accountService;
    EXPECT_EQ(std::tuple(addresses.lan, addresses.wan, addresses.wanTest),
              std::tuple(service.Url(), service.Url(), service.Url()));
}

class Packages : public PlayerRun, public ::testing::WithParamInterface<bool> {};

TEST_P(Packages, AFolderAndAZipAreReadAlike) {
    isZip = GetParam();
    PackageFiles files{.scene = R"({"objects": [{"components": [
        {"type": "QL.Testing.StreamingReader"}]}]})"};
    // Written here to be read directly; Start writes the same files again for the run below.
    const std::string path = isZip ? files.WriteZip(directory) : files.WriteFolder(directory);
    const Player::Package package = Player::ReadPackage(path);
    EXPECT_EQ(std::tuple(package.platform, package.identifier, package.version,
                         package.launchSceneName, package.launchScene, package.codeSigningKey,
                         package.publishSettings.accountService.lan),
              std::tuple(Application::RuntimePlatform::Android, "com.qv.mirefen.google", "1.4.27",
                         "Launch.scene", files.scene,
                         Bytes{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                               16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
                         "http://127.0.0.1:1"));
    // The slash operator binds tighter than the plus, so the path is joined first and the scheme
    // then put in front.
    EXPECT_EQ(package.StreamingAssetsPath(), isZip
                                                 ? "jar:file://" + directory / "package.zip!/assets"
                                                 : directory / "package/assets");

    EXPECT_EQ(Start(files).status, 0);
    if (isZip) {
        // The text is 22 characters of one byte each, the size that the asset reports.
        EXPECT_THAT(s_Trace, ElementsAre("hello from the package", "asset of 22 bytes"));
    } else {
        EXPECT_THAT(s_Trace, ElementsAre("hello from the package"));
    }
}

INSTANTIATE_TEST_SUITE_P(Player, Packages, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Zip" : "Folder"; });

}  // namespace
}  // namespace QL::Testing
