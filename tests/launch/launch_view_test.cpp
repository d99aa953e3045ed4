/*
 * Tests the launch view on its own, with the launch stages switched off and the test firing the
 * events that they would send. View opens the scene and the resources, asks for the content and
 * reads the texts and the bar; the cases then check when content, texts, panels and errors appear.
 * The order matters: resources are opened before the content is requested, and the launch texts
 * must be installed before a text is expected. BrokenView runs the same view on damaged content or
 * step settings. The last two tests load small scenes from JSON to try the patch view and the text
 * localization component.
 */
#include "launch/launch_view.h"

#include <nlohmann/json.hpp>

#include "core/localization/localization_manager.h"
#include "launch/launch_context.h"
#include "launch/patch_view.h"
#include "launch_fixture.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/json.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/search.h"
#include "platform/ui/widgets.h"
#include "resource/resource_manager.h"
#include "shell/global_accessor.h"

namespace QL::Testing {
namespace {

using namespace LaunchView;
using Platform::SceneObject;
using ::testing::HasSubstr;

constexpr std::string_view ContentPath = "LaunchView/Canvas/LaunchContent(Clone)";

std::string InContent(std::string_view path) {
    return std::string(ContentPath) + "/" + std::string(path);
}

template <class Record, class... Arguments>
void Fire(Arguments&&... arguments) {
    _G::Event()->Fire({}, Record::Create(std::forward<Arguments>(arguments)...));
}

/// The launch screen alone: no stage runs, and the test stands in for them.
class View : public Launching {
protected:
    // Turns the stages off whatever the scene says, so a test may pass its own settings without
    // thinking of this one. The resources are opened here because no stage does it.
    void Open(Scene scene = {}) {
        scene.withStages = false;
        Launch(scene);
        StepFrames();
        OpenResources();
    }

    /// Asks for the content, and answers how often the answer has come once it has.
    int RequestContent() {
        Fire<Evt_LoadLaunchViewContent>([this] { ++answers; });
        // Read after the firing, so this counts on the answer coming in a later frame. The count
        // is returned because requests fired earlier may be answered in the same wait.
        const int before = answers;
        RunUntil([&] { return answers > before; });
        return answers;
    }

    // Supplies the texts used before the hot fix, in the language "cn". A test that leaves it out
    // sees empty launch texts.
    static void InstallLaunchTexts() {
        auto texts = std::make_shared<Localization::LanguageJsonVisitor>();
        texts->initLanguageData("cn");
        _G::L10N()->SetPreHotFixVisitor(texts);
    }

    static QL::LaunchView::LaunchView* TheView() {
        SceneObject* view = SceneObject::Find("LaunchView");
        // Null once the view is destroyed.
        return view ? view->GetComponent<QL::LaunchView::LaunchView>() : nullptr;
    }

    // How far the bar is filled, from 0 to 1. The content must be there already, as neither lookup
    // is checked.
    static float Bar() {
        return SceneObject::Find(InContent("progressBar"))
            ->GetComponent<Platform::UI::Scrollbar>()
            ->Size();
    }

