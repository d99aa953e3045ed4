// Runs one launch of a package in this process, as ql-player does, and presses the launch screen's
// repair button once the patch has failed:
//
//     ql-repair-probe <ignored> <ql-player's arguments>...
//
// The first argument is where a launcher names the program that it starts, and is skipped. It
// writes "launch screen" when the launch screen first shows, and "repair panel" once the repair
// panel is up after the patch's failure; then it quits. The exit status is 0 only when both came.
// The player's own report goes to the standard error. Give it --until and --timeout, or a launch
// that never gets there runs on.

#include <cstdio>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "launch/event_subscriptions.h"
#include "platform/runtime/console.h"
#include "platform/runtime/json.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/component.h"
#include "platform/scene/search.h"
#include "platform/ui/widgets.h"
#include "player/command_line.h"
#include "player/player.h"
#include "resource/resource_events.h"
#include "varo/ui/prompt_panels.h"

namespace QL::Testing {
namespace {

bool s_HasShownScreen = false;
bool s_HasShownPanel = false;

class RepairProbe final : public Platform::Component {
    void OnStart() override {
        m_Subscriptions.Add(
            Resource::Evt_PatchStateChanged::s_EventId,
            [this](const std::any& /*sender*/, Event::GameEventArgs& e) {
                const auto* changed = dynamic_cast<const Resource::Evt_PatchStateChanged*>(&e);
                m_HasFailed = m_HasFailed ||
                              (changed && changed->CurrentState == Resource::PatchState::Failed);
            });
    }

    void OnUpdate() override {
        const Platform::SceneObject* content = Platform::FindObjectNamed("LaunchContent(Clone)");
        if (content && !std::exchange(s_HasShownScreen, true)) {
            std::puts("launch screen");
        }
        if (!m_HasFailed || !content) {
            return;
        }
        if (Platform::FindComponent<VARO::RepairPanel>()) {
            s_HasShownPanel = true;
            std::puts("repair panel");
            Platform::Application::Quit();
        } else if (!m_HasPressed) {
            const Platform::SceneObject* button = content->FindChild("btn_repair");
            auto* pressed = button ? button->GetComponent<Platform::UI::Button>() : nullptr;
            m_HasPressed = pressed && pressed->Press();
        }
    }

    Launch::EventSubscriptions m_Subscriptions;
    bool m_HasFailed = false;
    bool m_HasPressed = false;
};

QL_REGISTER_TYPE(RepairProbe);

int Probe(int argc, const char* const* argv) {
    std::optional<Player::Options> options = Player::ParseCommandLine(argc, argv, std::cout);
    if (!options) {
        return Player::Unusable;
    }
    Player::Package package = Player::ReadPackage(options->package);
    Platform::Json scene = Platform::ParseJson(package.launchScene);
    scene.at("objects").push_back(
        {{"name", "Probe"},
         {"components", Platform::Json::array({{{"type", "QL.Testing.RepairProbe"}}})}});
    package.launchScene = scene.dump();
    std::filesystem::create_directories(options->data);
    options->data = std::filesystem::absolute(options->data).string();

    Player::ProgressReport report(stderr, stderr, false);
    Platform::Console::SetSink(
        [&report](Platform::Console::Severity severity, std::string_view message) {
            report.Log(severity, message);
        });
    const Player::Outcome outcome = Player::Run(*options, package, report);
    Platform::Console::SetSink({});
    std::fflush(stdout);
    // The player counts the probe's quit, before any hand-over, as a failure.
    if (s_HasShownScreen && s_HasShownPanel) {
        return Player::Success;
    }
    return outcome.status == Player::Success ? Player::Failure : outcome.status;
}

}  // namespace
}  // namespace QL::Testing

int main(int argc, char** argv) {
    try {
        return QL::Testing::Probe(argc - 1, argv + 1);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ql-repair-probe: %s\n", error.what());
        return QL::Player::Unusable;
    }
}
