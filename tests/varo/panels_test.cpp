/*
 * Shows the publishing layer's panels and toasts in a scene without a real phone and checks what
 * the user would see. A test passes a loader for the sample's prefabs to a Varo call, finds the
 * new panel by its scene path, presses its buttons, and compares two records: the trace, which
 * callbacks write, and the phone's calls, which the layer writes. Much of the work happens in
 * frames, so the helpers step the frame loop before they press a button or look for a closed
 * panel. Toasts are read back as text from their stack under the launch canvas. The last test
 * swaps the phone for the desktop services.
 */
#include <nlohmann/json.hpp>

#include "desktop/absent_sdks.h"
#include "desktop/android_host.h"
#include "desktop/device.h"
#include "desktop/web_view.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/transform.h"
#include "publishing_fixture.h"
#include "varo/ui/message_tips.h"

namespace QL::Testing {
namespace {

using Platform::SceneObject;
using ::testing::SizeIs;
namespace UI = Platform::UI;

/// The layer with the sample's prefabs.
class Panels : public PublishingFixture {
protected:
    // The key is a path below the sample's content directory. The file is read and parsed on each
    // call, so a missing file fails here and not in the panel under test.
    static SceneObject& Prefab(const std::string& assetKey) {
        return Platform::LoadPrefab(Platform::ParseJson(SampleFile("content/" + assetKey)));
    }

    // Has the shape of the asset loader that the Varo calls take. It answers before it returns, so
    // a panel exists as soon as the call that shows it is over.
    static void Load(const std::string& assetKey, const std::function<void(SceneObject*)>& done) {
        done(&Prefab(assetKey));
    }

    // For objects that must exist, since the result is dereferenced. A test that expects an object
    // to be missing goes through IsGone, which compares the pointer instead.
    static SceneObject& At(std::string_view path) {
        return *Platform::Handle(SceneObject::Find(path));
    }

    static std::string TextAt(std::string_view path) {
        return At(path).GetComponent<UI::Text>()->Value();
    }

    /// After a frame, in which a new panel binds its buttons.
    static bool Press(std::string_view path) {
        StepFrames();
        return At(path).GetComponent<UI::Button>()->Press();
    }

    // The frame comes first because a closed panel may stay findable until the frame in which it
    // was closed has ended.
    static bool IsGone(std::string_view path) {
        StepFrames();
        return SceneObject::Find(path) == nullptr;
    }

    // Builds the path "LaunchView/Canvas", under which the settings prompt and the toasts are
    // looked up in these tests. The canvas is returned, not its parent.
    static SceneObject& AddLaunchView() {
        SceneObject& canvas = SceneObject::Create("Canvas");
        canvas.AddComponent<UI::Canvas>();
        canvas.SetParent(&SceneObject::Create("LaunchView"));
        return canvas;
    }