    int answers = 0;
};

TEST_F(View, ItsContentGoesUnderTheCanvasOnceAndEveryRequestIsAnswered) {
    Open();
    const auto* background =
        SceneObject::Find("LaunchView/Canvas/Background")->GetComponent<Platform::UI::Rectangle>();
    EXPECT_EQ(background->Size(), Platform::Vector2(1080, 2560)) << "it covers the canvas";

    // Fired without waiting, so that two requests are pending during one load. RequestContent adds
    // the second and must find both answered: 2, with a single content object under the canvas.
    Fire<Evt_LoadLaunchViewContent>([this] { ++answers; });
    EXPECT_EQ(RequestContent(), 2);
    EXPECT_EQ(SceneObject::Find("LaunchView/Canvas")->ChildCount(), 2);
    EXPECT_TRUE(TheView()->IsContentReady());
    EXPECT_EQ(TextAt(InContent("txtInfo")), "") << "the launch texts are not there yet";
    EXPECT_EQ(TextAt(InContent("progressBar/progressText")), "");

    // Asked again when the content is already there: the answer still comes, but nothing is loaded
    // a second time.
    Fire<Evt_LoadLaunchViewContent>([this] { ++answers; });
    StepFrames();
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(SceneObject::Find("LaunchView/Canvas")->ChildCount(), 2);
}

TEST_F(View, BeforeItsContentStepsAndProgressAreDroppedButPermissionPanelsAreShown) {
    Open();
    InstallLaunchTexts();
    // The step and the progress come too early and are not kept for later. Once the content is
    // there it shows the text of InitRes, not that of Login, and the bar is at 0 instead of the
    // half that 1 of 2 would give.
    Fire<Evt_OnLaunchStep>(LaunchStep::Login, false);
    Fire<Evt_OnLoadingProgress>(std::string("Speed"), 1.0F, 2.0F);
    Fire<Evt_OnShowAndroidPermission>();
    Fire<Evt_OnShowGotoSettings>();
    const std::string explain = "LaunchView/Canvas/AndroidPermissionInfo/bg/btn_confirm";
    const std::string settings = "LaunchView/Canvas/GotoSettingsInfo/bg/btn_confirm";
    // Both panels have to come up while the content is still missing, as the check that follows
    // confirms.
    RunUntil([&] { return SceneObject::Find(explain) && SceneObject::Find(settings); });
    EXPECT_FALSE(TheView()->IsContentReady());

    RequestContent();
    EXPECT_EQ(TextAt(InContent("txtInfo")), "初始化资源中");
    EXPECT_EQ(TextAt(InContent("progressBar/progressText")), "");
    EXPECT_EQ(Bar(), 0);

    StepFrames();
    // The permission has to be there before either button is pressed, because both then report it
    // as granted.
    phone.permissions = {"android.permission.WRITE_EXTERNAL_STORAGE"};
    std::ignore = TakeLaunchEvents();
    Press(explain);
    Press(settings);
    StepFrames();
    EXPECT_THAT(TakeLaunchEvents(), ElementsAre("permission granted", "permission granted"));
}

TEST_F(View, TheFirstTextOfAStepWinsAndAStepWithoutOneKeepsTheText) {
    // Step 2 is listed twice, first with LoadDll and then with Login, and only the first counts.
    // Auth is not listed at all, so that step leaves the text of the one before it.
    Open({.configStepMsgs = R"([{"step": 0, "desc": "InitRes"}, {"step": 2, "desc": "LoadDll"},
                                {"step": 2, "desc": "Login"}])"});
    InstallLaunchTexts();
    RequestContent();
    Fire<Evt_OnLaunchStep>(LaunchStep::LoadDll, false);
    StepFrames();
    EXPECT_EQ(TextAt(InContent("txtInfo")), "加载DLL中");
    Fire<Evt_OnLaunchStep>(LaunchStep::Auth, false);
    StepFrames();
    EXPECT_EQ(TextAt(InContent("txtInfo")), "加载DLL中");
}

TEST_F(View, LoadShowsBothNumbersAndFillsTheBarUpToItsEnd) {
    Open();
    InstallLaunchTexts();
    RequestContent();
    // Loaded, total, the text and the bar. 1 of 4 fills 0.25, 3 of 2 stops at 1, and a total of 0
    // gives an empty bar instead of a division by zero, even with 0.5 loaded.
    const std::tuple<float, float, std::string, float> cases[] = {
        {0, 0, "0/0", 0}, {3, 2, "3/2", 1}, {1, 4, "1/4", 0.25F}, {0.5F, 0, "0.5/0", 0}};
    for (const auto& [loaded, total, text, bar] : cases) {
        SCOPED_TRACE(text);
        TheView()->Load("Login", loaded, total);
        EXPECT_EQ(TextAt(InContent("txtInfo")), "游戏登录中");
        EXPECT_EQ(TextAt(InContent("progressBar/progressText")), text);
        EXPECT_EQ(Bar(), bar);
    }
    // A key without a text is shown as it is, and leaving out the numbers clears the progress text
    // and the bar.
    TheView()->Load("No such text");
    EXPECT_EQ(TextAt(InContent("txtInfo")), "No such text");
    EXPECT_EQ(TextAt(InContent("progressBar/progressText")), "");
    EXPECT_EQ(Bar(), 0);
}

TEST_F(View, DoneHidesTheViewAndDestroysItWhenAsked) {
    Open();
    InstallLaunchTexts();
    RequestContent();
    // Kept as a reference to look at the view while it is hidden; it must not be used after the
    // destroying step further down.
    SceneObject& view = *SceneObject::Find("LaunchView");
    Fire<Evt_OnLaunchStep>(LaunchStep::Done, false);
    StepFrames();
    EXPECT_FALSE(view.ActiveSelf());
    // A hidden view still listens: the next step shows it again with its text.
    Fire<Evt_OnLaunchStep>(LaunchStep::Login, false);
    StepFrames();
    EXPECT_TRUE(view.ActiveSelf());
    EXPECT_EQ(TextAt(InContent("txtInfo")), "游戏登录中");

    const int handlers = _G::Event()->Count(Evt_OnLaunchStep::s_EventId);
    // The flag asks for destruction instead of hiding. The Login fired right behind it must not
    // bring the view back, and the view's handler must be gone, hence one fewer.
    Fire<Evt_OnLaunchStep>(LaunchStep::Done, true);
    Fire<Evt_OnLaunchStep>(LaunchStep::Login, false);
    StepFrames();
    EXPECT_EQ(SceneObject::Find("LaunchView"), nullptr);
    EXPECT_EQ(_G::Event()->Count(Evt_OnLaunchStep::s_EventId), handlers - 1);
}

TEST_F(View, OneDestroyedBeforeItsContentArrivedStillAnswers) {
    Open();
    Fire<Evt_LoadLaunchViewContent>([this] { ++answers; });
    StepFrames();
    // Destroyed while its content is still on the way. Whoever asked waits for the answer, so it
    // must come all the same, and the content that arrives too late must not be left in the scene.
    SceneObject::Find("LaunchView")->Destroy();
    RunUntil([&] { return answers == 1; });
    StepFrames();
    // Searched by name alone, since the parent it would have had no longer exists.
    EXPECT_EQ(Platform::FindObjectNamed("LaunchContent(Clone)"), nullptr);
}

TEST_F(View, TheRepairButtonClearsTheLocalFilesAndRestarts) {
    directory.Write("data/Sandbox/ResManifest.dat", *directory.Read("package/ResManifest.dat"));
    phone.hostResults["restart"] = {};
    Open();
    RequestContent();
    StepFrames();
    Press(InContent("btn_repair"));
    const std::string repair = "LaunchView/Canvas/RepairPanel/Btn2";
    RunUntil([&] { return SceneObject::Find(repair) != nullptr; });
    StepFrames();
    // Opening the panel must not delete anything yet. The check is fatal because the one after the
    // press would mean nothing if the file were already gone.
    ASSERT_TRUE(directory.Read("data/Sandbox/ResManifest.dat"));
    // Drops earlier calls, so that a restart found below can only come from the press.
    std::ignore = phone.TakeCalls();
    Press(repair);
    EXPECT_FALSE(directory.Read("data/Sandbox/ResManifest.dat"));
    EXPECT_THAT(phone.TakeCalls(), ::testing::Contains(HasSubstr("restart")));
}

struct BrokenCase {
    friend void PrintTo(const BrokenCase& self, std::ostream* os) { *os << self.name; }

