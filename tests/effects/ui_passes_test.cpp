/*
 * Checks the passes that serve the user interface (blur, characters, a layer drawn into a texture,
 * and a fade) by the commands that one frame records on a render stage. Some of them run only for
 * the camera with the right tag, which the tests change to see the pass fall silent. The last test
 * needs no stage and looks up features by name, with a renderer that is replaced at the same
 * address.
 */
#include <optional>

#include <nlohmann/json.hpp>

#include "effects/render_pass_feature_blur.h"
#include "effects/render_pass_feature_extension.h"
#include "effects/render_pass_feature_live2d.h"
#include "effects/render_stage.h"
#include "effects/render_to_texture.h"
#include "effects/screen_fade_render_feature.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Platform;

// Keeps the lines that contain the part, in the order in which they were recorded.
std::vector<std::string> Matching(const std::vector<std::string>& lines, std::string_view part) {
    std::vector<std::string> found;
    std::ranges::copy_if(lines, std::back_inserter(found), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
    return found;
}

TEST(UIBlur, BlursTheUICameraDownAndUpIntoItsTexture) {
    Material material("Blur");
    RenderTexture blurred("BlurRT");
    RenderStage stage(1080, 1920, "UICamera");
    // Stands for the loader of assets: the name Blur gives the material, and any other reference
    // gives the texture.
    const JsonOptions options{.readReference = [&](const Json& json, const Type&) -> Tracked* {
        return json == "Blur" ? static_cast<Tracked*>(&material) : &blurred;
    }};
    stage.renderer.LoadFeatures(ParseJson(R"([{"type": "QL.RenderPassFeature_Blur",
        "name": "UIBlur", "settings": {"blurMaterial": "Blur", "blurRt": "BlurRT"}}])"),
                                options);
    // The radius is already on the material before a frame is rendered, so loading the feature is
    // what sets it.
    EXPECT_EQ(material.GetFloat(PropertyToId("_Radius")), 3);

    // By default the first level is half the camera, 540x960, and each further one half of that.
    // Pass 0 goes down the levels and pass 1 back up, and the last step up ends in the texture of
    // the settings instead of a temporary.
    EXPECT_THAT(
        stage.Render(),
        ElementsAre("Setup: GetTemporary _blurTempRT_0 540x960 format 0 depth 0 samples 1 Bilinear",
                    "Setup: GetTemporary _blurTempRT_1 270x480 format 0 depth 0 samples 1 Bilinear",
                    "Setup: GetTemporary _blurTempRT_2 135x240 format 0 depth 0 samples 1 Bilinear",
                    "BeginSample Blur Pass", "Blit camera -> _blurTempRT_0",
                    "Blit _blurTempRT_0 -> _blurTempRT_1 with pass 0",
                    "Blit _blurTempRT_1 -> _blurTempRT_2 with pass 0",
                    "Blit _blurTempRT_2 -> _blurTempRT_1 with pass 1",
                    "Blit _blurTempRT_1 -> _blurTempRT_0 with pass 1",
                    "Blit _blurTempRT_0 -> texture BlurRT with pass 1", "EndSample Blur Pass",
                    "Cleanup: ReleaseTemporary _blurTempRT_0",
                    "Cleanup: ReleaseTemporary _blurTempRT_1",
                    "Cleanup: ReleaseTemporary _blurTempRT_2"));

    // The feature is unchanged. The tag alone decides that this camera gets no blur.
    stage.camera->tag = "MainCamera";
    EXPECT_THAT(stage.Render(), IsEmpty());
}

TEST(UIBlur, HalvesItsLevelsDownToOnePixel) {
    Material material("Blur");
    RenderTexture blurred("BlurRT");
    RenderStage stage(12, 4, "UICamera");
    stage.Add<RenderPassFeature_Blur>([&](auto& feature) {
        // A down sampling of 1 leaves the first level at the camera's 12x4, so that four levels
        // are enough to reach the lower limit.
        feature.settings = {.downSample = 1,
                            .blurRadius = 1,
                            .iteration = 4,
                            .blurMaterial = &material,
                            .blurRt = &blurred};
    });
    const auto sizes = Matching(stage.Render(), "GetTemporary");
    ASSERT_EQ(sizes.size(), 4U);
    EXPECT_THAT(sizes[0], HasSubstr(" 12x4 "));
    EXPECT_THAT(sizes[1], HasSubstr(" 6x2 "));
    EXPECT_THAT(sizes[2], HasSubstr(" 3x1 "));
    // Halving 3x1 in whole numbers would give 1x0, and a texture needs at least one pixel each
    // way.
    EXPECT_THAT(sizes[3], HasSubstr(" 1x1 "));
}

TEST(UIBlur, WithoutItsTextureOrMaterialLogsOnceAndIsSkipped) {
    Material material("Blur");
    RenderStage stage(1080, 1920, "UICamera");
    stage.Add<RenderPassFeature_Blur>(
        [&](auto& feature) { feature.settings.blurMaterial = &material; });
    EXPECT_THAT(stage.Render(), IsEmpty());
    EXPECT_THAT(stage.Render(), IsEmpty());
    // Two frames were rendered but one message is expected, so the pass must not report again in
    // each frame.
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("blurRt")));

    RenderStage bare(1080, 1920, "UICamera");
    bare.Add<RenderPassFeature_Blur>();
    EXPECT_THAT(bare.Render(), IsEmpty());
    // Here both the material and the texture are missing, and only the material is named, as it is
    // looked at first.
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("blurMaterial")));
}

