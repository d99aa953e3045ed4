/*
 * Launches small JSON scenes in this process and checks how the game entry configures the
 * platform, drives the modules, and shuts down, restarts or quits. The fixture points the
 * persistent data at a temporary directory, then Launch loads the scene and StartStage puts one
 * hand-made stage into the procedure module, so Launch has to come first. Stages, callbacks and
 * destructors append to one shared trace, and the tests compare that trace with the order they
 * expect. What survives a shutdown is read from the accessor, from handles and from the settings
 * file. The last test needs no launch and covers how a helper is chosen.
 */
#include "base/framework_log.h"
#include "base/utility/compression.h"
#include "base/utility/converter.h"
#include "base/utility/json.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_loader.h"
#include "shell/game_entry_component.h"
#include "shell/global_accessor.h"
#include "shell/helper.h"
#include "shell/launch_events.h"
#include "shell/module_components.h"
#include "shell/procedure_component.h"
#include "support/checks.h"
#include "support/phone.h"
#include "support/temp_directory.h"
#include "varo/varo.h"

namespace QL::Testing {
namespace {

using namespace Platform;

Trace s_Trace;

struct Tick final : Event::GameEventOf<Tick> {
    void Clear() override {}
};

// Notes its update before it runs the test's onUpdate, so that whatever a shutdown started in
// there leaves in the trace comes after the update itself.
class Stage final : public Procedure::ProcedureBase {
public:
    std::function<void()> onUpdate = [] {};

private:
    void OnUpdate(Procedure::ProcedureOwner& /*fsm*/, float game, float real) override {
        s_Trace.push_back(Format("stage {0} {1}", game, real));
        onUpdate();
    }

    void OnLeave(Procedure::ProcedureOwner& /*fsm*/, bool /*isShutdown*/) override {
        s_Trace.emplace_back("stage left");
        // Needs the settings module to be alive still when the stage is left, and the file to be
        // saved after that; the tests that quit with a stage running look for this value in the
        // file.
        _G::Settings()->SetInt("s", 1);
    }
};

// Shows in the trace the moment at which its last shared owner lets go.
struct Wallet {
    ~Wallet() { s_Trace.emplace_back("wallet gone"); }
};

class Watcher final : public Component {
public:
    static void Describe(TypeBuilder& type) { type.Field("number", &Watcher::number); }

    int number = 0;
    std::function<void()> onQuit = [] {};
    std::function<void()> onDestroy = [] {};

private:
    void OnQuit() override { onQuit(); }
    void OnDestroy() override { onDestroy(); }
};

// Leaves the interface's functions undefined, so its name is found in the registry but no instance
// can be made.
struct AbstractLogHelper : ILogHelper {};

// The registered name leaves out the unnamed namespace: this one is asked for as
// QL.Testing.Watcher.
QL_REGISTER_TYPE(Watcher);
QL_REGISTER_TYPE(AbstractLogHelper);

class GameEntry : public ::testing::Test {
protected:
    // The directory is a member, so it exists before this body runs; the path has to be set before
    // a scene is loaded, or the settings would be kept elsewhere.
    GameEntry() { Application::GetEnvironment().persistentDataPath = data.Path(); }

    /// The module components stand below the entry's object, and so are destroyed with it.
    static GameEntryComponent& Launch(const std::string& entryFields = "") {
        // The entry's fields are spliced between braces, so they are passed as bare pairs without
        // a leading comma, and an empty string gives an empty object.
        LoadLaunchScene("Launch", R"({"objects": [{"name": "Entry",
            "components": [{"type": "QL.GameInstanceComponent"},
                           {"type": "QL.GameEntryComponent", "fields": {)" +
                                      entryFields + R"(}}],
            "children": [{"name": "Modules", "components": [
                {"type": "QL.ProcedureComponent"}, {"type": "QL.FsmComponent"},
                {"type": "QL.SettingComponent"}, {"type": "QL.EventComponent"},
                {"type": "QL.ObjectPoolComponent"}, {"type": "QL.NetworkComponent"},
                {"type": "QL.LocalizationComponent",
                 "fields": {"languageVariants": [{"lang": 7, "variant": "cn"}]}}]}]}]})");
        return *_G::GetComponent<GameEntryComponent>();
    }