    std::string name;
    std::optional<std::string> launchContent;
    std::string configStepMsgs = Launching::DefaultSteps;
    std::string error;
    // Whether the view can still show a text after the error. It cannot when the text object
    // itself is missing.
    bool showsText = false;
};

class BrokenView : public View, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenView, IsLoggedAndTheLaunchGoesOnWithWhatThereIs) {
    const auto& [name, launchContent, configStepMsgs, error, showsText] = GetParam();
    Content content = Signed();
    content.launchContent = launchContent;
    // Has to come before Open, which opens the resources from what is installed.
    Install(content);
    Open({.configStepMsgs = configStepMsgs});
    InstallLaunchTexts();
    RequestContent();
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr(error)));
    // Uses a key directly and not a step, so it works even where the step settings are incomplete.
    TheView()->Load("Login", 1, 2);
    EXPECT_EQ(TextAt(InContent("txtInfo")), showsText ? "游戏登录中" : "(none)");
}

std::string ContentWithout(const std::string& part) {
    Platform::Json content = Platform::ParseJson(AsText(
        Platform::ReadFile(QL_SAMPLE_PATH "/content/Prefab/Panel/LaunchContent.prefab").value()));
    auto& children = content["objects"][0]["children"];
    // The part has to be a direct child of the prefab's first object: erase needs an element that
    // exists, and a name that is not found would hand it the end.
    children.erase(std::ranges::find_if(
        children, [&](const Platform::Json& child) { return child["name"] == part; }));
    return content.dump();
}

