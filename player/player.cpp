/*
 * Runs one package from its command line to an exit status. Main parses the options, prepares the
 * data directory, reads the package and sends the log console to the report, then hands over to
 * Run. Run fills the environment, opens the window, installs the services and loads the launch
 * scene, whose events it subscribes to before the first frame. It then steps frame by frame until
 * the application quits, and derives the status from the goal, a signal and whether the player's
 * data could be saved.
 */
#include "player/player.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>

#include <unistd.h>

#include "base/framework_exception.h"
#include "core/event_manager.h"
#include "core/setting/setting_manager.h"
#include "desktop/absent_sdks.h"
#include "desktop/android_host.h"
#include "desktop/audio_service.h"
#include "desktop/code_loader.h"
#include "desktop/device.h"
#include "desktop/file_preference_store.h"
#include "desktop/http_client.h"
#include "desktop/image_decoder.h"
#include "desktop/web_socket_service.h"
#include "desktop/web_view.h"
#include "desktop/widget_tree.h"
#include "desktop/window.h"
#include "desktop/zip_android_assets.h"
#include "desktop/zip_archive_service.h"
#include "platform/render/render_pipeline.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/json.h"
#include "platform/runtime/scope_exit.h"
#include "platform/scene/application.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/audio.h"
#include "platform/services/gpu.h"
#include "platform/services/image_decoder.h"
#include "platform/services/service.h"
#include "resource/resource_events.h"
#include "resource/resource_manager.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"
#include "shell/procedure_component.h"

namespace QL::Player {
namespace {

namespace Application = Platform::Application;
namespace fs = std::filesystem;
using Platform::Format;
using Clock = std::chrono::steady_clock;

// The number of the last signal caught, or 0. The handler writes it and Run reads it after the
// loop for the exit status.
volatile std::sig_atomic_t s_Signal = 0;

// Runs as a signal handler, between any two instructions of the program, so whatever it calls must
// be async-signal-safe.
void OnSignal(int signal) {
    s_Signal = signal;
    Application::Quit();
}

/// While it lives the first SIGINT or SIGTERM quits the application; a second one ends the process.
class QuitOnSignals {
public:
    QuitOnSignals() {
        struct sigaction action{};
        action.sa_handler = OnSignal;
        // Puts the default action back for the signal that arrived as soon as its handler is
        // entered, so the next one of that kind is not caught.
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_Interrupt);
        sigaction(SIGTERM, &action, &m_Terminate);
    }