    // The callback writes the index of the pressed button to the trace. It captures the fixture,
    // so it must not run after the test has ended.
    void Alert(std::vector<std::string> labels) {
        Varo::ShowAlart("http://page", Load, std::move(labels), "Title",
                        [this](int index) { trace.push_back(std::to_string(index)); });
    }
};

// No label or one label uses Btn0 alone, while two or more use Btn1 and Btn2. The reported index
// is that of the button and not of the label: for {"No", "Yes"}, pressing "No" reports 1. A third
// label is ignored, and without labels Btn0 gets a default text.
TEST_F(Panels, AnAlertShowsItsLabelsAndReportsOneClick) {
    const std::tuple<Trace, Trace, std::string> cases[] = {
        {{}, {"确 定", "-", "-"}, "0"},
        {{"Ok"}, {"Ok", "-", "-"}, "0"},
        {{"No", "Yes"}, {"-", "No", "Yes"}, "1"},
        {{"No", "Yes", "Maybe"}, {"-", "No", "Yes"}, "2"},
    };
    for (const auto& [labels, expected, index] : cases) {
        Alert(labels);
        Trace shown;
        for (const std::string button : {"AlertPanel/Btn0", "AlertPanel/Btn1", "AlertPanel/Btn2"}) {
            // A hidden button is entered as "-", so one list checks both which buttons are visible
            // and what they say.
            shown.push_back(At(button).ActiveSelf() ? TextAt(button + "/Text") : "-");
        }
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(TextAt("AlertPanel/TxtTitle"), "Title");
        EXPECT_TRUE(Press("AlertPanel/Btn" + index));
        // Pressed directly, without the frame that Press would step, so the panel is still there.
        // The second press must find no listener, which leaves one index in the trace.
        EXPECT_FALSE(At("AlertPanel/Btn" + index).GetComponent<UI::Button>()->Press());
        EXPECT_THAT(TakeTrace(), ElementsAre(index));
        EXPECT_TRUE(IsGone("AlertPanel"));
    }
}

// While the panel is modal, its own button can't be pressed either. The switch works through the
// CanvasGroup, and without one SetModal logs a warning and returns.
TEST_F(Panels, AModalAlertLetsThePointerThrough) {
    Alert({"Ok"});
    const AlertPanel& panel = *At("AlertPanel").GetComponent<AlertPanel>();
    panel.SetModal(true);
    EXPECT_FALSE(Press("AlertPanel/Btn0"));
    panel.Owner().GetComponent<UI::CanvasGroup>()->Destroy();
    // The removal takes effect with the frame; before it, SetModal could still find the component.
    StepFrames();
    panel.SetModal(false);
    EXPECT_THAT(TakeLog(Severity::Warning),
                ElementsAre("AlertPanel::SetModal --> cant get a CanvasGroup Component!!!!!"));
}

TEST_F(Panels, TheBackKeyClosesAnAlertWithoutACallback) {
    Alert({"Ok"});
    // The frame is centred on the origin: its corner is minus half its size, so 792 by 872 starts
    // at -396, -436.
    EXPECT_THAT(phone.TakeCalls(),
                ElementsAre("web frame -396 -436 792 872", "web page http://page", "web show"));
    const auto& options = phone.webOptions;
    EXPECT_TRUE(options.background.a == 0 && options.takesBackKey && options.filesMayReadFiles &&
                !options.showsSpinner && !options.showsScrollBars);
    // Neither another key code nor this page error may close the alert. Code 4, sent below, is the
    // back key.
    phone.webEvents.keyPressed(5);
    phone.webEvents.pageFailed(4);
    // The web view may agree to close without the panel going away, which the next line confirms.
    EXPECT_TRUE(phone.webEvents.closeRequested());
    EXPECT_FALSE(IsGone("AlertPanel"));
    phone.webEvents.keyPressed(4);
    EXPECT_TRUE(IsGone("AlertPanel"));
    EXPECT_THAT(phone.calls, ElementsAre("web clear", "web hide"));
    // Closing by the back key is no choice, so the alert's callback isn't told about it.
    EXPECT_THAT(trace, IsEmpty());
}

// Page error -2 stands for a host that was not found, and it destroys the object that holds the
// notice. The alert above, by contrast, survives a page error of 4.
TEST_F(Panels, ANoticeTakesItsObjectWithItWhenItsHostIsNotFound) {
    SceneObject& area = SceneObject::Create("Area");
    const WebPresenter& notice = Varo::SetNotice("http://news", SceneObject::Create("Notice"),
                                                 area.AddComponent<UI::Rectangle>());
    notice.OnReLoaded();
    area.SetActive(false);
    // With its area inactive the notice ignores the reload, so a single "web reload" appears in
    // the calls below.
    notice.OnReLoaded();
    phone.webEvents.pageFailed(-2);
    EXPECT_TRUE(IsGone("Notice"));
    // Sent after the notice is gone. It must reach no destroyed presenter, and it adds no call.
    phone.webEvents.keyPressed(4);
    // The frame is all zeros because the rectangle was added without a size.
    EXPECT_THAT(phone.calls, ElementsAre("web frame -0 -0 0 0", "web page http://news", "web show",
                                         "web reload", "web hide"));
}

// Three loads fail in three ways: a panel whose web view can't be found by name, an object without
// the panel component, and no object at all. The first two each log an error and the null is
// passed over in silence, hence two errors for three rounds.
TEST_F(Panels, AMissingOrBrokenTemplateShowsNothing) {
    SceneObject& broken = Prefab("Prefab/Panel/AlertPanel.prefab");
    broken.FindChild("WebView")->SetName("Other");
    // The null needs its cast, since a braced list in a range-for must have elements of one type.
    for (SceneObject* loaded :
         {&broken, broken.FindChild("bg"), static_cast<SceneObject*>(nullptr)}) {
        Varo::ShowAlart("", [&](const auto& /*key*/, const auto& done) { done(loaded); });
        // In the first round the panel component does exist, so this also checks that a half-built
        // panel isn't left in the scene.
        EXPECT_TRUE(IsGone("AlertPanel"));
    }
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("no Rectangle at 'WebView'"),
                                          HasSubstr("is no 'VARO.AlertPanel'")));
}

