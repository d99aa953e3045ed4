/*
 * Loads scenes with the shell's module components and checks that their fields reach the modules
 * and that the launch stages start when they should. Stages registered by name write to one trace
 * as the machine initializes and enters them, and the tests empty it between launches. Modules are
 * mostly set up in the first frame after the load, so the tests step a frame before they look. A
 * test that launches twice shuts the first launch down and steps a frame in between.
 */
#include "shell/module_components.h"

#include <map>

#include <nlohmann/json.hpp>

#include "base/reference_pool.h"
#include "base/variables.h"
#include "core/object_pool/object_pool.h"
#include "core/procedure_manager.h"
#include "platform/runtime/json.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_object.h"
#include "resource/resource_manager.h"
#include "shell/global_accessor.h"
#include "shell/procedure_component.h"
#include "shell/resource_components.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {

// The tests take or clear what is here before the next launch, so that one launch's entries are
// not read as another's.
Trace s_StageTrace;

/// Notes what the machine does with it, and the launch flags that it finds on entering.
template <int N>
class NamedStage : public Procedure::ProcedureBase {
private:
    void OnInit(Procedure::ProcedureOwner& /*fsm*/) override {
        s_StageTrace.push_back(Platform::Format("init {0}", N));
    }

    void OnEnter(Procedure::ProcedureOwner& fsm) override {
        std::string flags;
        // The order of the names is the order of the digits: 1011 means editor resource mode on,
        // updates not skipped, an initial pack, and the splash screen shown. A dash stands for a
        // flag that the machine was never given.
        for (const char* name : {"EditorResourceMode", "SkipUpdate", "HasInitPack", "ShowSplash"}) {
            const auto* flag = fsm.GetData<VarBoolean>(name);
            flags += flag ? (flag->Value() ? '1' : '0') : '-';
        }
        s_StageTrace.push_back(Platform::Format("enter {0} {1}", N, flags));
    }
};

// The stages are separate classes because the machine finds a stage by its class and the scene by
// its registered name; the number tells them apart in the trace.
class Opening final : public NamedStage<1> {};
class Middle final : public NamedStage<2> {};
class GameMode_Preload final : public NamedStage<3> {};

QL_REGISTER_TYPE(Opening);
QL_REGISTER_TYPE(Middle);
QL_REGISTER_TYPE(GameMode_Preload);

namespace {

using namespace Platform;

class ModuleComponents : public ::testing::Test {
protected:
    // Set before any scene is loaded, so that what the modules store goes to the temporary
    // directory.
    ModuleComponents() { Application::GetEnvironment().persistentDataPath = data.Path(); }

