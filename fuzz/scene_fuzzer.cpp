#include <nlohmann/json.hpp>

#include "desktop/widget_tree.h"
#include "frames.h"
#include "fuzzer.h"
#include "platform/render/render_pipeline.h"
#include "platform/scene/scene_loader.h"

namespace QL::Platform {
namespace {

using Fuzz::Require;

/// Names and component types, depth first.
std::string ShapeOf(const SceneObject& object) {
    std::string shape = object.Name() + "(";
    for (const auto& component : object.Components()) {
        shape += component->GetType().FullName() + ",";
    }
    for (int i = 0; i < object.ChildCount(); ++i) {
        shape += ShapeOf(object.Child(i));
    }
    return shape + ")";
}

void LookAt(const SceneObject& object) {
    std::ignore = Desktop::WidgetTree::AreaOf(object);
    for (int i = 0; i < object.ChildCount(); ++i) {
        LookAt(object.Child(i));
    }
}

/// A frame of the player: the hooks run, the cameras' commands are recorded, and it lays the
/// canvases out and takes a click.
void ShowFrame() {
    static auto& s_Pipeline = *new RenderPipeline;
    static auto& s_Context = *new ScriptableRenderContext;
    FrameLoop::Step(0.25F);
    s_Pipeline.Render(s_Context, 1080, 1920);
    for (const SceneObject* canvas : Desktop::WidgetTree::RootCanvases()) {
        LookAt(*canvas);
    }
    std::ignore = Desktop::WidgetTree::Click({540, 960}, {1080, 1920});
}

}  // namespace
}  // namespace QL::Platform

/// A stored prefab or scene, as an archive's entry gives it: read, copied, shown and unloaded.
void QL::Fuzz::TestInput(ByteView input) {
    using namespace Platform;
    static const bool s_Silenced = (SilenceConsole(), true);
    std::ignore = s_Silenced;

    Json stored;
    if (!Accepts<JsonError>([&] { stored = ParseJson(AsText(input)); })) {
        return;
    }

    SceneObject* prefab = nullptr;
    if (Accepts<JsonError>([&] { prefab = &LoadPrefab(stored); })) {
        SceneObject& copy = Instantiate(*prefab);
        Require(ShapeOf(copy) == ShapeOf(*prefab));
        ShowFrame();
        copy.Destroy();
        prefab->Destroy();
    }

    if (Accepts<JsonError>([&] { LoadSceneAdditively("Fuzzed", stored); })) {
        ShowFrame();
        auto unloading = UnloadScene("Fuzzed");
        Require(Settle(unloading));
    }
    FrameLoop::Step(0);
}
