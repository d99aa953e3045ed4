
/*
 * Draws a scene of texts and a blurred picture through a camera with five full-screen effects, and
 * counts the textures, framebuffers and rasterised texts that are made once the first frames are
 * over. The setup goes from the window to the scene, then to the shaders, materials and features,
 * and last to the volume that holds the effects' parameters. Each frame steps the scene, renders
 * it into a context and gives that to the window. The targets allow none of the three counts to
 * rise.
 */
#include "desktop/window.h"
#include "effects/color_tint_render_feature.h"
#include "effects/dof_blur_render_feature.h"
#include "effects/radial_blur_render_feature.h"
#include "effects/render_pass_feature_blur.h"
#include "effects/screen_fade_render_feature.h"
#include "platform/render/render_pipeline.h"
#include "platform/scene/application.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/search.h"
#include "platform/ui/widgets.h"
#include "support/effect_shaders.h"
#include "targets.h"

namespace QL::Bench {
namespace {

using namespace Platform;

/// Texts on a canvas that the camera draws, and over everything, with a picture of the UI blur.
constexpr const char* Scene = R"({"objects": [
    {"name": "Camera", "components": [{"type": "QL.Platform.Camera", "fields": {
        "renderPostProcessing": true, "tag": "UICamera"}}]},
    {"name": "World", "components": [
        {"type": "QL.Platform.UI.Canvas", "fields": {"worldCamera": "Camera"}}], "children": [
        {"name": "Title", "components": [
            {"type": "QL.Platform.UI.Rectangle", "fields": {"size": {"x": 800, "y": 120}}},
            {"type": "QL.Platform.UI.Text", "fields": {"text": "第一章", "fontSize": 72}}]}]},
    {"name": "Overlay", "components": [{"type": "QL.Platform.UI.Canvas"}], "children": [
        {"name": "Blurred", "components": [
            {"type": "QL.Platform.UI.Rectangle", "fields": {"size": {"x": 540, "y": 960}}},
            {"type": "QL.Platform.UI.Image"}]},
        {"name": "Step", "components": [
            {"type": "QL.Platform.UI.Rectangle", "fields": {"size": {"x": 600, "y": 80}}},
            {"type": "QL.Platform.UI.Text", "fields": {"text": "Loading"}}]}]}]})";

// T is deduced from both arguments, so the value has to have the parameter's exact type: 2.0F for
// a float and 2 for an int, or the call does not compile.
template <class T>
void Override(VolumeParameter<T>& parameter, T value) {
    parameter.value = value;
    parameter.overrideState = true;
}