    /// Every module's component, below the entry's object.
    static void Launch(const std::string& entryFields, const std::string& procedureFields,
                       const std::string& more = "", const std::string& resourceFields = "") {
        // Most of the arguments are spliced between braces as bare pairs. The exception is the
        // text for the file system component, which follows the type and so has to begin with a
        // comma.
        LoadLaunchScene("Launch", R"({"objects": [{"name": "Entry",
            "components": [{"type": "QL.GameInstanceComponent"},
                           {"type": "QL.GameEntryComponent", "fields": {)" +
                                      entryFields + R"(}}],
            "children": [{"name": "Modules", "components": [
                {"type": "QL.ProcedureComponent", "fields": {)" +
                                      procedureFields + R"(}},
                {"type": "QL.ResourceComponent", "fields": {)" +
                                      resourceFields + R"(}}, {"type": "QL.DownloadComponent"},
                {"type": "QL.FileSystemComponent")" +
                                      more + R"(}, {"type": "QL.SceneComponent"},
                {"type": "QL.FsmComponent"}, {"type": "QL.SettingComponent"},
                {"type": "QL.EventComponent"}, {"type": "QL.ObjectPoolComponent"},
                {"type": "QL.ReferencePoolComponent"}, {"type": "QL.DebuggerComponent"}]}]}]})");
    }

    // The entry is a plain name, but the stages are a list already in quotes. The result has no
    // comma at its end, so further fields are appended with one in front.
    static std::string Stages(const std::string& entry, const std::string& stages) {
        return R"("entryProcedureTypeName": ")" + entry + R"(", "aotProcedureTypeNames": [)" +
               stages + "]";
    }

    TempDirectory data;
};

TEST_F(ModuleComponents, TheLaunchStagesStartAtTheEndOfTheFirstFrameWithTheLaunchFlags) {
    Launch(R"("skipUpdate": false, "showSplashScreen": true)",
           Stages("QL.Testing.Opening", R"("QL.Testing.Opening", "QL.Testing.Middle")"));
    EXPECT_THAT(s_StageTrace, IsEmpty());
    StepFrames();
    // Every listed stage is initialized, in the order of the list, before the entry stage is
    // entered. The 1s for editor resource mode and the initial pack are defaults, as this scene
    // does not set them.
    EXPECT_THAT(std::exchange(s_StageTrace, {}), ElementsAre("init 1", "init 2", "enter 1 1011"));
    EXPECT_EQ(_G::GetComponent<ProcedureComponent>()->CurrentProcedure(),
              _G::Procedure()->GetProcedure<Opening>());
}

TEST_F(ModuleComponents, WithoutAnEntryStageOrWithAnUnknownOneNothingStarts) {
    // The fields, the trace and the errors. A missing entry stage stops the start silently, before
    // any stage is initialized; an unknown name in the list is met after the first stage's
    // initialization and is logged.
    const std::tuple<std::string, Trace, Trace> cases[] = {
        {Stages("QL.Testing.Missing", R"("QL.Testing.Opening")"), {}, {}},
        {Stages("QL.Testing.Opening", R"("QL.Testing.Opening", "No.Such.Stage")"),
         {"init 1"},
         {"FSM states is invalid."}},
    };
    for (const auto& [fields, stages, errors] : cases) {
        Launch("", fields);
        // The second frame would show a stage that started late.
        StepFrames(2);
        EXPECT_EQ(std::exchange(s_StageTrace, {}), stages);
        Trace logged = TakeErrors();
        for (std::string& error : logged) {
            // Keeps what follows the last colon, so the comparison does not depend on what the log
            // puts in front.
            error = error.substr(error.rfind(": ") + 2);
        }
        EXPECT_EQ(logged, errors);
        _G::Shutdown(ShutdownType::None);
        StepFrames();
    }
}

TEST_F(ModuleComponents, TheGamesStagesJoinTheRunningMachine) {
    Launch("", Stages("QL.Testing.Opening", R"("QL.Testing.Opening")") +
                   R"(, "hotfixProcedureTypeNames": ["QL.Testing.GameMode_Preload"])");
    StepFrames();
    s_StageTrace.clear();
    _G::GetComponent<ProcedureComponent>()->StartHotfixProcedure();
    // The stage is initialized within the call, without a frame, and is not entered: joining the
    // machine does not change the current stage.
    EXPECT_THAT(s_StageTrace, ElementsAre("init 3"));
    EXPECT_TRUE(_G::Procedure()->HasProcedure<GameMode_Preload>());
}

TEST_F(ModuleComponents, ARestartStartsTheLaunchAgainOnTheSameModules) {
    const std::string stages = Stages("QL.Testing.Opening", R"("QL.Testing.Opening")");
    Launch(R"("editorResourceMode": false)", stages);
    StepFrames();
    auto* const resources = _G::ResourceManager();
    const int agents = _G::DownloadManager()->TotalAgentCount();
    s_StageTrace.clear();

    _G::Shutdown(ShutdownType::Restart);
    StepFrames(3);
    // The stages are made and initialized anew, with the flags of this scene: editor resource mode
    // off, and updates skipped by default.
    EXPECT_THAT(s_StageTrace, ElementsAre("init 1", "enter 1 0110"));
    EXPECT_EQ(_G::GetComponent<ResourceComponent>()->ResourceManager(), resources);
    // The new download component must not add its agents to those that the kept module already
    // has.
    EXPECT_EQ(_G::DownloadManager()->TotalAgentCount(), agents);
}

TEST_F(ModuleComponents, TheResourceManagerIsMadeOnlyOutsideEditorResourceMode) {
    Launch("", "");
    StepFrames();
    // The mode is on unless the scene turns it off, so even a whole frame makes no manager here.
    EXPECT_EQ(_G::ResourceManager(), nullptr);
    _G::Shutdown(ShutdownType::None);
    StepFrames();

    Launch(R"("editorResourceMode": false)", "");
    // Loading the scene is not enough: the manager appears in the first frame.
    EXPECT_EQ(_G::ResourceManager(), nullptr);
    StepFrames();
    EXPECT_NE(dynamic_cast<Resource::ResourceManager*>(_G::ResourceManager()), nullptr);
    EXPECT_EQ(_G::DownloadManager()->TotalAgentCount(), 4);
    EXPECT_NE(_G::SceneManager(), nullptr);
    EXPECT_NE(_G::GetComponent("DebuggerComponent"), nullptr);
}

constexpr auto CaseName = [](const auto& test) { return test.param.name; };

/// Capacity, priority, expiry and automatic release of a pool.
using PoolShape = std::tuple<int, int, float, float>;

struct ResourceFieldsCase {
    friend void PrintTo(const ResourceFieldsCase& self, std::ostream* os) { *os << self.name; }

