/*
 * Drives the whole launch through its stages on a prepared scene and checks what it leaves behind:
 * the stages entered, the launch events, the tracked points, and the requests to the service and
 * the CDN. A test prepares the phone, the directory or the published content, calls Launch, and
 * steps frames with Follow, FollowTo or StepFrames until a stage or a panel is reached. The Take
 * functions empty the record they return, so a test calls them once to drop what came before and
 * again to see only what its own step caused. The lists stages and loader->calls keep growing
 * across a test unless they are cleared. Parameterised fixtures cover the patch, the init pack and
 * the agreements.
 */
#include "base/variables.h"
#include "launch/consent_stages.h"
#include "launch_fixture.h"
#include "platform/scene/application.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/search.h"
#include "platform/services/preference_store.h"
#include "platform/services/service.h"
#include "resource/res.h"
#include "resource/resource_events.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"

namespace QL::Testing {
namespace {

using Platform::SceneObject;
using ::testing::Contains;
using ::testing::Not;
using ::testing::StartsWith;

using Platform::Application::IsQuitRequested;

constexpr std::string_view ContentPath = "LaunchView/Canvas/LaunchContent(Clone)";

// Builds the event record from the arguments and sends it with an empty sender. The tests step
// frames between firing and looking at the effect, and a new test should do the same.
template <class Record, class... Arguments>
void Fire(Arguments&&... arguments) {
    _G::Event()->Fire({}, Record::Create(std::forward<Arguments>(arguments)...));
}

TEST_F(Launching, WithSkipUpdateTheChainGoesFromTheSplashToTheGamesFirstStage) {
    Launch();
    FollowTo("GameMode_Preload");
    // The list is compared whole, so it also proves that GameMode_Patch was not entered.
    EXPECT_THAT(stages, ElementsAre("GameMode_InitRes", "GameMode_GetWebInfo",
                                    "GameMode_LoadAssemblies", "GameMode_Preload"));
    EXPECT_THAT(TakeLaunchEvents(), ElementsAre("load content", "step GetWebInfo", "step LoadDll"));
    EXPECT_THAT(TakeTracked(),
                ElementsAre("analstart", "analyzesucc", "startLoadAssemble", "startLoadAssemble"));
    EXPECT_THAT(loader->calls, ElementsAre("metadata aot", "load game"));
    EXPECT_THAT(TakeServiceRequests(), ElementsAre("/version"));
    // With the update skipped, the CDN must not be asked even for the manifest.
    EXPECT_THAT(TakeCdnRequests(), IsEmpty());
    EXPECT_NE(SceneObject::Find("LaunchView/Canvas/LaunchContent(Clone)"), nullptr);
    EXPECT_EQ(TextAt("LaunchView/Canvas/LaunchContent(Clone)/txtInfo"), "加载DLL中");
    EXPECT_FALSE(VarBoolean::ValueOf(Machine().GetData<VarBoolean>("NeedDownloadInitPack")));
}

struct PatchCase {
    // GoogleTest finds this friend through the argument's type and prints the name when a case
    // fails, instead of the raw bytes of the struct.
    friend void PrintTo(const PatchCase& self, std::ostream* os) { *os << self.name; }

