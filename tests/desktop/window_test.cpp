/*
 * Renders frames into a hidden window on the offscreen driver and checks them in two ways. Counts
 * of the textures, framebuffers and rasterised texts made so far show what a frame reuses, and a
 * pixel read back from a saved screenshot shows where recorded commands drew. The driver has to be
 * chosen before the window is opened, and a command buffer reaches the window through the context
 * that is passed to its Render.
 */
#include "desktop/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "platform/render/command_buffer.h"
#include "platform/render/renderer.h"
#include "platform/scene/application.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/search.h"
#include "platform/ui/widgets.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

using Desktop::GlesRenderer;

// One image and two texts under one canvas, so that changing the text of Step leaves the Title
// beside it as a text that must not be made again.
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

// Puts the counts into a tuple, which compares as a whole and can be kept as a snapshot. They are
// totals since the window opened, so an unchanged tuple means that nothing was made in between.
auto Tuple(const GlesRenderer::Counts& counts) {
    return std::tuple(counts.textures, counts.framebuffers, counts.rasterisedTexts);
}

TEST(Window, AFrameLikeTheOneBeforeMakesNothingAndAChangedTextIsRasterisedAlone) {
    SKIP_WHERE_THE_GPU_DRIVER_LEAKS();
    Desktop::UseOffscreenDriver(true);
    const std::unique_ptr<Desktop::Window> window = Desktop::Window::Open({.hidden = true});
    Platform::Application::Environment& screen = Platform::Application::GetEnvironment();
    // The scene is laid out for the window's real pixels, so these are set before it is loaded.
    screen.screenWidth = window->PixelWidth();
    screen.screenHeight = window->PixelHeight();
    Platform::LoadLaunchScene("Widgets", Scene);

    const auto frame = [&window] {
        // A failed ASSERT returns from this lambda alone, which must therefore return void, and
        // the test itself would go on.
        ASSERT_TRUE(Platform::FrameLoop::Step(1.0F / 30));
        window->Render(nullptr);
    };
    frame();
    const auto first = Tuple(window->Made());
    // The white of the images, the frame's colour and framebuffer, and a texture per text.
    EXPECT_EQ(first, std::tuple(4, 1, 2));
    // Two more frames without a change must take everything from what the first one made.
    frame();
    frame();
    EXPECT_EQ(Tuple(window->Made()), first);

    auto* step = Platform::FindObjectNamed("Step")->GetComponent<Platform::UI::Text>();
    step->SetValue("Loaded");
    frame();
    // One texture and one rasterised text more than the 4 and 2 of before: Step was made anew,
    // Title was not.
    EXPECT_EQ(Tuple(window->Made()), std::tuple(5, 1, 3));
    // The text of before is gone from the screen, so coming back it is made again.
    step->SetValue("Loading");
    // The first of these frames makes the text again and the second must reuse it, so the counts
    // grow by one and not by two.
    frame();
    frame();
    EXPECT_EQ(Tuple(window->Made()), std::tuple(6, 1, 4));
}

/// The colour at a pixel of a PNG, from its top left corner.
std::array<int, 4> PixelOf(const std::string& png, int x, int y) {
    SDL_Surface* read = IMG_Load(png.c_str());
    // An unreadable file gives four zeros, which no expected colour here equals, as those have an
    // alpha of 255.
    if (!read) {
        return {};
    }
    // The file may be decoded into another layout. After this conversion the four bytes of a pixel
    // are red, green, blue and alpha in memory order on any machine.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(read);
    // Rows are stepped by the pitch, which is in bytes and may be more than the width times 4.
    const auto* pixel =
        static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    // The bytes are copied out before the surface that holds them is freed.
    const std::array<int, 4> colour = {pixel[0], pixel[1], pixel[2], pixel[3]};
    SDL_FreeSurface(surface);
    return colour;
}

TEST(Window, TheRecordedCommandsDrawIntoTheirTargetsAndATemporaryIsMadeOnce) {
    SKIP_WHERE_THE_GPU_DRIVER_LEAKS();
    Desktop::UseOffscreenDriver(true);
    const std::unique_ptr<Desktop::Window> window = Desktop::Window::Open({.hidden = true});
    const int temporary = Platform::PropertyToId("_WindowTestTemporary");
    Platform::CommandBuffer buffer("Tint");
    buffer.GetTemporaryRT(temporary, 32, 32, 0, Platform::FilterMode::Bilinear,
                          Platform::RenderTextureFormat::ARGB32);
    buffer.SetRenderTarget(Platform::RenderTargetIdentifier::Property(temporary));
    buffer.ClearRenderTarget(false, true, {1, 0, 0, 1});
    // The clear to red touched the temporary alone, so red can reach the screenshot only through
    // this blit.
    buffer.Blit(Platform::RenderTargetIdentifier::Property(temporary),
                Platform::RenderTargetIdentifier::CameraTarget());
    buffer.ReleaseTemporaryRT(temporary);
    Platform::ScriptableRenderContext context;
    context.ExecuteCommandBuffer(buffer);

    window->Render(&context);
    const auto first = Tuple(window->Made());
    window->Render(&context);
    // The same commands run a second time, and the temporary that was released at the end of the
    // first frame has to serve again.
    EXPECT_EQ(Tuple(window->Made()), first);

    const TempDirectory directory;
    const std::string shot = directory / "commands.png";
    ASSERT_TRUE(window->SaveScreenshot(shot));
    EXPECT_EQ(PixelOf(shot, 10, 10), (std::array{255, 0, 0, 255}));
}

// Takes the same temporary twice within one buffer. The first time it is made the target and
// cleared to red, and the second taking must end its role as the target.
TEST(Window, ATemporaryTakenAgainIsNoLongerTheTargetThatIsDrawnInto) {
    SKIP_WHERE_THE_GPU_DRIVER_LEAKS();
    Desktop::UseOffscreenDriver(true);
    const std::unique_ptr<Desktop::Window> window = Desktop::Window::Open({.hidden = true});
    const int temporary = Platform::PropertyToId("_WindowTestTakenAgain");
    const auto take = [&](Platform::CommandBuffer& buffer) {
        buffer.GetTemporaryRT(temporary, 32, 32, 0, Platform::FilterMode::Bilinear,
                              Platform::RenderTextureFormat::ARGB32);
    };
    Platform::CommandBuffer buffer("TakenAgain");
    take(buffer);
    buffer.SetRenderTarget(Platform::RenderTargetIdentifier::Property(temporary));
    buffer.ClearRenderTarget(false, true, {1, 0, 0, 1});
    // As after a release, what is drawn next goes to the camera's target.
    take(buffer);
    // No target is set between the second taking and this clear, so where the green lands tells
    // which target was in force.
    buffer.ClearRenderTarget(false, true, {0, 1, 0, 1});
    buffer.ReleaseTemporaryRT(temporary);
    Platform::ScriptableRenderContext context;
    context.ExecuteCommandBuffer(buffer);
    window->Render(&context);

    const TempDirectory directory;
    const std::string shot = directory / "taken_again.png";
    ASSERT_TRUE(window->SaveScreenshot(shot));
    // Green at this pixel means that the clear reached the camera's target. Had it gone into the
    // temporary, nothing would have carried it here, as the buffer has no blit.
    EXPECT_EQ(PixelOf(shot, 10, 10), (std::array{0, 255, 0, 255}));
}

}  // namespace
}  // namespace QL::Testing