    std::string name;
    std::string fields;
    PoolShape assets;
    PoolShape archives;
};

class ResourceFields : public ModuleComponents,
                       public ::testing::WithParamInterface<ResourceFieldsCase> {};

TEST_P(ResourceFields, ShapeThePoolsOfAssetsAndArchives) {
    const auto& [name, fields, assets, archives] = GetParam();
    Launch(R"("editorResourceMode": false)", "", "", fields);
    StepFrames();
    // A pool that does not exist reads as a shape of zeros, which neither case expects, so a
    // missing or renamed pool fails the test.
    std::map<std::string, PoolShape> pools;
    for (const ObjectPool::ObjectPoolBase* pool : _G::ObjectPoolManager()->GetAllObjectPools()) {
        pools[pool->Name()] = {pool->Capacity(), pool->Priority(), pool->ExpireTime(),
                               pool->AutoReleaseInterval()};
    }
    EXPECT_EQ(pools["Asset Pool"], assets);
    EXPECT_EQ(pools["Resource Pool"], archives);
}

// The second case gives every field a number of its own, 2 to 9, so two fields that were swapped
// would show.
INSTANTIATE_TEST_SUITE_P(
    , ResourceFields,
    ::testing::Values(ResourceFieldsCase{"Defaults", "", {1, 0, 3, 3}, {1, 0, 10, 10}},
                      ResourceFieldsCase{
                          "Set",
                          R"("assetCapacity": 2, "assetPoolPriority": 3, "assetExpireTime": 4,
                              "assetAutoReleaseInterval": 5, "resourceCapacity": 6,
                              "resourcePoolPriority": 7, "resourceExpireTime": 8,
                              "resourceAutoReleaseInterval": 9)",
                          {2, 3, 4, 5},
                          {6, 7, 8, 9}}),
    CaseName);

TEST_F(ModuleComponents, TheNetworkAndDownloadFieldsReachTheirModules) {
    // These two components work without an entry or any other module's component in the scene.
    LoadLaunchScene("Launch", R"({"objects": [{"name": "Modules", "components": [
        {"type": "QL.NetworkComponent", "fields": {"debugMode": true, "endPointType": 2,
            "sendBufferSize": 16, "recvBufferSize": 32, "heartbeatInterval": 5,
            "longResponseLimit": 0.25, "notifySendTimeoutLimit": 1.5}},
        {"type": "QL.DownloadComponent",
            "fields": {"maxDownloadAgent": 2, "downloadTimeout": 7.5}}]}]})");
    StepFrames();
    const auto* network = _G::GetComponent<NetworkComponent>();
    ASSERT_NE(network, nullptr);
    // The parameters come with the receive size before the send size, the other way round from the
    // scene's fields; 32 and 16 differ so that a mix-up shows.
    const auto [receive, send, heartbeat, debug, longResponse, notifySend] = network->Parameters();
    EXPECT_EQ(std::tuple(receive, send, heartbeat, debug, longResponse, notifySend),
              std::tuple(32, 16, 5.0F, true, 0.25F, 1.5F));
    EXPECT_EQ(_G::DownloadManager()->TotalAgentCount(), 2);
    EXPECT_EQ(_G::DownloadManager()->Timeout(), 7.5F);
}

TEST_F(ModuleComponents, AFileSystemHelperComesOnlyFromAKnownName) {
    Launch("", "");
    EXPECT_NE(SceneObject::Find("Entry/Modules/FileSystem Helper"), nullptr);
    _G::Shutdown(ShutdownType::None);
    StepFrames();

    // An unknown helper name costs only the helper's object; the module is still there.
    Launch("", "", R"(, "fields": {"fileSystemHelperName": "No.Such.Helper"})");
    EXPECT_EQ(SceneObject::Find("Entry/Modules/FileSystem Helper"), nullptr);
    EXPECT_NE(_G::FileSystemManager(), nullptr);
}

TEST(ReferencePoolComponent, SetsTheStrictCheckAsTheSceneSays) {
    Application::GetEnvironment().isDevelopmentBuild = true;
    // In a development build, 0 and 1 turn the check on, and 2 and 3 turn it off.
    const std::pair<int, bool> cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const auto& [kind, enabled] : cases) {
        SCOPED_TRACE(kind);
        // Starts from the opposite of what is expected, so the component has to have set the value
        // for the case to pass.
        ReferencePool::SetEnableStrictCheck(!enabled);
        // The doubled braces are the format's way to write one brace; only the {0} is replaced, by
        // the number of the case.
        LoadSceneAdditively(Format("Pool {0}", kind),
                            ParseJson(Format(R"({{"objects": [{{"components": [{{
                                "type": "QL.ReferencePoolComponent",
                                "fields": {{"m_EnableStrictCheck": {0}}}}}]}}]}})",
                                             kind)));
        StepFrames();
        EXPECT_EQ(ReferencePool::EnableStrictCheck(), enabled);
    }
}

}  // namespace
}  // namespace QL::Testing