TEST_F(Panels, ThePermissionPromptsCallBackOrQuit) {
    Varo::ShowAndroidPermissionInfo(Load, Note("ask"));
    Press("AndroidPermissionInfo/bg/btn_confirm");
    EXPECT_TRUE(IsGone("AndroidPermissionInfo"));

    // With a launch canvas in the scene the settings prompt becomes its child, which is why the
    // path gets longer.
    SceneObject& canvas = AddLaunchView();
    Varo::ShowGotoSettingsInfo(Load, Note("ask again"));
    Press("LaunchView/Canvas/GotoSettingsInfo/bg/btn_confirm");
    EXPECT_TRUE(IsGone("LaunchView/Canvas/GotoSettingsInfo"));

    // Once the canvas has another name the lookup logs an error, but the prompt still appears, now
    // at the root of the scene. The user can therefore still quit, and quitting doesn't run the
    // callback.
    canvas.SetName("Other");
    Varo::ShowGotoSettingsInfo(Load, Note("unreached"));
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("no child 'Canvas'")));
    Press("GotoSettingsInfo/bg/btn_quit");
    EXPECT_TRUE(Platform::Application::IsQuitRequested());
    EXPECT_THAT(trace, ElementsAre("ask", "ask again"));
}

// Btn1 closes the panel and clears nothing. Btn2 clears first and restarts second; the other way
// round, the restart could cut the clearing short. The exact list proves both, since a "clear"
// from the first panel would show up as an extra entry.
TEST_F(Panels, ARepairClearsBeforeItRestarts) {
    Launch();
    const Callback clear = [&] { phone.calls.emplace_back("clear"); };
    Varo::ShowRepairPanel(Load, clear);
    Press("RepairPanel/Btn1");
    EXPECT_TRUE(IsGone("RepairPanel"));
    Varo::ShowRepairPanel(Load, clear);
    Press("RepairPanel/Btn2");
    EXPECT_THAT(phone.calls, ElementsAre("clear", HasSubstr("::restart(")));
}

// Puts the panels on one canvas and compares each rectangle with the canvas at width to height
// ratios of 3:4, 9:16 and 3:7.
TEST_F(Panels, TheSamplesWidgetsStayOnAnyPortraitScreen) {
    SceneObject& canvas = AddLaunchView();
    for (const std::string name : {"AlertPanel", "AndroidPermissionInfo", "GotoSettingsInfo",
                                   "RepairPanel", "LaunchContent"}) {
        Platform::Instantiate(Prefab("Prefab/Panel/" + name + ".prefab")).SetParent(&canvas, false);
    }
    environment.screenWidth = 540;
    for (const int height : {720, 960, 1260}) {
        environment.screenHeight = height;
        // Read again for each height, because the canvas size follows the screen. The 0.01 absorbs
        // rounding at the right and upper edges; the lower bounds are compared with exactly zero.
        const Platform::Vector2 screen = canvas.GetComponent<UI::Canvas>()->Size() + 0.01F;
        for (const SceneObject* object : canvas.SelfAndDescendants()) {
            if (const auto* rectangle = object->GetComponent<UI::Rectangle>()) {
                const Platform::Rect area = rectangle->ScreenRect();
                EXPECT_TRUE(area.x >= 0 && area.y >= 0 && area.x + area.width <= screen.x &&
                            area.y + area.height <= screen.y)
                    << object->Name();
            }
        }
    }
}

