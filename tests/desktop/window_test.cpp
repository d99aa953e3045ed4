#include "desktop/window.h"

#include <gtest/gtest.h>

#include "platform/scene/application.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/search.h"
#include "platform/ui/widgets.h"

namespace QL::Testing {
namespace {

using Desktop::GlesRenderer;

constexpr const char* Scene = R"({"objects": [{"name": "Canvas", "components": [
    {"type": "QL.Platform.UI.Canvas"}], "children": [
    {"name": "Panel", "components": [
        {"type": "QL.Platform.UI.Rectangle", "fields": {"size": {"x": 600, "y": 200}}},
        {"type": "QL.Platform.UI.Image", "fields": {"color": {"r": 0.2, "g": 0.3, "b": 0.4, "a": 1}}}]},
    {"name": "Title", "components": [
        {"type": "QL.Platform.UI.Rectangle", "fields": {"size": {"x": 600, "y": 80}}},
        {"type": "QL.Platform.UI.Text", "fields": {"text": "请稍候"}}]},
    {"name": "Step", "components": [
        {"type": "QL.Platform.UI.Rectangle", "fields": {"size": {"x": 600, "y": 80}}},
        {"type": "QL.Platform.UI.Text", "fields": {"text": "Loading"}}]}]}]})";

auto Tuple(const GlesRenderer::Counts& counts) {
    return std::tuple(counts.textures, counts.framebuffers, counts.rasterisedTexts);
}

TEST(Window, AFrameLikeTheOneBeforeMakesNothingAndAChangedTextIsRasterisedAlone) {
    Desktop::UseOffscreenDriver(true);
    const std::unique_ptr<Desktop::Window> window = Desktop::Window::Open({.hidden = true});
    Platform::Application::Environment& screen = Platform::Application::GetEnvironment();
    screen.screenWidth = window->PixelWidth();
    screen.screenHeight = window->PixelHeight();
    Platform::LoadLaunchScene("Widgets", Scene);

    const auto frame = [&window] {
        ASSERT_TRUE(Platform::FrameLoop::Step(1.0F / 30));
        window->Render(nullptr);
    };
    frame();
    const auto first = Tuple(window->Made());
    // The white of the images, the frame's colour and framebuffer, and a texture per text.
    EXPECT_EQ(first, std::tuple(4, 1, 2));
    frame();
    frame();
    EXPECT_EQ(Tuple(window->Made()), first);

    auto* step = Platform::FindObjectNamed("Step")->GetComponent<Platform::UI::Text>();
    step->SetValue("Loaded");
    frame();
    EXPECT_EQ(Tuple(window->Made()), std::tuple(5, 1, 3));
    // The text of before is gone from the screen, so coming back it is made again.
    step->SetValue("Loading");
    frame();
    frame();
    EXPECT_EQ(Tuple(window->Made()), std::tuple(6, 1, 4));
}

}  // namespace
}  // namespace QL::Testing