/// Frames of a camera with every full-screen effect and texts, in a hidden window, once warm.
/// Counts what the drawing makes in them.
void FrameWithCameraEffectsAndTexts(benchmark::State& state) {
    Desktop::UseOffscreenDriver(true);
    std::unique_ptr<Desktop::Window> window;
    try {
        window = Desktop::Window::Open({.hidden = true});
    } catch (const std::runtime_error& error) {
        // Where no window can be opened, the benchmark is reported as skipped with the reason, and
        // the other benchmarks still run.
        state.SkipWithError(error.what());
        return;
    }
    Application::Environment& environment = Application::GetEnvironment();
    // Set before the scene is loaded, so that its components find the size of the surface they are
    // drawn on from the start.
    environment.screenWidth = window->PixelWidth();
    environment.screenHeight = window->PixelHeight();
    LoadLaunchScene("Drawing", Scene);

    // Owns the shaders, of which the materials and features get references or plain pointers.
    // Growing the vector moves the owners and not the shaders, so those stay valid. Being declared
    // before the materials and the renderer, it is destroyed after them.
    std::vector<std::unique_ptr<Shader>> shaders;
    const auto material = [&](const char* file) {
        return std::make_unique<Material>(*shaders.emplace_back(Testing::EffectShader(file)));
    };
    const auto radial = material("radial_blur.glsl");
    const auto blur = material("ui_blur.glsl");
    const auto fade = material("screen_fade.glsl");
    fade->SetFloat(PropertyToId("_FadeAmount"), 0.25F);
    // Half the width and height of the 540 by 960 rectangle that shows it. The blur feature gets
    // it as its target below, and the image named Blurred as its texture.
    RenderTexture blurred("Blurred", 270, 480);
    ScriptableRenderer renderer;
    const auto add = [&renderer]<class Feature>(std::unique_ptr<Feature> feature) {
        renderer.AddFeature(std::move(feature));
    };
    auto tint = std::make_unique<ColorTintRenderFeature>();
    tint->settings.shader = shaders.emplace_back(Testing::EffectShader("color_tint.glsl")).get();
    add(std::move(tint));
    auto dof = std::make_unique<DOFBlurRenderFeature>();
    dof->dofShader = shaders.emplace_back(Testing::EffectShader("dof_blur.glsl")).get();
    add(std::move(dof));
    auto radialFeature = std::make_unique<RadialBlurRenderFeature>();
    radialFeature->mysetitng.RadialBlurMat = radial.get();
    add(std::move(radialFeature));
    auto uiBlur = std::make_unique<RenderPassFeature_Blur>();
    uiBlur->settings.blurMaterial = blur.get();
    uiBlur->settings.blurRt = &blurred;
    add(std::move(uiBlur));
    auto fadeFeature = std::make_unique<ScreenFadeRenderFeature>();
    fadeFeature->Settings.RunTimeMaterial = fade.get();
    add(std::move(fadeFeature));

    VolumeProfile profile;
    auto& screenBlur = profile.Add<ScreenBlur>();
    Override(screenBlur.colorChange, Color{1, 0.9F, 0.8F, 1});
    Override(screenBlur.BlurTimes, 2);
    Override(screenBlur.BlurRange, 2.0F);
    Override(screenBlur.RTDownSampling, 2);
    auto& depth = profile.Add<DOFBlur>();
    Override(depth.BlurIntensity, 3.0F);
    Override(depth.Iteration, 2);
    auto& radialBlur = profile.Add<RadialBlur>();
    Override(radialBlur.blurTimes, 4);
    Override(radialBlur.blurIntensity, 1.0F);
    SceneObject::Create("Volume").AddComponent<Volume>().sharedProfile = &profile;
    // The names looked up here are those in Scene. The result is dereferenced at once, so an
    // object renamed there has to be renamed here too.
    FindObjectNamed("Camera")->GetComponent<Camera>()->SetRenderer(&renderer);
    FindObjectNamed("Blurred")->GetComponent<UI::Image>()->SetTexture(&blurred);

    RenderPipeline pipeline;
    ScriptableRenderContext context;
    const auto frame = [&] {
        (void)FrameLoop::Step(1.0F / 30);
        pipeline.Render(context, window->PixelWidth(), window->PixelHeight());
        window->Render(&context);
    };
    // Lets the textures, framebuffers and texts that the first frames need come into being before
    // the count starts.
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    // Has to be a copy: a reference could follow the running totals, and each difference below
    // would then be 0. If 12 textures were made by now and 13 at the end, the counter shows 1.
    const Desktop::GlesRenderer::Counts warm = window->Made();
    for ([[maybe_unused]] auto iteration : state) {
        frame();
    }
    const Desktop::GlesRenderer::Counts& made = window->Made();
    state.counters["textures made"] = made.textures - warm.textures;
    state.counters["framebuffers made"] = made.framebuffers - warm.framebuffers;
    state.counters["texts rasterised"] = made.rasterisedTexts - warm.rasterisedTexts;
}

BENCHMARK(FrameWithCameraEffectsAndTexts)->Iterations(60)->Unit(benchmark::kMillisecond);

// The fixed iteration count is part of the registered name, so a change of Iterations(60) has to
// be repeated here.
constexpr const char* Drawing = "FrameWithCameraEffectsAndTexts/iterations:60";

[[maybe_unused]] const Target Targets[] = {
    Target::AtMost(Drawing, "textures made", 0),
    Target::AtMost(Drawing, "framebuffers made", 0),
    Target::AtMost(Drawing, "texts rasterised", 0),
};

}  // namespace
}  // namespace QL::Bench
