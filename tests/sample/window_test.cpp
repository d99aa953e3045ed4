#include <array>
#include <memory>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/component.h"
#include "platform/scene/search.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "player/captured_file.h"
#include "player/player.h"
#include "sample/sample_launch.h"
#include "varo/ui/prompt_panels.h"

namespace QL::Testing {
namespace {

namespace Application = Platform::Application;
using Rgb = std::array<int, 3>;

/// The scene's colours, as bytes.
constexpr Rgb Backdrop = {15, 20, 33};
constexpr Rgb Glow = {26, 36, 61};
constexpr Rgb BarTrack = {18, 23, 38};
constexpr Rgb BarHandle = {245, 184, 66};

/// A PNG's pixels, read back with SDL_image.
class Picture {
public:
    explicit Picture(const std::string& path) : m_Surface(IMG_Load(path.c_str()), SDL_FreeSurface) {
        if (m_Surface) {
            m_Surface.reset(SDL_ConvertSurfaceFormat(m_Surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
        }
    }

    [[nodiscard]] bool IsRead() const { return m_Surface != nullptr; }
    [[nodiscard]] int Width() const { return m_Surface->w; }
    [[nodiscard]] int Height() const { return m_Surface->h; }

    /// At a fraction of the width and of the height, from the top left corner.
    [[nodiscard]] Rgb At(float x, float y) const {
        const int column = static_cast<int>(x * static_cast<float>(m_Surface->w));
        const int row = static_cast<int>(y * static_cast<float>(m_Surface->h));
        const auto* pixel = static_cast<const std::uint8_t*>(m_Surface->pixels) +
                            row * m_Surface->pitch + column * 4;
        return {pixel[0], pixel[1], pixel[2]};
    }

private:
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> m_Surface;
};

::testing::AssertionResult Near(const Rgb& seen, const Rgb& expected) {
    for (std::size_t channel = 0; channel < seen.size(); ++channel) {
        if (std::abs(seen[channel] - expected[channel]) > 2) {
            return ::testing::AssertionFailure() << "saw " << ::testing::PrintToString(seen)
                                                 << " for " << ::testing::PrintToString(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

/// The middle of the progress bar, 250 units above the bottom of a 1920-unit screen, and its
/// ends 80 units from the sides of 1080.
constexpr float BarY = 1 - 250.0F / 1920;
constexpr float BarStart = 80.0F / 1080;
constexpr float BarEnd = 1000.0F / 1080;

TEST_F(SampleLaunch, TheScreenshotOfAHeadlessLaunchShowsTheLaunchScreen) {
    SKIP_WHERE_THE_GPU_DRIVER_LEAKS();
    const std::string shot = directory / "launch.png";
    const PlayerProcess::Finished finished =
        RunPlayer({"--package", SamplePackage, "--data", directory / "data", "--account-url",
                   services.AccountUrl(), "--headless", "--until", "handover", "--timeout", "60",
                   "--frame-rate", "0", "--screenshot", shot});
    ASSERT_EQ(finished.status, 0) << finished.err;

    const Picture picture(shot);
    ASSERT_TRUE(picture.IsRead()) << IMG_GetError();
    // Portrait, at half the size that the screen was designed for.
    EXPECT_EQ(std::tuple(picture.Width(), picture.Height()), std::tuple(540, 960));
    EXPECT_TRUE(Near(picture.At(0.05F, 0.7F), Backdrop));
    EXPECT_TRUE(Near(picture.At(0.05F, 0.1F), Glow));
    EXPECT_TRUE(Near(picture.At(BarStart + 0.01F, BarY), BarTrack));
    EXPECT_TRUE(Near(picture.At(BarEnd - 0.01F, BarY), BarTrack));
    EXPECT_TRUE(Near(picture.At(BarEnd + 0.01F, BarY), Backdrop));
    // The step's text, in white, above the bar.
    int bright = 0;
    for (float x = 0.3F; x < 0.7F; x += 0.002F) {
        bright += picture.At(x, 1 - 330.0F / 1920)[0] > 150 ? 1 : 0;
    }
    EXPECT_GT(bright, 10);
}

bool s_PanelOpened = false;

[[nodiscard]] const Platform::SceneObject* LaunchContent() {
    return Platform::FindObjectNamed("LaunchContent(Clone)");
}

/// Holds the progress bar half filled once the launch screen is there, and quits two frames later,
/// so that the last frame drawn shows it.
class HalfFiller final : public Platform::Component {
    void OnUpdate() override {
        const auto* content = LaunchContent();
        if (!content) {
            return;
        }
        Platform::UI::WidgetAt<Platform::UI::Scrollbar>(*content, "progressBar").SetSize(0.5F);
        if (++m_Frames == 3) {
            Application::Quit();
        }
    }

    int m_Frames = 0;
};

/// Clicks the launch screen's repair button with the mouse, through SDL's event queue, and quits
/// once the repair panel is open.
class MouseOnRepair final : public Platform::Component {
    void OnUpdate() override {
        if (Platform::FindComponent<VARO::RepairPanel>()) {
            s_PanelOpened = true;
            Application::Quit();
            return;
        }
        const auto* content = LaunchContent();
        if (!content || m_HasClicked) {
            return;
        }
        const Platform::Rect button =
            Platform::UI::WidgetAt<Platform::UI::Rectangle>(*content, "btn_repair").ScreenRect();
        const Platform::Vector2 canvas = Platform::FindComponent<Platform::UI::Canvas>()->Size();
        const Application::Environment& screen = Application::GetEnvironment();
        const auto x = static_cast<Sint32>((button.x + button.width / 2) / canvas.x *
                                           static_cast<float>(screen.screenWidth));
        const auto y = static_cast<Sint32>((1 - (button.y + button.height / 2) / canvas.y) *
                                           static_cast<float>(screen.screenHeight));
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.button.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
        m_HasClicked = true;
    }

    bool m_HasClicked = false;
};

QL_REGISTER_TYPE(HalfFiller);
QL_REGISTER_TYPE(MouseOnRepair);

/// A headless launch of the sample in this process, with a screenshot and so a hidden window.
using SampleWindow = SampleLaunchHere;

TEST_F(SampleWindow, TheProgressBarIsFilledFromTheLeft) {
    SKIP_WHERE_THE_GPU_DRIVER_LEAKS();
    const std::string shot = directory / "half.png";
    ASSERT_EQ(RunHere("QL.Testing.HalfFiller", shot).status, 0) << err.Text();

    const Picture picture(shot);
    ASSERT_TRUE(picture.IsRead()) << IMG_GetError();
    const float middle = (BarStart + BarEnd) / 2;
    EXPECT_TRUE(Near(picture.At(BarStart + 0.01F, BarY), BarHandle));
    EXPECT_TRUE(Near(picture.At(middle - 0.01F, BarY), BarHandle));
    EXPECT_TRUE(Near(picture.At(middle + 0.01F, BarY), BarTrack));
    EXPECT_TRUE(Near(picture.At(BarEnd - 0.01F, BarY), BarTrack));
}

TEST_F(SampleWindow, AMouseClickOnTheRepairButtonOpensTheRepairPanel) {
    SKIP_WHERE_THE_GPU_DRIVER_LEAKS();
    const std::string shot = directory / "repair.png";
    ASSERT_EQ(RunHere("QL.Testing.MouseOnRepair", shot).status, 0) << err.Text();
    EXPECT_TRUE(s_PanelOpened);
}

}  // namespace
}  // namespace QL::Testing