// Adds what the toast tests share: the object that holds the toast template, a short way to show a
// tip, and a readable picture of the stack.
class Toasts : public Panels {
protected:
    static void AddLaunchContent(SceneObject& canvas) {
        SceneObject& content = Platform::Instantiate(Prefab("Prefab/Panel/LaunchContent.prefab"));
        // Named like an instance made at run time. The test of early tips finds the object by this
        // name to destroy it.
        content.SetName("LaunchContent(Clone)");
        content.SetParent(&canvas, false);
    }

    // ShowTips joins its two arguments into one label, so Tip("a") shows "a!".
    static void Tip(const std::string& msg) { UIMessage::Instance().ShowTips(msg, "!"); }

    /// "text height scale" for each toast that was made, or "-" for one in the pool.
    static Trace Stack() {
        Trace toasts;
        const SceneObject& stack = At("LaunchView/Canvas/MessageTips");
        for (int i = 0; i < stack.ChildCount(); ++i) {
            const SceneObject& toast = stack.Child(i);
            const Platform::Transform& transform = toast.GetTransform();
            // Pooled toasts stay in the stack as inactive children, so the length of the list
            // tells how many were created and not how many are visible.
            toasts.push_back(!toast.ActiveSelf()
                                 ? "-"
                                 : Platform::Format("{0} {1:F0} {2:F3}",
                                                    UI::WidgetAt<UI::Text>(toast, "Label").Value(),
                                                    transform.LocalPosition().y,
                                                    transform.LocalScale().x));
        }
        return toasts;
    }
};

// Time scale 0 must not stop a toast. Measured from the tip, it rests at 0 until at least 0.375 s,
// is at 225 after 1 s and at 295 after 1.375 s, and is back in the pool after 1.5 s. Steps of
// 0.125 add up exactly in binary, so the frames hit these moments without rounding.
TEST_F(Toasts, AToastWaitsFloatsUpAndIsReusedEvenInAPause) {
    Alert({});
    AddLaunchContent(AddLaunchView());
    Platform::Time::SetTimeScale(0);
    Tip("a");
    StepFrames(3, 0.125F);
    EXPECT_THAT(Stack(), ElementsAre("a! 0 1.000"));
    StepFrames(5, 0.125F);
    EXPECT_THAT(Stack(), ElementsAre("a! 225 1.000"));
    StepFrames(3, 0.125F);
    EXPECT_THAT(Stack(), ElementsAre("a! 295 1.000"));
    StepFrames(1, 0.125F);
    EXPECT_THAT(Stack(), ElementsAre("-"));
    // The list keeps its length of one, so "b" took the pooled object, and its position was put
    // back to 0.
    Tip("b");
    EXPECT_THAT(Stack(), ElementsAre("b! 0 1.000"));

    Varo::SetShowTipsCallback({});
    // "b" is still showing, so a tip that got through would need a second object. A size of one
    // means that "c" was dropped.
    Tip("c");
    EXPECT_THAT(Stack(), SizeIs(1));
    // Destroys the stack while "b" is on its way; the frames after it must not touch the destroyed
    // toast.
    At("LaunchView").Destroy();
    StepFrames(8);
}

