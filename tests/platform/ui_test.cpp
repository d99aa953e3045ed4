/*
 * Loads a small scene from JSON and checks the rectangles, bar parts and tweens that come out of
 * it. LoadScreen builds one bar that carries a rectangle, an image, a scrollbar and a slider, with
 * Part and Fill as the pieces the last two resize. The tests change a field, a transform or the
 * frame count and compare exact numbers, so a change to the scene's values moves many
 * expectations.
 */
#include <limits>

#include "platform/scene/application.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/transform.h"
#include "platform/ui/tween.h"
#include "platform/ui/widgets.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Platform;

const SceneObject& LoadScreen() {
    LoadLaunchScene("", R"({"objects": [{"name": "Screen", "components": [
        {"type": "QL.Platform.UI.Canvas", "fields": {"referenceSize": {"x": 100, "y": 200}}}],
      "children": [{"name": "Bar", "components": [
          {"type": "QL.Platform.UI.Canvas"},
          {"type": "QL.Platform.UI.Rectangle", "fields": {
            "anchorMin": {"x": 0, "y": 1}, "anchorMax": {"x": 1, "y": 1}, "pivot": {"y": 1},
            "offset": {"y": -10}, "size": {"x": -20, "y": 30}}},
          {"type": "QL.Platform.UI.Image", "fields": {"nativeSize": {"x": 64, "y": 48}}},
          {"type": "QL.Platform.UI.Scrollbar", "fields": {"handle": "Screen/Bar/Part", "size": 0.5}},
          {"type": "QL.Platform.UI.Slider", "fields": {"fill": "Screen/Bar/Fill", "value": 0.25}}],
        "children": [{"name": "Part", "components": [{"type": "QL.Platform.UI.Rectangle"}]},
                     {"name": "Fill", "components": [{"type": "QL.Platform.UI.Rectangle"}]}]}]}]})");
    return *SceneObject::Find("Screen");
}

TEST(Widgets, ARectangleFollowsItsAnchorsTheScreenAndItsTransform) {
    const SceneObject& screen = LoadScreen();
    auto& bar = UI::WidgetAt<UI::Rectangle>(screen, "Bar");
    // The anchors span the full width of 100, so the size of -20 leaves 80. The top edge is 200 -
    // 10 = 190, and a height of 30 puts the bottom at 160.
    EXPECT_EQ(bar.ScreenRect(), (Rect{10, 160, 80, 30}));
    EXPECT_EQ(bar.LocalRect(), (Rect{-40, -30, 80, 30}));

    Application::GetEnvironment().screenWidth = Application::GetEnvironment().screenHeight = 400;
    // A square screen makes the canvas 200 by 200 units: the width becomes 200 - 20 = 180.
    EXPECT_EQ(bar.ScreenRect(), (Rect{10, 160, 180, 30}));

    bar.GetTransform().SetLocalPosition({0, -100, 0});
    bar.GetTransform().SetLocalScale(Vector3(0.5F));
    // The pivot moves from (100, 190) to (100, 90). Halved, the bar is 90 by 15 from (55, 75), and
    // Part covers the first half of it.
    EXPECT_EQ(UI::WidgetAt<UI::Rectangle>(screen, "Bar/Part").ScreenRect(), (Rect{55, 75, 45, 15}));

    UI::WidgetAt<UI::Image>(screen, "Bar").SetNativeSize();
    EXPECT_EQ(bar.Size(), Vector2(64, 48));
}

TEST(Widgets, ABarCoversItsPartWithinItsEnds) {
    const SceneObject& screen = LoadScreen();
    EXPECT_EQ(UI::WidgetAt<UI::Rectangle>(screen, "Bar/Fill").Size(), Vector2(20, 30));
    // Sizes are held to 0 through 1 of the bar's 80. NaN compares false with both ends, so it
    // needs its own case.
    const std::pair<float, float> cases[] = {
        {0.25F, 20}, {3, 80}, {-1, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& [size, width] : cases) {
        UI::WidgetAt<UI::Scrollbar>(screen, "Bar").SetSize(size);
        EXPECT_EQ(UI::WidgetAt<UI::Rectangle>(screen, "Bar/Part").Size(), Vector2(width, 30));
    }
}

TEST(Tween, EndsAtItsTargetUnlessItIsReplacedOrStopped) {
    SceneObject& object = SceneObject::Create();
    const Transform& transform = object.GetTransform();
    UI::Tween::MoveTo(object, {100, 0, 0}, 1);
    UI::Tween::ScaleTo(object, Vector3(5), 1);
    StepFrames(2);
    // The numbers fit 1 - (1 - t)² with quarter-second frames: t = 0.5 gives 75.
    EXPECT_EQ(transform.LocalPosition(), Vector3(75, 0, 0));

    UI::Tween::MoveTo(object, {0, 8, 0}, 0);
    StepFrames();
    UI::Tween::Stop(object);
    StepFrames();
    EXPECT_EQ(transform.LocalPosition(), Vector3(0, 8, 0));
    // Stopped after three frames: 1 + 4 × 0.9375 = 4.75. The last step must not move it.
    EXPECT_EQ(transform.LocalScale(), Vector3(4.75F));
}

}  // namespace
}  // namespace QL::Testing