    std::string name;
    // The number of the published content. With 2 the patch fetches the manifest and then the
    // table; with 1 it stops after the manifest.
    int number = 0;
    Trace downloads;
    // Only the progress lines. The test puts them between the steps HotUpdate and LoadDll, which
    // both cases share.
    Trace progress;
};

class Patching : public Launching, public ::testing::WithParamInterface<PatchCase> {};

TEST_P(Patching, WithoutSkipUpdateTheLaunchPatchesFromTheCdnOfTheWebInformation) {
    const auto& [name, number, downloads, progress] = GetParam();
    Content update = Signed();
    update.number = number;
    update.tableSize = number == 1 ? 0 : 1'500'000;
    // The content has to be on the CDN before the launch starts, since the patch stage asks for
    // the manifest on its own as the frames run.
    Publish(update);
    Launch({.skipUpdate = false});
    FollowTo("GameMode_Preload");
    EXPECT_THAT(stages, ElementsAre("GameMode_InitRes", "GameMode_GetWebInfo", "GameMode_Patch",
                                    "GameMode_LoadAssemblies", "GameMode_Preload"));
    // The address reaches the patch stage through the machine's data, where it must equal the one
    // the test's CDN answers on.
    EXPECT_EQ(Machine().GetData<VarString>("CdnUri")->Value(), cdn.Url());
    EXPECT_EQ(TakeCdnRequests(), downloads);
    Trace expected = {"load content", "step GetWebInfo", "step HotUpdate"};
    expected.insert(expected.end(), progress.begin(), progress.end());
    expected.emplace_back("step LoadDll");
    EXPECT_EQ(TakeLaunchEvents(), expected);
    EXPECT_THAT(TakeTracked(), ElementsAre("analstart", "analyzesucc", "resourcestart", "Loading",
                                           "startLoadAssemble", "startLoadAssemble"));
}

// The empty first argument leaves the suite without an instantiation prefix, and CaseName supplies
// the last part of the test names. The table of 1,500,000 bytes is 1464 whole units of 1024 bytes.
// The progress text divides that by 1024 again and shows 1.4MB, while the two numbers after it
// divide by 1000 and give 1.464.
INSTANTIATE_TEST_SUITE_P(
    , Patching,
    ::testing::Values(
        PatchCase{.name = "Completed",
                  .number = 2,
                  .downloads = {"ResManifest.dat", "Data_table_bytes.res"},
                  .progress = {"progress 更新大小: 1.5MB 0 1",
                               "progress 下载中... 1.4MB/1.4MB, 下载速度: 0.0KB/s 1.464 1.464"}},
        PatchCase{.name = "Skipped", .number = 1, .downloads = {"ResManifest.dat"}}),
    CaseName);

TEST_F(Launching, ThePatchStageTellsTheDownloadInMegabytesAndItsSpeedInTheUnitThatFits) {
    using namespace Resource;
    // Set before Launch, because the address comes with the start-up answer. The stage then stays
    // where it is, and the test can fire the resource events by hand with no real patch running
    // beside them.
    cdnAddress = "";
    Launch({.skipUpdate = false});
    FollowTo("GameMode_Patch");
    StepFrames(3);
    EXPECT_EQ(CurrentStage(), "GameMode_Patch") << "without an address no patch starts";
    EXPECT_THAT(TakeErrors(), ElementsAre("There is no content delivery address: the start-up "
                                          "answer gave no 'cdns'."));
    // Drops what the way to this stage recorded, so that the lists below hold only the effects of
    // the events fired by hand.
    std::ignore = TakeLaunchEvents();
    std::ignore = TakeTracked();

    // The total comes before the loaded amount, both in units of 1024 bytes, and the speed comes
    // last. 512 of 2048 reads as 0.5MB/2.0MB after division by 1024, and as 0.512 and 2.048 for
    // the bar after division by 1000.
    Fire<Evt_DownloadFilesProgress>(4, 1, std::int64_t{2048}, std::int64_t{512}, 300.0F);
    // The same amounts with a faster download: 300 stays in KB/s, while 2048 is divided by 1024
    // and becomes 2.0MB/s.
    Fire<Evt_DownloadFilesProgress>(4, 1, std::int64_t{2048}, std::int64_t{512}, 2048.0F);
    Fire<Evt_PatchStateChanged>(PatchState::VersionListDownloaded);
    // A failure is tracked but does not move the launch on; of the two state changes fired here,
    // only this one leaves a tracked point.
    Fire<Evt_PatchStateChanged>(PatchState::Failed);
    StepFrames(3);
    EXPECT_THAT(TakeLaunchEvents(),
                ElementsAre("progress 下载中... 0.5MB/2.0MB, 下载速度: 300.0KB/s 0.512 2.048",
                            "progress 下载中... 0.5MB/2.0MB, 下载速度: 2.0MB/s 0.512 2.048"));
    EXPECT_EQ(TextAt(std::string(ContentPath) + "/progressBar/progressText"), "0.512/2.048");
    EXPECT_THAT(TakeTracked(), ElementsAre("resourcefailed"));
    EXPECT_EQ(CurrentStage(), "GameMode_Patch");

    // A skipped patch ends the stage just as a completed one does, even after the failure above:
    // the loading is tracked and the assemblies follow.
    Fire<Evt_PatchStateChanged>(PatchState::PatchSkipped);
    FollowTo("GameMode_Preload");
    EXPECT_THAT(TakeTracked(), ElementsAre("Loading", "startLoadAssemble", "startLoadAssemble"));
}

struct InitPackCase {
    friend void PrintTo(const InitPackCase& self, std::ostream* os) { *os << self.name; }