// Three toasts fit. The fourth sends the oldest up at once, without its usual wait, and moves the
// two between while they shrink a little; the new one starts at 0 in full size.
TEST_F(Toasts, TheFourthPushesTheOldestOut) {
    AddLaunchContent(AddLaunchView());
    for (const char* msg : {"a", "b", "c", "d"}) {
        Tip(msg);
    }
    StepFrames(1, 0.2F);
    EXPECT_THAT(Stack(), ElementsAre("a! 108 1.000", "b! 108 0.982", "c! 108 0.982", "d! 0 1.000"));
    // 1.1 s after the tips "a" is already pooled while "b" is still visible, so the one pushed out
    // leaves earlier than its followers.
    StepFrames(3, 0.3F);
    EXPECT_THAT(Stack(), ElementsAre("-", ::testing::StartsWith("b!"), ::testing::_, ::testing::_));
    StepFrames(8);
    EXPECT_THAT(Stack(), ElementsAre("-", "-", "-", "-"));
    // Five tips meet four pooled objects, so four are reused and one is created. No frame has
    // passed, so each must have its starting height and scale again, whatever the last flight left
    // behind.
    for (const char* msg : {"e", "f", "g", "h", "i"}) {
        Tip(msg);
    }
    EXPECT_THAT(Stack(), ::testing::AllOf(SizeIs(5), ::testing::Each(HasSubstr(" 0 1.000"))));
}

// A tip needs a canvas and a template at the moment it is shown. If either is missing it logs an
// error and isn't queued, so "shown!" is later the sole toast.
TEST_F(Toasts, ATipThatComesTooEarlyIsDroppedAndSpoilsNoLaterOne) {
    Tip("no canvas");
    SceneObject& canvas = AddLaunchView();
    Tip("no template");
    AddLaunchContent(canvas);
    Tip("shown");
    // Without the template a new toast can't be made, but the one already made stays in the stack.
    canvas.FindChild("LaunchContent(Clone)")->Destroy();
    StepFrames();
    Tip("template gone");
    EXPECT_THAT(Stack(), ElementsAre("shown! 0 1.000"));
    EXPECT_THAT(TakeErrors(), ElementsAre("当前场景找不到任何Canvas", HasSubstr("MsgTemplate"),
                                          HasSubstr("MsgTemplate")));
}

using DesktopServices = Panels;

// Runs the layer on the desktop's own services, which must be installed before Launch because the
// layer starts its adapters there. They answer honestly that ads and logins aren't available, so
// the game gets a result or an error instead of waiting.
TEST_F(DesktopServices, ClaimNothing) {
    Desktop::InstallAbsentSdks();
    Platform::InstallService<Platform::IAndroidHost>(Desktop::MakeAndroidHost(Note("restart")));
    Platform::InstallService<Platform::IDevice>(Desktop::MakeDevice());
    Platform::InstallService<Platform::IWebViewService>(Desktop::MakeWebViewService());
    Launch();
    EXPECT_THAT(TakeLog(Severity::Warning), IsEmpty());
    EXPECT_TRUE(Varo::HasPermission());
    EXPECT_THAT(Varo::DeviceManager().GetDeviceId(), ::testing::MatchesRegex("[0-9a-f]{40}"));

    SDKManager& sdk = Varo::SDKManager();
    sdk.TrackEvent("analstart");
    sdk.TrackEvent("OpenId", {{"OpenId", "SECRET"}});
    // The log names the parameters but leaves out their values, so "SECRET" must not appear in it.
    EXPECT_THAT(TakeLog(Severity::Log), ElementsAre("Attribution event e9kb6t (ta_account_id)",
                                                    "Analytics event OpenId (OpenId)"));
    sdk.ShowRewardedAd(
        [&](RewardRst result, const auto&...) { trace.push_back(Platform::ToText(result)); });
    std::ignore = Varo::LoginManager();
    // The login callback isn't run on either channel; the trace below has no "logged in".
    for (const CHANNEL_NAME channel : {CHANNEL_NAME::FACEBOOK, CHANNEL_NAME::GOOGLE}) {
        sdk.Login(channel, Note("logged in"));
        StepFrames();
        EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("not possible on the desktop")));
    }
    sdk.RestartGame();
    EXPECT_THAT(trace, ElementsAre("11", "restart"));

    Alert({});
    // In place of a page, the desktop's web view shows its address as text inside the panel.
    EXPECT_EQ(TextAt("AlertPanel/WebView/Address"), "http://page");
    EXPECT_TRUE(At("AlertPanel/WebView/Address").ActiveSelf());
    sdk.QuitGame();
    EXPECT_TRUE(Platform::Application::IsQuitRequested());
}

}  // namespace
}  // namespace QL::Testing