    // The scene's procedure component names no stages, so the module is initialized by hand. The
    // module owns the stage after the move, which is why the stage is fetched back from it for the
    // caller to set onUpdate.
    static Stage& StartStage() {
        Procedure::Procedures stages;
        stages.push_back(std::make_unique<Stage>());
        _G::Procedure()->Initialize(*_G::Fsm(), std::move(stages));
        _G::Procedure()->StartProcedure<Stage>();
        return *_G::Procedure()->GetProcedure<Stage>();
    }

    [[nodiscard]] std::optional<Bytes> SettingsFile() const {
        return data.Read("PlayerSetting.dat");
    }

    TempDirectory data;
};

TEST_F(GameEntry, ConfiguresThePlatformAndInstallsTheNamedHelpers) {
    // The unknown text helper does not end the creation, unlike the unknown log helper in the next
    // test: the settings checked below are applied all the same.
    Launch(R"("frameRate": 60, "gameSpeed": 2, "neverSleep": false,
              "logHelperTypeName": "QL.DefaultLogHelper", "jsonHelperTypeName": "QL.FullJsonHelper",
              "compressionHelperTypeName": "QL.DefaultCompressionHelper",
              "textHelperTypeName": "No.Such.Helper")");
    const Application::Settings& settings = Application::GetSettings();
    EXPECT_EQ(std::tuple(settings.targetFrameRate, settings.sleepTimeout, settings.runInBackground,
                         settings.autorotateToLandscapeLeft, Time::TimeScale()),
              std::tuple(60, -2, true, false, 2));
    EXPECT_EQ(Utility::Converter::ScreenDpi(), 96);
    EXPECT_FAILS(Log::Fatal("logged"), "logged");
    EXPECT_EQ(Utility::Json::ToJson(1), "1");
    EXPECT_TRUE(Utility::Compression::Compress(Bytes()));
    EXPECT_NE(SceneObject::Find("Entry/Modules/Setting Helper"), nullptr);
}

TEST_F(GameEntry, ABadHelperEndsItsCreation) {
    // Three ways to fail: a name that is not registered, a type that cannot be instantiated, and a
    // type that is made but is a helper of another kind.
    const std::pair<std::string, std::string> cases[] = {
        {R"("logHelperTypeName": "Nope")", "Can not find log helper type 'Nope'."},
        {R"("logHelperTypeName": "QL.Testing.AbstractLogHelper")",
         "Can not create log helper instance 'QL.Testing.AbstractLogHelper'."},
        {R"("jsonHelperTypeName": "QL.DefaultLogHelper")", "bad_cast"},
    };
    for (const auto& [fields, message] : cases) {
        Launch(fields);
        EXPECT_THAT(TakeErrors(), ElementsAre(::testing::EndsWith(message)));
        // A complete creation sets 96, as the test above expects, so 0 shows that the entry
        // stopped at the bad helper.
        EXPECT_EQ(Utility::Converter::ScreenDpi(), 0);
    }
}

TEST_F(GameEntry, RegainedFocusReportsTheAnswerToAPermissionRequest) {
    using namespace LaunchView;
    Phone& phone = Phone::Install();
    Launch();
    const std::pair<int, std::string> events[] = {
        {Evt_OnShowAndroidPermission::s_EventId, "explain"},
        {Evt_OnShowGotoSettings::s_EventId, "settings"},
        {Evt_OnGetPermission::s_EventId, "granted"}};
    for (const auto& event : events) {
        // The handler refers to an element of the array, not to a copy, so the array has to
        // outlive every event fired here.
        _G::Event()->Subscribe(event.first, [&](auto&&...) { s_Trace.push_back(event.second); });
    }
    // The order of the table matters. The first two rounds do the same and are both refused, yet
    // the first is answered with an explanation and the second with the way to the settings; the
    // third finds the permission granted.
    for (const auto& [id, name] : events) {
        VARO::Varo::CheckPermission({});
        FrameLoop::NotifyFocus(false);
        if (name == "granted") {
            phone.permissions = {"android.permission.WRITE_EXTERNAL_STORAGE"};
        }
        FrameLoop::NotifyFocus(true);
        // Regaining the focus only queues the event; the handler runs in the next frame.
        EXPECT_THAT(s_Trace, IsEmpty());
        StepFrames();
        EXPECT_THAT(std::exchange(s_Trace, {}), ElementsAre(name));
    }
}

TEST_F(GameEntry, DrivesTheRegisteredCallbackAndThenTheModules) {
    GameEntryComponent& entry = Launch(R"("gameSpeed": 2)");
    // Kept in a variable because UnRegisterUpdate has to be given the same callback that was
    // registered.
    const GameEntryComponent::UpdateCallback callback = [](float game, float real) {
        s_Trace.push_back(Format("callback {0} {1}", game, real));
    };
    entry.RegisterUpdate(callback);
    _G::Event()->Subscribe(Tick::s_EventId,
                           [](const auto&, auto&) { s_Trace.emplace_back("tick"); });
    StartStage().onUpdate = [] { _G::Event()->Fire({}, ReferencePool::Acquire<Tick>()); };
    StepFrames(1, 0.5F);
    entry.UnRegisterUpdate(callback);
    entry.PauseGame();
    StepFrames(1, 0.5F);
    // At speed 2, half a real second is 1 of game time, and 0 once paused. The tick fired in the
    // first frame's stage is delivered in the second frame, before the stage updates again; the
    // one fired in the second frame is still waiting, so it is not in the trace.
    EXPECT_THAT(s_Trace, ElementsAre("callback 1 0.5", "stage 1 0.5", "tick", "stage 0 0.5"));
}

TEST_F(GameEntry, PausesAndResumesAtTheSpeedItHad) {
    GameEntryComponent& entry = Launch();
    // The speed set, the calls made, and the speed expected. A negative speed becomes 0. The
    // second pause must not remember 0 as the speed to go back to, so one resume gives 2 again.
    // Resuming a game that is not paused changes nothing. A reset leaves 1.00005 alone as near
    // enough to 1, but brings 1.01 back to 1.
    const std::tuple<float, std::vector<void (GameEntryComponent::*)()>, float> cases[] = {
        {-1, {}, 0},
        {2,
         {&GameEntryComponent::PauseGame, &GameEntryComponent::PauseGame,
          &GameEntryComponent::ResumeGame},
         2},
        {1.5F, {&GameEntryComponent::ResumeGame}, 1.5F},
        {1.00005F, {&GameEntryComponent::ResetGameSpeed}, 1.00005F},
        {1.01F, {&GameEntryComponent::ResetGameSpeed}, 1},
    };
    for (const auto& [speed, calls, speedAfter] : cases) {
        entry.SetGameSpeed(speed);
        for (const auto call : calls) {
            (entry.*call)();
        }
        EXPECT_EQ(std::pair(entry.GameSpeed(), Time::TimeScale()),
                  std::pair(speedAfter, speedAfter));
    }
}

TEST_F(GameEntry, ReleasesUnusedObjectsWhenMemoryIsLow) {
    struct Spare final : ObjectPool::ObjectBase {
        Spare() { Initialize(std::make_shared<Wallet>()); }
        void Release(bool /*isShutdown*/) override {}
    };
    Launch();
    auto& pool = _G::ObjectPoolManager()->CreateSingleSpawnObjectPool<Spare>();
    // Registered as not spawned, so the pool may release it at once. Release does nothing here, so
    // the wallet goes when the object drops its target.
    pool.Register(ReferencePool::Acquire<Spare>(), false);
    FrameLoop::NotifyLowMemory();
    EXPECT_THAT(s_Trace, ElementsAre("wallet gone"));
}

TEST_F(GameEntry, TheAccessorFindsTheFirstComponentOfAClass) {
    EXPECT_FAILS(_G::Event(), "Component 'QL.EventComponent' is not registered.");
    EXPECT_THROW(_G::RegisterModule(nullptr), std::invalid_argument);
    Launch().ServiceContainer().Register(std::make_shared<Wallet>());
    EXPECT_NE(_G::GetService<Wallet>(), nullptr);

    const auto* first = SceneObject::Find("Entry/Modules")->GetComponent<EventComponent>();
    SceneObject::Create().AddComponent<EventComponent>();
    EXPECT_EQ(_G::GetComponent<EventComponent>(), first);
    EXPECT_EQ(_G::GetComponent("EventComponent"), first);
    EXPECT_EQ(_G::GetComponent("QL.EventComponent"), first);
    // The lookup wants the exact class: a base class finds none of the components derived from it.
    EXPECT_EQ(_G::GetComponent(TypeOf<ModuleComponentBase>()), nullptr);
    EXPECT_EQ(_G::Event(), &FrameworkEntry::GetModule<Event::IEventManager>());

    // Destroys the object with all the module components. The second event component does not take
    // the first one's place, but the module itself lives on.
    first->Owner().Destroy();
    StepFrames();
    EXPECT_EQ(_G::GetComponent<EventComponent>(), nullptr);
    EXPECT_NE(_G::Event(), nullptr);
}

TEST_F(GameEntry, QuittingFromAStageShutsDownInOrderSavesAndLeavesNothingDangling) {
    Launch();
    _G::ServiceContainer()->Register(std::make_shared<Wallet>());
    auto& watcher = SceneObject::Create().AddComponent<Watcher>();
    // Everything is still reachable when the components hear of the quit, and gone by the time
    // they are destroyed.
    watcher.onQuit = [] { EXPECT_TRUE(_G::Event() && _G::GetService<Wallet>()); };
    watcher.onDestroy = [] {
        EXPECT_FALSE(_G::Settings() || _G::Event() || _G::GetService<Wallet>());
        s_Trace.emplace_back("scene destroyed");
    };
    StartStage().onUpdate = [] { _G::Shutdown(ShutdownType::Quit); };

    // The stage asks to quit in the middle of its own update, so the machine that is running it
    // must not be destroyed until that update has returned.
    EXPECT_FALSE(FrameLoop::Step(1));
    EXPECT_THAT(s_Trace, ElementsAre("stage 1 1", "wallet gone", "stage left", "scene destroyed"));
    EXPECT_EQ(SettingsFile(), Hex("47 46 53 00 01 01 73 01 31"));
    EXPECT_FALSE(_G::Fsm() || _G::NetworkManager() || _G::GetComponent<GameEntryComponent>());
}

TEST_F(GameEntry, QuittingBeforeTheFirstFrameKeepsTheStoredSettings) {
    data.Write("PlayerSetting.dat", Hex("47 46 53 00 01 01 61 01 31"));
    Launch();
    StartStage();
    Application::Quit();
    EXPECT_FALSE(FrameLoop::Step(1));
    // No frame ran before the quit, yet the save must add the value set on leaving the stage to
    // the stored ones, not replace them.
    EXPECT_EQ(SettingsFile(), Hex("47 46 53 00 02 01 61 01 31 01 73 01 31"));
}

TEST_F(GameEntry, ShuttingDownWithoutQuittingOnlyStopsTheUpdates) {
    Launch();
    StepFrames();
    const auto fsms = HandleToModule(*_G::Fsm());
    _G::GetComponent<SettingComponent>()->SetBool("a", true);
    int updates = 0;
    // Registered after the frame above, so a count over 0 could only come from a frame after the
    // shutdown.
    _G::GetComponent<GameEntryComponent>()->RegisterUpdate([&](float, float) { ++updates; });

    _G::Shutdown(ShutdownType::None);
    EXPECT_EQ(_G::GetComponent<FsmComponent>(), nullptr);
    EXPECT_TRUE(FrameLoop::Step(1));
    EXPECT_TRUE(updates == 0 && _G::Fsm() == fsms.Get() && fsms);

    _G::Shutdown(ShutdownType::Quit);
    // Step runs before the handle is tested, so the handle tells whether the module outlived the
    // quit.
    EXPECT_FALSE(FrameLoop::Step(1) || fsms);
    EXPECT_EQ(SettingsFile(), Hex("47 46 53 00 01 01 61 01 31"));
}

TEST_F(GameEntry, ARestartKeepsModulesServicesAndSettings) {
    const Handle oldEntry = &Launch();
    StepFrames();
    const auto* events = _G::Event();
    _G::ServiceContainer()->Register(std::make_shared<Wallet>());
    _G::L10N()->ChangeLanguage(Localization::Language::English);

    _G::Shutdown(ShutdownType::Restart);
    // The old scene is destroyed and the launch scene loaded again within these frames.
    StepFrames(2);
    EXPECT_FALSE(oldEntry);
    EXPECT_EQ(_G::GetComponent<EventComponent>()->EventManager(), events);
    EXPECT_NE(_G::GetService<Wallet>(), nullptr);
    EXPECT_EQ(_G::Settings()->GetInt(Localization::LanguageKey), 13);
    // The new localization component brings the same variant again, and it must not be listed
    // twice.
    EXPECT_THAT(_G::L10N()->AllLanguageVariants(), ElementsAre("cn"));

    Application::Quit();
    EXPECT_FALSE(FrameLoop::Step(1) || _G::Event());
    // A single entry proves that the restart kept the wallet and that the quit released it.
    EXPECT_THAT(s_Trace, ElementsAre("wallet gone"));
}

TEST_F(GameEntry, TheSceneMayBringItsOwnSettingsHelper) {
    data.Write("PlayerSetting.dat", Hex("47 46 53 00 01 01 61 01 31"));
    LoadLaunchScene("Launch", R"({"objects": [
        {"name": "Settings", "components": [{"type": "QL.SettingComponent",
            "fields": {"settingHelperTypeName": "", "customSettingHelper": "Own"}}]},
        {"name": "Own", "components": [{"type": "QL.Setting.DefaultSettingHelper"}]}]})");
    // With no type named, the object in the scene is taken over: it is renamed and moved below the
    // component's own.
    EXPECT_EQ(SceneObject::Find("Own"), nullptr);
    const auto* helper = SceneObject::Find("Settings/Setting Helper");
    ASSERT_NE(helper, nullptr);
    StepFrames();
    EXPECT_EQ(helper->GetComponent<Setting::SettingHelperBase>()->GetInt("a"), 1);
}