    std::string name;
    bool hasInitPack = false;
    bool hasSandbox = false;
    // True for just one of the four combinations: an init pack exists and the sandbox holds no
    // valid manifest.
    bool needsDownload = false;
};

class InitPack : public Launching, public ::testing::WithParamInterface<InitPackCase> {};

TEST_P(InitPack, IsToBeDownloadedOnlyWhenThereIsOneAndTheSandboxIsNotValid) {
    const auto& [name, hasInitPack, hasSandbox, needsDownload] = GetParam();
    // A copy of the package's manifest is enough to make the sandbox valid. It must be written
    // before Launch, as the decision is made while the stages run, and the package must already
    // hold a manifest, because the result of Read is dereferenced unchecked.
    if (hasSandbox) {
        directory.Write("data/Sandbox/ResManifest.dat", *directory.Read("package/ResManifest.dat"));
    }
    Launch({.hasInitPack = hasInitPack});
    FollowTo("GameMode_Preload");
    EXPECT_EQ(Machine().GetData<VarBoolean>("NeedDownloadInitPack")->Value(), needsDownload);
}

INSTANTIATE_TEST_SUITE_P(, InitPack,
                         ::testing::Values(InitPackCase{"None", false, false, false},
                                           InitPackCase{"NoSandbox", true, false, true},
                                           InitPackCase{"ValidSandbox", true, true, false},
                                           InitPackCase{"SandboxOnly", false, true, false}),
                         CaseName);

TEST_F(Launching, EditorResourceModeIsRefusedAndTheLaunchWaits) {
    Launch({.editorResourceMode = true});
    // Several frames, so that a stage change that comes late would still be noticed.
    StepFrames(3);
    EXPECT_THAT(TakeErrors(), ElementsAre(::testing::EndsWith("ResourceManager is not created.")));
    EXPECT_EQ(CurrentStage(), "GameMode_InitRes");
    // The refusal comes before the content is asked for: there is no "load content" event, and the
    // scene has no content object.
    EXPECT_THAT(TakeLaunchEvents(), IsEmpty());
    EXPECT_EQ(SceneObject::Find(ContentPath), nullptr);
}

// The panels share an archive, which the one that is held keeps open: only the unloading of
// unused assets takes the other.
TEST_F(Launching, LowMemoryUnloadsTheAssetsThatNothingHolds) {
    Launch({.withStages = false});
    StepFrames();
    OpenResources();
    const Res::AssetHandle held = Await(Res::LoadAsset("Prefab/Panel/AlertPanel.prefab", 0));
    // Lives outside the block below because it has to outlast the handle. Once the handle is gone,
    // the token is the only way left to see whether the asset has been destroyed.
    std::stop_token unusedEnd;
    {
        const Res::AssetHandle unused =
            Await(Res::LoadAsset("Prefab/Panel/LaunchContent.prefab", 0));
        unusedEnd = unused->DestroyToken();
        // Gives the asset back inside the block, so that afterwards neither the resource system's
        // user nor this handle holds it.
        Res::UnloadAsset(unused);
    }
    StepFrames(2);
    // Giving an asset back does not destroy it by itself; it stays loaded until the low memory
    // notice two lines below.
    EXPECT_FALSE(unusedEnd.stop_requested());
    Platform::FrameLoop::NotifyLowMemory();
    StepFrames(2);
    EXPECT_TRUE(unusedEnd.stop_requested());
    // The held asset must survive the same sweep. It is given back only after this check.
    EXPECT_TRUE(held);
    Res::UnloadAsset(held);
}

TEST_F(Launching, ARestartRunsTheLaunchAgainWithoutDoublingAHandlerOrARequest) {
    Launch();
    FollowTo("GameMode_Preload");
    // Counts the handlers of the events that the view, the stages and the resource system
    // exchange. The order of the ids is fixed, so two results can be compared position by
    // position.
    const auto handlerCounts = [] {
        std::vector<int> counts;
        for (const int id :
             {LaunchView::Evt_LoadLaunchViewContent::s_EventId,
              LaunchView::Evt_OnLaunchStep::s_EventId, LaunchView::Evt_OnLoadingProgress::s_EventId,
              LaunchView::Evt_OnShowAndroidPermission::s_EventId,
              LaunchView::Evt_OnGetPermission::s_EventId,
              Resource::Evt_VersionListInitialized::s_EventId,
              Resource::Evt_PatchStateChanged::s_EventId}) {
            counts.push_back(_G::Event()->Count(id));
        }
        return counts;
    };
    const std::vector<int> counts = handlerCounts();
    std::ignore = TakeLaunchEvents();
    std::ignore = TakeTracked();
    std::ignore = TakeServiceRequests();
    // Unlike the Take lists, this one is not emptied by reading, and the stages of the first run
    // would stand in front of those of the second.
    stages.clear();

    _G::Shutdown(ShutdownType::Restart);
    StepFrames(2);
    FollowTo("GameMode_Preload");
    EXPECT_THAT(stages, ElementsAre("GameMode_InitRes", "GameMode_GetWebInfo",
                                    "GameMode_LoadAssemblies", "GameMode_Preload"));
    EXPECT_THAT(TakeLaunchEvents(), ElementsAre("load content", "step GetWebInfo", "step LoadDll"));
    EXPECT_THAT(TakeTracked(),
                ElementsAre("analstart", "analyzesucc", "startLoadAssemble", "startLoadAssemble"));
    EXPECT_THAT(TakeServiceRequests(), ElementsAre("/version"));
    // A handler that was not removed at the shutdown would be counted twice here, and its event
    // would also be handled twice.
    EXPECT_EQ(handlerCounts(), counts);
    // The background and the launch content: a second copy of the content would make it three.
    EXPECT_EQ(SceneObject::Find("LaunchView/Canvas")->ChildCount(), 2);
}

TEST_F(Launching, EnteringTheLastTwoStagesAgainAsksAndLoadsNothingAgain) {
    Launch();
    FollowTo("GameMode_Preload");
    std::ignore = TakeLaunchEvents();
    std::ignore = TakeTracked();
    std::ignore = TakeServiceRequests();

    // Sends the Preload stage back to an earlier one by name, which enters GetWebInfo and
    // LoadAssemblies a second time within the same run.
    Game::GameMode_Preload::s_Next = "QL.GameModes.GameMode_GetWebInfo";
    FollowTo("GameMode_LoadAssemblies");
    // Gives the stage time to load again or move on; it must do neither.
    StepFrames(5);
    EXPECT_EQ(CurrentStage(), "GameMode_LoadAssemblies");
    EXPECT_THAT(TakeLaunchEvents(), ElementsAre("step GetWebInfo", "step LoadDll"));
    // One "startLoadAssemble" instead of the two of a first pass, since the loading itself is not
    // repeated.
    EXPECT_THAT(TakeTracked(), ElementsAre("analstart", "analyzesucc", "startLoadAssemble"));
    EXPECT_THAT(TakeServiceRequests(), IsEmpty());
    // Never cleared in this test, so the single pair of calls covers both passes.
    EXPECT_THAT(loader->calls, ElementsAre("metadata aot", "load game"));
}

TEST_F(Launching, WithThePermissionThereThePermissionStagePassesOnAtOnceAndShowsNothing) {
    Launch();
    FollowTo("GameMode_Preload");
    std::ignore = TakeLaunchEvents();
    std::ignore = phone.TakeCalls();
    // Taken before the permission stage is entered; the count must be the same at the end, or the
    // stage has left its handler behind.
    const int listeners = _G::Event()->Count(LaunchView::Evt_OnGetPermission::s_EventId);
    // Granted before the stage is entered. That is why a single frame is enough to be past it and
    // in GameMode_GetWebInfo.
    phone.permissions = {"android.permission.WRITE_EXTERNAL_STORAGE"};
    Game::GameMode_Preload::s_Next = "QL.GameModes.GameMode_AndroidPermission";
    StepFrames();
    EXPECT_EQ(CurrentStage(), "GameMode_GetWebInfo");
    FollowTo("GameMode_LoadAssemblies");
    StepFrames(3);
    EXPECT_THAT(TakeLaunchEvents(), ElementsAre("step GetWebInfo", "step LoadDll"));
    EXPECT_EQ(SceneObject::Find("LaunchView/Canvas/AndroidPermissionInfo"), nullptr);
    EXPECT_THAT(phone.TakeCalls(), Not(Contains(StartsWith("ask"))));
    EXPECT_EQ(_G::Event()->Count(LaunchView::Evt_OnGetPermission::s_EventId), listeners);
}

TEST_F(Launching, AMaintenanceNoticeKeepsTheLaunchAndAnyButtonQuits) {
    Launch();
    // Set after Launch but before the frames that lead to the request, so the first answer already
    // carries the notice.
    service->SetMaintenance("http://notice.example/today");
    Follow([] { return SceneObject::Find("AlertPanel") != nullptr; });
    EXPECT_EQ(TextAt("AlertPanel/TxtTitle"), "停服公告");
    EXPECT_EQ(TextAt("AlertPanel/Btn0/Text"), "退 出");
    EXPECT_THAT(phone.TakeCalls(), ::testing::Contains("web page http://notice.example/today"));
    // The notice alone must neither move the launch on nor quit; only the button does.
    StepFrames(3);
    EXPECT_EQ(CurrentStage(), "GameMode_GetWebInfo");
    EXPECT_FALSE(IsQuitRequested());
    Press("AlertPanel/Btn0");
    EXPECT_TRUE(IsQuitRequested());
}

struct AgreementCase {
    friend void PrintTo(const AgreementCase& self, std::ostream* os) { *os << self.name; }

