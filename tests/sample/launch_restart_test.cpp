#include <filesystem>

#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/component.h"
#include "platform/scene/search.h"
#include "platform/ui/widgets.h"
#include "player/captured_file.h"
#include "player/player.h"
#include "sample/sample_launch.h"
#include "shell/global_accessor.h"
#include "varo/ui/prompt_panels.h"

namespace QL::Testing {
namespace {

constexpr const char* HandOver = "The game's code, build 2, has taken over the launch.";

/// Presses the button at `path` below `object`, if both are there.
bool Press(const Platform::SceneObject* object, std::string_view path) {
    const Platform::SceneObject* child = object ? object->FindChild(path) : nullptr;
    auto* button = child ? child->GetComponent<Platform::UI::Button>() : nullptr;
    return button && button->Press();
}

int s_Dones = 0;

/// Has the launch scene loaded again once the launch is done, as the game may; quits once the
/// second launch is done.
class RestartWhenDone final : public Platform::Component {
    void OnUpdate() override {
        // The game's Done step destroys the launch screen.
        if (Platform::FindObjectNamed("LaunchView")) {
            return;
        }
        if (++s_Dones == 1) {
            _G::Shutdown(ShutdownType::Restart);
        } else {
            Platform::Application::Quit();
        }
    }
};

/// Presses the launch screen's repair button once it is there, and then the repair panel's
/// confirmation, once the panel has bound its buttons.
class RepairPresser final : public Platform::Component {
    void OnUpdate() override {
        if (!m_HasAsked) {
            m_HasAsked = Press(Platform::FindObjectNamed("LaunchContent(Clone)"), "btn_repair");
            return;
        }
        const auto* panel = Platform::FindComponent<VARO::RepairPanel>();
        if (panel && std::exchange(m_HasSeenPanel, true)) {
            Press(&panel->Owner(), "Btn2");
        }
    }

    bool m_HasAsked = false;
    bool m_HasSeenPanel = false;
};

QL_REGISTER_TYPE(RestartWhenDone);
QL_REGISTER_TYPE(RepairPresser);

TEST_F(SampleLaunchHere, ARestartAfterDoneLaunchesAgainWithNothingDoubled) {
    const Player::Outcome outcome = RunHere("QL.Testing.RestartWhenDone");
    EXPECT_EQ(std::tuple(outcome.status, outcome.restart), std::tuple(0, false));
    EXPECT_EQ(s_Dones, 2);
    EXPECT_EQ(err.Text(), "");

    const Trace log = TakeLog(Platform::Console::Severity::Log);
    const auto count = [&](std::string_view start) {
        return std::ranges::count_if(
            log, [&](const std::string& line) { return line.starts_with(start); });
    };
    EXPECT_EQ(count(HandOver), 2);
    EXPECT_EQ(count("The launch is done."), 2);
    EXPECT_EQ(count("The game server says: "), 2);
    EXPECT_EQ(count(AttributionEvent("analstart") + " "), 2);
    EXPECT_EQ(count(AttributionEvent("startLoadAssemble") + " "), 4);
    // The second finds the first's patch in place.
    EXPECT_THAT(Downloads(), ElementsAre("/Android/ResManifest.dat", "/Android/ResManifest.dat",
                                         "/Android/art/scene", "/Android/audio/bgm",
                                         "/Android/code/samplegame", "/Android/effects/scene",
                                         "/Android/scenes/main", "/Android/text/credits",
                                         "/Android/text/greeting.cn", "/Android/text/news"));
}

TEST_F(SampleLaunchHere, TheRepairButtonHasTheNextLaunchFetchEverythingAgain) {
    ASSERT_EQ(Run().status, 0);
    ASSERT_EQ(Downloads(), FirstDownloads);

    const Player::Outcome repaired = RunHere("QL.Testing.RepairPresser");
    // The panel has the game started again, which takes a new process.
    EXPECT_EQ(std::tuple(repaired.status, repaired.restart), std::tuple(0, true));
    EXPECT_FALSE(std::filesystem::exists(directory / "data/Sandbox/ResManifest.dat"));
    std::ignore = Downloads();

    const auto again = Run();
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_THAT(again.out, HasSubstr(HandOver));
    EXPECT_THAT(again.out, HasSubstr("The launch is done."));
    EXPECT_EQ(Downloads(), FirstDownloads);
}

}  // namespace
}  // namespace QL::Testing
