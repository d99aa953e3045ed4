/*
 * Loads a scene of three canvases that each cover the whole screen with a button, then clicks the
 * same point three times. The canvas that answered is switched off before the next click, so the
 * names gathered in one trace give the order in which the widget tree offers a click.
 */
#include "desktop/widget_tree.h"

#include <gtest/gtest.h>

#include "platform/scene/application.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/search.h"
#include "platform/ui/widgets.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Platform;

TEST(WidgetTree, AClickReachesTheCanvasOfNoCameraBeforeThoseThatCamerasDrawBelowIt) {
    Application::Environment& screen = Application::GetEnvironment();
    screen.screenWidth = 540;
    screen.screenHeight = 960;
    // Each canvas covers the screen with a button; the cameras' canvases have the higher orders.
    const auto canvas = [](const char* name, const char* fields) {
        return Format(R"({{"name": "{0}", "components": [
            {{"type": "QL.Platform.UI.Canvas", "fields": {1}}}], "children": [
            {{"name": "{0}Button", "components": [
                {{"type": "QL.Platform.UI.Rectangle", "fields": {{
                    "anchorMin": {{"x": 0, "y": 0}}, "anchorMax": {{"x": 1, "y": 1}}}}}},
                {{"type": "QL.Platform.UI.Image"}}, {{"type": "QL.Platform.UI.Button"}}]}}]}})",
                      name, fields);
    };
    // The sort orders run against the expected result: 0, 5 and 9 for Overlay, OnNear and OnFar.
    // Sorting by them alone would give OnFar the first click, so the camera's depth has to count
    // before the order.
    LoadLaunchScene("Clicks", Format(R"({{"objects": [
            {{"name": "Near", "components": [{{"type": "QL.Platform.Camera", "fields": {{"depth": 1}}}}]}},
            {{"name": "Far", "components": [{{"type": "QL.Platform.Camera"}}]}}, {0}, {1}, {2}]}})",
                                     canvas("Overlay", R"({"sortOrder": 0})"),
                                     canvas("OnNear", R"({"sortOrder": 5, "worldCamera": "Near"})"),
                                     canvas("OnFar", R"({"sortOrder": 9, "worldCamera": "Far"})")));
    Trace pressed;
    for (const char* name : {"OverlayButton", "OnNearButton", "OnFarButton"}) {
        // The name is captured by value, as the loop variable changes with each turn, while the
        // trace is shared by reference.
        FindObjectNamed(name)->GetComponent<UI::Button>()->Clicked().Add(
            [&pressed, name] { pressed.emplace_back(name); });
    }
    // The middle of a 540 by 960 screen lies in each button, as their anchors run from 0 to 1.
    const auto click = [] { return Desktop::WidgetTree::Click({270, 480}, {540, 960}); };

    EXPECT_TRUE(click());
    FindObjectNamed("Overlay")->SetActive(false);
    EXPECT_TRUE(click());
    FindObjectNamed("OnNear")->SetActive(false);
    EXPECT_TRUE(click());
    EXPECT_THAT(pressed, ElementsAre("OverlayButton", "OnNearButton", "OnFarButton"));
}

}  // namespace
}  // namespace QL::Testing
