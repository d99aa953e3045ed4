/*
 * Finds the launch screen by its object's name and copies the two texts and the bar's size off its
 * widgets. A widget that is not found leaves its field at the default, so a screen without some of
 * them still gives a result.
 */
#include "player/launch_screen.h"

#include "platform/scene/search.h"
#include "platform/ui/widgets.h"

namespace QL::Player {
namespace {

using namespace Platform;

template <class Widget>
Widget* Find(const SceneObject& content, std::string_view path) {
    // The path is relative to the content, as "progressBar/progressText" is.
    const SceneObject* object = content.FindChild(path);
    return object ? object->GetComponent<Widget>() : nullptr;
}

}  // namespace

std::optional<LaunchScreen> ReadLaunchScreen() {
    const SceneObject* content = FindObjectNamed("LaunchContent(Clone)");
    if (!content) {
        return std::nullopt;
    }
    LaunchScreen screen;
    if (const auto* step = Find<UI::Text>(*content, "txtInfo")) {
        screen.step = step->Value();
    }
    if (const auto* progress = Find<UI::Text>(*content, "progressBar/progressText")) {
        screen.progress = progress->Value();
    }
    if (const auto* bar = Find<UI::Scrollbar>(*content, "progressBar")) {
        screen.filled = bar->Size();
    }
    return screen;
}

}  // namespace QL::Player