INSTANTIATE_TEST_SUITE_P(
    , BrokenView,
    ::testing::Values(
        BrokenCase{.name = "Missing", .launchContent = "", .error = "LaunchContent.prefab"},
        BrokenCase{.name = "NoStepText",
                   .launchContent = ContentWithout("txtInfo"),
                   .error = "'Prefab/Panel/LaunchContent.prefab' has no 'txtInfo' with a Text."},
        BrokenCase{.name = "NoInitRes",
                   .configStepMsgs = R"([{"step": 4, "desc": "Login"}])",
                   .error = "The launch view has no text for the step InitRes.",
                   .showsText = true}),
    CaseName);

TEST_F(View, APatchViewFollowsThePatch) {
    Content update = Signed();
    update.number = 2;
    update.tableSize = 1'500'000;
    Publish(update);
    Open();
    InstallLaunchTexts();
    // Taken before the patch view exists, so that the count after its destruction must be the same
    // again.
    const int handlers = _G::Event()->Count(Resource::Evt_PatchStateChanged::s_EventId);
    Platform::LoadSceneAdditively(
        "Patch", Platform::ParseJson(R"({"objects": [{"name": "Info", "components": [
            {"type": "QL.Platform.UI.Text"},
            {"type": "QL.LaunchView.PatchView", "fields": {"patchInfo": "Info"}}]}]})"));
    StepFrames();
    Trace shown;
    Launch::SystemResourceManager()->StartPatch(cdn.Url());
    // Notes a text only when it differs from the last one, so the frames in which nothing changes
    // do not count. It ends at the first download text.
    RunUntil([&] {
        const std::string text = TextAt("Info");
        if (shown.empty() || shown.back() != text) {
            shown.push_back(text);
        }
        return text.starts_with("下载中");
    });
    EXPECT_THAT(shown, ElementsAre("", "更新大小: 1.5MB", "下载中... 1.5/1.5, 下载速度: 0.0MB"));

    SceneObject::Find("Info")->Destroy();
    StepFrames();
    EXPECT_EQ(_G::Event()->Count(Resource::Evt_PatchStateChanged::s_EventId), handlers);
}

TEST_F(View, ATextLocalizationComponentShowsTheTextOfItsKey) {
    Open();
    InstallLaunchTexts();
    Platform::LoadSceneAdditively("Texts", Platform::ParseJson(R"({"objects": [
        {"name": "Known", "components": [{"type": "QL.Platform.UI.Text"},
            {"type": "QL.LaunchView.TextLocalizationComponent", "fields": {"KeyWord": "Confirm"}}]},
        {"name": "Unknown", "components": [{"type": "QL.Platform.UI.Text"},
            {"type": "QL.LaunchView.TextLocalizationComponent", "fields": {"KeyWord": "Nope"}}]},
        {"name": "Bare", "components": [
            {"type": "QL.LaunchView.TextLocalizationComponent", "fields": {"KeyWord": "Quit"}}]}]})"));
    // Known shows the text of its key and Unknown falls back to the key itself. Bare has no Text
    // to write to, and the frame has to pass with it in the scene.
    StepFrames();
    EXPECT_EQ(TextAt("Known"), "确 定");
    EXPECT_EQ(TextAt("Unknown"), "Nope");
}

}  // namespace
}  // namespace QL::Testing