    std::string name;
    // The buttons to press, one for each panel in turn: Btn1 refuses and Btn2 confirms.
    Trace buttons;
    Trace tracked;
    bool quits = false;
};

class Agreement : public Launching, public ::testing::WithParamInterface<AgreementCase> {};

TEST_P(Agreement, BothConfirmedLeadToThePermissionAndARefusalQuits) {
    const auto& [name, buttons, tracked, quits] = GetParam();
    Launch();
    FollowTo("GameMode_Preload");
    std::ignore = TakeTracked();
    std::ignore = TakeLaunchEvents();
    // Opens the first agreement directly, since the launch up to Preload does not pass through
    // this stage.
    _G::Procedure()->GetProcedure<GameModes::GameMode_Privacy>()->ShowPricacy();
    Trace titles;
    for (const std::string& button : buttons) {
        // TextAt answers "(none)" while there is no such text, so this waits until a panel is up.
        Follow([] { return TextAt("AlertPanel/TxtTitle") != "(none)"; });
        titles.push_back(TextAt("AlertPanel/TxtTitle"));
        // Both captions in one comparison: Btn1 reads "退 出" and Btn2 reads "确 定".
        EXPECT_EQ(TextAt("AlertPanel/Btn1/Text") + TextAt("AlertPanel/Btn2/Text"), "退 出确 定");
        Press("AlertPanel/" + button);
        StepFrames();
    }
    const Trace both = {"隐私协议", "用户协议"};
    // As many titles as there were presses: a refusal at the first panel expects only "隐私协议", two
    // presses expect both. A case must not have more than two buttons, or the range would run past
    // the end of the list.
    EXPECT_EQ(titles, Trace(both.begin(), both.begin() + std::ssize(buttons)));
    EXPECT_EQ(TakeTracked(), tracked);
    EXPECT_EQ(IsQuitRequested(), quits);
    // After a refusal there is no permission panel to wait for.
    if (quits) {
        return;
    }
    EXPECT_EQ(Platform::GetService<Platform::IPreferenceStore>().GetString("privacyinited"),
              "true");
    const std::string confirm = "LaunchView/Canvas/AndroidPermissionInfo/bg/btn_confirm";
    Follow([&] { return SceneObject::Find(confirm) != nullptr; });
    StepFrames();
    EXPECT_EQ(CurrentStage(), "GameMode_AndroidPermission");
    // Granted before the press, so that confirming reports "permission granted" and the launch
    // goes on to GetWebInfo.
    phone.permissions = {"android.permission.WRITE_EXTERNAL_STORAGE"};
    Press(confirm);
    FollowTo("GameMode_LoadAssemblies");
    StepFrames();
    EXPECT_THAT(TakeLaunchEvents(), ElementsAre("explain the permission", "permission granted",
                                                "step GetWebInfo", "step LoadDll"));
}

INSTANTIATE_TEST_SUITE_P(
    , Agreement,
    ::testing::Values(AgreementCase{"BothConfirmed", {"Btn2", "Btn2"}, {"agree", "agreeUA"}, false},
                      AgreementCase{"PrivacyRefused", {"Btn1"}, {"disagree"}, true},
                      AgreementCase{
                          "AgreementRefused", {"Btn2", "Btn1"}, {"agree", "disagreeUA"}, true}),
    CaseName);

}  // namespace
}  // namespace QL::Testing