TEST(Live2D, DrawsTheCharacterLayerIntoAReducedGlobalTexture) {
    // An odd width shows the rounding: three quarters of 1079 are 809.25, cut to 809, and of 1920
    // they are 1440.
    RenderStage stage(1079, 1920, "UICamera");
    stage.Add<RenderPassFeature_Live2D>([](auto& feature) {
        // Bit 8 alone, which appears as 0x100 in the drawing line below.
        feature.settings.layerMask.value = 1U << 8;
        feature.settings.targetTextureName = "_Characters";
    });
    // The name is asked of the class and not of the feature, and it is known before the first
    // frame.
    EXPECT_EQ(RenderPassFeature_Live2D::RenderTargetName(), "_Characters");
    EXPECT_THAT(
        stage.Render(),
        ElementsAre("Setup: GetTemporary _Characters 809x1440 format 0 depth 0 samples 1 Bilinear",
                    "Setup: SetGlobalTexture _Characters = _Characters",
                    "Setup: SetRenderTarget _Characters",
                    "Setup: Clear depth true color true (0, 0, 0, 0)",
                    "DrawRenderers layers 0x100 tags Live2DUnlit queue 2501..5000",
                    "Cleanup: ReleaseTemporary _Characters"));

    stage.camera->tag = "Untagged";
    EXPECT_THAT(stage.Render(), IsEmpty());
}

TEST(RenderToTexture, DrawsALayerThroughItsMaterialForEveryCamera) {
    Material outline("Outline");
    RenderStage stage(320, 200);
    stage.Add<RenderToTexture>([&](auto& feature) {
        feature.settings.material = &outline;
        feature.settings.passName = "OutlinePass";
        feature.settings.cmdName = "Outline Draw";
        feature.settings.textureName = "_OutlineTex";
    });
    // Only the names and the material are set, so the rest shows defaults: all layers, the whole
    // queue range, and a texture of the camera's full size with depth.
    const std::vector<std::string> mono = {
        "Setup: GetTemporary _OutlineTex 320x200 format 0 depth 24 samples 1 Point",
        "Setup: SetRenderTarget _OutlineTex",
        "Setup: Clear depth true color true (0, 0, 0, 1)",
        "DrawRenderers layers 0xffffffff tags OutlinePass queue 0..5000 override Outline",
        "Outline Draw: SetGlobalTexture _OutlineTex = _OutlineTex",
        "Cleanup: ReleaseTemporary _OutlineTex"};
    EXPECT_EQ(stage.Render(), mono);

    stage.camera->stereoEnabled = true;
    const auto stereo = stage.Render();
    // Stereo adds just the two lines that enclose the drawing. It moves from index 3 to 4, between
    // the start at 3 and the stop at 5.
    ASSERT_EQ(stereo.size(), mono.size() + 2);
    EXPECT_EQ(stereo[3], "StartMultiEye");
    EXPECT_EQ(stereo[5], "StopMultiEye");
}

TEST(ScreenFade, BlitsThroughTheRunTimeMaterialWhileValid) {
    Material fade("Fade");
    RenderStage stage;
    auto& feature = stage.Add<ScreenFadeRenderFeature>();
    // A feature without a material is skipped quietly, with no line recorded.
    EXPECT_THAT(stage.Render(), IsEmpty());

    // Settings changed after the feature was added count from the next frame on.
    feature.Settings.RunTimeMaterial = &fade;
    EXPECT_THAT(stage.Render(), ElementsAre("Screen Fade: Blit camera -> active with Fade"));
    // The material is still there, so the switch alone has to stop the blit.
    feature.Settings.IsEnabled = false;
    EXPECT_THAT(stage.Render(), IsEmpty());
}

TEST(GetFeature, FindsTheLastFeatureOfANameAsTheRendererFirstListedThem) {
    // An optional keeps its value inside itself, so a second emplace builds the new renderer at
    // the address of the old one. That is what the end of this test depends on.
    std::optional<ScriptableRenderer> renderer;
    renderer.emplace();
    renderer->AddFeature(std::make_unique<ScreenFadeRenderFeature>()).SetName("Fade");
    auto& later = renderer->AddFeature(std::make_unique<ScreenFadeRenderFeature>());
    later.SetName("Fade");
    // This first lookup also fixes the list of features for this renderer, so the names have to be
    // set before it.
    EXPECT_EQ(RenderPassFeatureExtension::GetFeature(*renderer, "Fade"), &later);
    // Names are compared with their case.
    EXPECT_EQ(RenderPassFeatureExtension::GetFeature(*renderer, "fade"), nullptr);

    renderer->AddFeature(std::make_unique<ScreenFadeRenderFeature>()).SetName("Added");
    // The feature is in the renderer but was added after the first lookup, so it is not found.
    EXPECT_EQ(RenderPassFeatureExtension::GetFeature(*renderer, "Added"), nullptr);

    // A new renderer in the old one's place has features of its own.
    renderer.reset();
    renderer.emplace();
    auto& fresh = renderer->AddFeature(std::make_unique<ScreenFadeRenderFeature>());
    fresh.SetName("Added");
    // A list remembered by address alone would still find the old Fade here, through a pointer to
    // a feature that is gone.
    EXPECT_EQ(RenderPassFeatureExtension::GetFeature(*renderer, "Fade"), nullptr);
    EXPECT_EQ(RenderPassFeatureExtension::GetFeature(*renderer, "Added"), &fresh);
}

}  // namespace
}  // namespace QL::Testing