TEST(CreateHelper, TakesANamedTypeOrTheCustomHelperOrACopyOfIt) {
    using Helper::CreateHelper;
    auto& inScene = SceneObject::Create().AddComponent<Watcher>();
    auto& asset = SceneObject::CreateTemplate().AddComponent<Watcher>();
    inScene.number = 1;
    asset.number = 2;

    // A name wins over the custom helper: 0 is a new instance's number, not the 1 of the one in
    // the scene. A name that is unknown or of another class gives null and does not fall back on
    // the custom helper.
    EXPECT_EQ(CreateHelper("QL.Testing.Watcher", &inScene)->number, 0);
    EXPECT_EQ(CreateHelper("Nope", &inScene), nullptr);
    EXPECT_EQ(CreateHelper("QL.EventComponent", &inScene), nullptr);
    EXPECT_EQ(CreateHelper<Watcher>("", nullptr), nullptr);
    EXPECT_EQ(CreateHelper("", &inScene), &inScene);
    // The helper in the scene serves index 0 itself, so a further index gets a copy; a template is
    // copied even for index 0.
    for (const auto& [original, index] : {std::pair(&inScene, 1), {&asset, 0}}) {
        const Watcher* copy = CreateHelper("", original, index);
        EXPECT_TRUE(copy != original && copy->number == original->number);
    }
}

}  // namespace
}  // namespace QL::Testing