    // A copy's destructor would put the old actions back while the original still lives.
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    ~QuitOnSignals() {
        sigaction(SIGINT, &m_Interrupt, nullptr);
        sigaction(SIGTERM, &m_Terminate, nullptr);
    }

private:
    struct sigaction m_Interrupt{};
    struct sigaction m_Terminate{};
};

// Has to run before InstallServices, where the preference store takes its directory from this
// environment.
void Configure(const Options& options, const Package& package) {
    Application::Environment& environment = Application::GetEnvironment();
    environment.platform = package.platform;
    environment.identifier = package.identifier;
    environment.version = package.version;
    environment.streamingAssetsPath = package.StreamingAssetsPath();
    environment.persistentDataPath = options.data;
    environment.codeSigningKey = package.codeSigningKey;

    VARO::PublishSettings& settings = VARO::GetPublishSettings();
    // Replaces the settings as a whole, so the address from the command line has to be put in
    // afterwards.
    settings = package.publishSettings;
    if (options.accountUrl) {
        settings.accountService = {*options.accountUrl, *options.accountUrl, *options.accountUrl};
    }
}

void InstallServices(const Options& options, const Package& package,
                     const std::shared_ptr<std::atomic<bool>>& restart) {
    using namespace Platform;
    const std::string trust = options.trust.value_or("");
    InstallService<IHttpClient>(Desktop::MakeHttpClient(trust));
    InstallService<IArchiveService>(Desktop::MakeZipArchiveService());
    InstallService<IImageDecoder>(Desktop::MakeImageDecoder());
    if (package.isZip) {
        InstallService<IAndroidAssets>(Desktop::MakeZipAndroidAssets(package.location));
    }
    InstallService<IPreferenceStore>(std::make_unique<Desktop::FilePreferenceStore>(
        Application::GetEnvironment().persistentDataPath));
    InstallService<IDevice>(Desktop::MakeDevice());
    InstallService<IWebViewService>(Desktop::MakeWebViewService());
    // The callback shares ownership of the flag, so the flag lives as long as the host may call
    // it. It is set before Quit, and Run copies it into the outcome once the loop has ended.
    InstallService<IAndroidHost>(Desktop::MakeAndroidHost([restart] {
        *restart = true;
        Application::Quit();
    }));
    InstallService<IWebSocketService>(Desktop::MakeWebSocketService(trust));
    InstallService<ICodeLoader>(Desktop::MakeCodeLoader());
    Desktop::InstallAbsentSdks();
}

/// Null when the launch scene has no event component, or it no module.
Event::IEventManager* EventModule() {
    try {
        return _G::Event();
    } catch (const FrameworkException&) {
        return nullptr;
    }
}

/// Notes when the launch reports its Done step.
void ListenForDone(const Package& package, bool& isDone) {
    Event::IEventManager* events = EventModule();
    // Without events the goal could never be seen to come true, so the run is refused at once.
    if (!events) {
        throw PackageError(Format("{0}: has no QL.EventComponent, through which --until done hears",
                                  package.Describe(package.launchSceneName)));
    }
    // The handler refers to the caller's isDone, which must outlive the subscription.
    events->Subscribe(LaunchView::Evt_OnLaunchStep::s_EventId,
                      [&isDone](const std::any& /*sender*/, Event::GameEventArgs& e) {
                          const auto* step = dynamic_cast<LaunchView::Evt_OnLaunchStep*>(&e);
                          // Once true it stays true, so a step reported later in the same frame
                          // does not hide the Done step from the loop.
                          isDone = isDone || (step && step->Step == LaunchView::LaunchStep::Done);
                      });
}

/// Tells the report what the patch does, which the launch screen alone does not say: whether it
/// downloads, how many files, and when it is done.
void ReportPatch(ProgressReport& report) {
    Event::IEventManager* events = EventModule();
    // The report can do without these events, so here a scene that has no event module still runs.
    if (!events) {
        return;
    }
    events->Subscribe(LaunchView::Evt_OnLaunchStep::s_EventId,
                      [&report](const std::any& /*sender*/, Event::GameEventArgs& e) {
                          const auto* step = dynamic_cast<LaunchView::Evt_OnLaunchStep*>(&e);
                          if (step && step->Step == LaunchView::LaunchStep::HotUpdate) {
                              report.BeginPatch();
                          }
                      });
    events->Subscribe(Resource::Evt_PatchStateChanged::s_EventId,
                      [&report](const std::any& /*sender*/, Event::GameEventArgs& e) {
                          using Resource::PatchState;
                          // This cast throws std::bad_cast for arguments of another type, where
                          // the pointer cast for the launch step only gives null.
                          const auto& changed = dynamic_cast<Resource::Evt_PatchStateChanged&>(e);
                          const auto* resources =
                              dynamic_cast<Resource::ResourceManager*>(_G::ResourceManager());
                          switch (changed.CurrentState) {
                              case PatchState::VersionListDownloaded:
                                  // No download is announced when the list is empty or the manager
                                  // is of another type.
                                  if (resources && resources->UpdateListCount() > 0) {
                                      report.BeginDownload(resources->UpdateListCount());
                                  }
                                  break;
                              case PatchState::PatchCompleted:
                              // The argument tells whether the patch failed; a skipped patch
                              // counts as a good end.
                              case PatchState::PatchSkipped: report.EndPatch(false); break;
                              case PatchState::Failed: report.EndPatch(true); break;
                              default: break;
                          }
                      });
    events->Subscribe(
        Resource::Evt_DownloadFilesProgress::s_EventId,
        [&report](const std::any& /*sender*/, Event::GameEventArgs& e) {
            const auto& progress = dynamic_cast<Resource::Evt_DownloadFilesProgress&>(e);
            report.FileDownloaded(progress.CurrentDownloadCount, progress.CurrentDownloadSizeKb);
        });
}

std::string GoalText(const std::optional<Until>& until) {
    // The texts begin with a space because they are appended to a sentence, as in "the application
    // quit before the launch's Done step". Without a goal the sentence ends where it is.
    if (!until) {
        return "";
    }
    return *until == Until::Handover ? " before the hand-over to GameMode_Preload"
                                     : " before the launch's Done step";
}

// Both callers call report.Finish before this.
void ExplainFailure(ProgressReport& report, const std::string& what, const std::string& stage) {
    report.WriteLine(
        Format("ql-player: {0}, in the stage {1}", what, stage.empty() ? "(none)" : stage));
    // A service that fails is often only a warning, as when the account service does not answer,
    // and then that is the reason.
    const std::string error = report.LastError();
    const std::string warning = report.LastWarning();
    report.WriteLine(!error.empty()     ? "ql-player: the last error: " + error
                     : !warning.empty() ? "ql-player: the last warning: " + warning
                                        : "ql-player: no error reached the log console");
}

/// The window that the frames are drawn in; none when headless without a screenshot to take.
/// Installed as the GPU service, which keeps it. Throws UsageError when there is no display.
Desktop::Window* OpenWindow(const Options& options) {
    if (options.headless && !options.screenshot) {
        return nullptr;
    }
    // A screenshot needs no display; a window that someone is to see does.
    const bool isUnseen =
        (options.headless || options.screenshot) && Desktop::UseOffscreenDriver(options.headless);
    std::unique_ptr<Desktop::Window> window;
    try {
        // Headless always hides the window. Otherwise it is hidden only when a screenshot is
        // wanted and UseOffscreenDriver has returned true.
        window = Desktop::Window::Open({.hidden = options.headless || isUnseen});
    } catch (const std::runtime_error& error) {
        throw UsageError(
            Format("there is no display to open a window on ({0}); --headless runs without one",
                   error.what()));
    }
    // Taken before the move, after which the service registry owns the window. The pointer holds
    // until the closeWindow guard in Run installs null in its place.
    Desktop::Window* opened = window.get();
    Application::Environment& environment = Application::GetEnvironment();
    // Set before the launch scene is loaded, so its creation hooks already find the window's real
    // size.
    environment.screenWidth = opened->PixelWidth();
    environment.screenHeight = opened->PixelHeight();
    Platform::InstallService<Platform::IGpuService>(std::move(window));
    return opened;
}

// Runs before the frame's Step, so what the user did since the last frame is known when the hooks
// run. The window's size is read when a click is handled, so it is the current one even after a
// resize.
void PumpEvents(Desktop::Window& window) {
    window.PumpEvents({
        .closed = [] { Application::Quit(); },
        .focusChanged = [](bool hasFocus) { Platform::FrameLoop::NotifyFocus(hasFocus); },
        .clicked =
            [&window](Platform::Vector2 pixel) {
                (void)Desktop::WidgetTree::Click(
                    pixel, Platform::Vector2(window.PixelWidth(), window.PixelHeight()));
            },
    });
}

std::string DataDirectory(const std::string& given) {
    std::error_code error;
    fs::create_directories(given, error);
    // What counts is that a directory is there in the end, whether it is new or old. The system's
    // reason is added only when there is one.
    if (!fs::is_directory(given)) {
        throw UsageError(Format("--data {0}: can not be made a directory{1}", given,
                                error ? ": " + error.message() : ""));
    }
    // Made absolute and stripped of a slash at its end: "data/" given in "/home/me" becomes
    // "/home/me/data".
    std::string path = fs::absolute(given).lexically_normal().string();
    if (path.size() > 1 && path.ends_with('/')) {
        path.pop_back();
    }
    return path;
}

}  // namespace

// The full type name of the running stage, or an empty text while there is no component, module,
// machine or stage. It can therefore be asked in every frame, from the first one on.
std::string CurrentStage() {
    const auto* procedures = _G::GetComponent<ProcedureComponent>();
    if (!procedures || !procedures->ProcedureManager()) {
        return {};
    }
    try {
        const Procedure::ProcedureBase* stage = procedures->CurrentProcedure();
        return stage ? Platform::DynamicTypeOf(*stage).FullName() : "";
    } catch (const FrameworkException&) {
        // The module has no machine before the launch scene has started it.
        return {};
    }
}

// The guards below are undone in reverse order on every way out, exceptions included: the settings
// listener goes first, then the audio service, then the window, and the signal handlers last.
Outcome Run(const Options& options, const Package& package, ProgressReport& report) {
    const Clock::time_point start = Clock::now();
    // From before the scene's creation hooks, which may take a while, so that a signal in them
    // still quits cleanly.
    const QuitOnSignals signals;
    const auto restart = std::make_shared<std::atomic<bool>>(false);
    Configure(options, package);
    // May be null, so each use below tests it.
    Desktop::Window* window = OpenWindow(options);
    const Platform::ScopeExit closeWindow(
        [] { Platform::InstallService<Platform::IGpuService>(nullptr); });
    // Before the scene, whose sources get their voices when they are created; closed after the
    // last frame, so that the device is not left open at exit.
    Platform::InstallService<Platform::IAudioService>(Desktop::MakeAudioService(!options.headless));
    const Platform::ScopeExit closeAudio(
        [] { Platform::InstallService<Platform::IAudioService>(nullptr); });
    InstallServices(options, package, restart);
    // The settings are saved when the framework shuts down, or when a restart takes their helper.
    bool areSettingsLost = false;
    // Held in a variable so that the very same delegate can be handed to Remove.
    const Platform::Delegate<void()> settingsLost = [&areSettingsLost] { areSettingsLost = true; };
    Setting::UnaskedSaveFailed().Add(settingsLost);
    const Platform::ScopeExit unlisten([&] { Setting::UnaskedSaveFailed().Remove(settingsLost); });

    try {
        // The scene is named after its file, without folder and extension: "scenes/launch.json"
        // becomes "launch".
        Platform::LoadLaunchScene(fs::path(package.launchSceneName).stem().string(),
                                  package.launchScene);
    } catch (const Platform::JsonError& error) {
        throw PackageError(
            Format("{0}: {1}", package.Describe(package.launchSceneName), error.what()));
    }
    bool isDone = false;
    // Comes after the load, because the event module belongs to a component of the launch scene,
    // and before the first Step.
    if (options.until == Until::Done) {
        ListenForDone(package, isDone);
    }
    ReportPatch(report);

    // The last frame destroys the stages, and may be the one in which the game quit.
    std::string stage;
    Application::Quitting().Add([&stage] { stage = CurrentStage(); });
    Outcome outcome;
    // Empty until the goal is reached, the time runs out or the screenshot fails. Once set, it
    // outranks the status that a signal would give.
    std::optional<int> decided;
    // Headless without a screenshot there is no window, and nothing is recorded.
    Platform::RenderPipeline pipeline;
    Platform::ScriptableRenderContext context;
    // Counting from the start of Run makes the first frame's length include the opening of the
    // window and the loading of the scene.
    Clock::time_point last = start;
    while (true) {
        const Clock::time_point frameStart = Clock::now();
        const auto length = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        if (window) {
            PumpEvents(*window);
        }
        // False ends the loop at once, with nothing drawn for this frame.
        if (!Platform::FrameLoop::Step(length)) {
            break;
        }
        if (window) {
            // The pipeline records its commands into the context, and the window then draws from
            // it, so the two calls can not change places.
            pipeline.Render(context, window->PixelWidth(), window->PixelHeight());
            window->Render(&context);
        }
        stage = CurrentStage();
        report.Show(ReadLaunchScreen(), Clock::now());

        if (!decided) {
            // The stage is a full type name with its namespace, so only its end is compared.
            // Without a goal both branches give false, and just the timeout can decide.
            const bool isReached = options.until == Until::Handover
                                       ? stage.ends_with("GameMode_Preload")
                                       : options.until == Until::Done && isDone;
            // The goal is tested before the timeout, so a run that reaches it in the very frame in
            // which the time runs out succeeds.
            if (isReached) {
                decided = Success;
            } else if (options.timeout &&
                       Clock::now() - start >= std::chrono::duration<double>(*options.timeout)) {
                decided = Failure;
                report.Finish();
                ExplainFailure(
                    report,
                    Format("timed out after {0} s{1}", *options.timeout, GoalText(options.until)),
                    stage);
            }
            if (decided) {
                // This does not leave the loop by itself; a later Step has to return false. Until
                // then the test of decided keeps the timeout from overturning a success, or from
                // being explained twice.
                Application::Quit();
            }
        }

        Application::Settings& settings = Application::GetSettings();
        // Set again in every frame, so that a rate which the game chooses for itself does not
        // last.
        if (options.frameRate) {
            settings.targetFrameRate = *options.frameRate;
        }
        // The deadline counts from the frame's start, so the work done is part of it: at 50 frames
        // per second a frame takes 20 ms, and after 15 ms of work 5 ms are left. A rate of 0 or
        // less passes the present time, which leaves nothing to wait for.
        Platform::FrameLoop::IdleUntil(
            settings.targetFrameRate > 0
                ? frameStart + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(1.0 / settings.targetFrameRate))
                : Clock::now());
    }
    report.Finish();
    // The window has logged why a screenshot failed.
    if (window && options.screenshot && !window->SaveScreenshot(*options.screenshot)) {
        // Replaces even a success that the goal had already earned.
        decided = Failure;
    }

    outcome.restart = *restart;
    // The order sets the precedence: a decided status, then a signal, then a goal that was missed
    // because the application quit by itself. A restart is no miss, since the new process gets the
    // same command line and pursues the goal again.
    if (decided) {
        outcome.status = *decided;
    } else if (s_Signal != 0) {
        // Follows the shells' convention: SIGINT, which is 2, gives 130, and SIGTERM, which is 15,
        // gives 143.
        outcome.status = 128 + s_Signal;
    } else if (options.until && !outcome.restart) {
        outcome.status = Failure;
        ExplainFailure(report, "the application quit" + GoalText(options.until), stage);
    }
    // Whatever the goal, a run that lost what the player keeps did not succeed.
    const auto fail = [&](std::string_view what) {
        report.WriteLine(
            Format("ql-player: the {0} could not be saved in {1}", what, options.data));
        // Only a success is lowered. A status that already tells of a failure or a signal is kept.
        outcome.status = outcome.status == Success ? Failure : outcome.status;
    };
    if (areSettingsLost) {
        fail("settings");
    }
    // Comes after the loop, so that what the last frame changed is written too.
    if (!Platform::GetService<Platform::IPreferenceStore>().Save()) {
        fail("preferences");
    }
    return outcome;
}

Outcome Main(int argc, const char* const* argv) {
    // Made outside the try block, because the handlers below write their line through it.
    ProgressReport report(stdout, stderr, isatty(STDOUT_FILENO) == 1);
    try {
        std::optional<Options> options = ParseCommandLine(argc, argv, std::cout);
        if (!options) {
            return {};
        }
        // Replaced by its absolute form before Run sees it, so the environment and the messages
        // name the same directory.
        options->data = DataDirectory(options->data);
        const Package package = ReadPackage(options->package);

        Platform::Console::SetSink(
            [&report](Platform::Console::Severity severity, std::string_view message) {
                report.Log(severity, message);
            });
        // The sink refers to the report, so it is taken out on every way out of this block, before
        // the report is destroyed.
        const Platform::ScopeExit unplug([] { Platform::Console::SetSink({}); });
        return Run(*options, package, report);
    } catch (const UsageError& error) {
        report.WriteLine(Format("ql-player: {0}", error.what()));
    } catch (const PackageError& error) {
        report.WriteLine(Format("ql-player: {0}", error.what()));
    }
    // Reached only from the two handlers, as the try block returns on its other paths. Exceptions
    // of other types pass on to the caller.
    return {.status = Unusable};
}

}  // namespace QL::Player
