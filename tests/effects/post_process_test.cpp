/*
 * Runs the colour tint, depth of field and radial blur features on a render stage and compares the
 * commands of a frame, line by line, with the expected ones. Parameters come from volume
 * components in the stage's profile, while shaders and materials are given to a feature before it
 * is added. Errors are gathered as they are logged and taken by the tests, which thereby also
 * check how often a message appears.
 */
#include <nlohmann/json.hpp>

#include "effects/color_tint_render_feature.h"
#include "effects/dof_blur_render_feature.h"
#include "effects/radial_blur_render_feature.h"
#include "effects/render_stage.h"
#include "platform/runtime/json.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Platform;

// The features take a pointer to a shader that is not const, hence the casts where this one is
// handed over.
const Shader s_Shader("Effect", 2);

// A value counts only while its override state is set, so both are written together. With the
// state off, a parameter falls back to its default.
void Override(auto& parameter, auto value) {
    parameter.value = value;
    parameter.overrideState = true;
}

TEST(ColorTint, TintsThenBlursThroughADownSampledTemporary) {
    // The sizes show how the division rounds: 101x51 by 2 gives 50x25, and 3x2 by 4 would give 0x0
    // but is held at 1x1. The first case has no blur, so the tint alone is drawn.
    const struct {
        int blurTimes;
        int downSampling;
        int width;
        int height;
        const char* size;
    } cases[] = {{0, 1, 1080, 1920, "1080x1920"}, {2, 2, 101, 51, "50x25"}, {1, 4, 3, 2, "1x1"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.size);
        RenderStage stage(each.width, each.height);
        auto& blur = stage.profile.Add<ScreenBlur>();
        Override(blur.BlurTimes, each.blurTimes);
        Override(blur.RTDownSampling, each.downSampling);
        Override(blur.BlurRange, 2.5F);
        Override(blur.colorChange, Color{1, 0, 0, 1});
        auto& feature = stage.Add<ColorTintRenderFeature>([](auto& tint) {
            tint.settings.shader = const_cast<Shader*>(&s_Shader);
            // Asks for another event than the one the pass is found to have below, which shows
            // that this setting does not decide when the pass runs.
            tint.settings.renderPassEvent = RenderPassEvent::BeforeRendering;
        });

        std::vector<std::string> expected = {
            "ColorTint Effects: SetGlobalTexture _MainTex = camera",
            "ColorTint Effects: GetTemporary _TempTargetColorTint " + std::string(each.size) +
                " format 9 depth 0 samples 1 Trilinear",
            "ColorTint Effects: Blit camera -> _TempTargetColorTint",
            "ColorTint Effects: Blit _TempTargetColorTint -> camera with pass 0"};
        // Each blur is a round trip: a plain copy into the temporary, then pass 1 back to the
        // camera. Two blurs therefore add four lines.
        for (int i = 0; i < each.blurTimes; ++i) {
            expected.emplace_back("ColorTint Effects: Blit camera -> _TempTargetColorTint");
            expected.emplace_back(
                "ColorTint Effects: Blit _TempTargetColorTint -> camera with pass 1");
        }
        // The release is recorded under another buffer's name than the drawing, as it belongs to
        // the camera's cleanup and comes after all blits.
        expected.emplace_back("Cleanup: ReleaseTemporary _TempTargetColorTint");
        EXPECT_EQ(stage.Render(), expected);

        EXPECT_EQ(feature.Name(), "ColorTintPass");
        EXPECT_EQ(feature.colorTintPass->renderPassEvent,
                  RenderPassEvent::BeforeRenderingPostProcessing);
        const Material& material = *feature.colorTintPass->colorTintMaterial;
        EXPECT_EQ(material.GetColor(PropertyToId("_ColorTint")), (Color{1, 0, 0, 1}));
        EXPECT_EQ(material.GetFloat(PropertyToId("_BlurRange")), 2.5F);
        // Nothing above sets this one, so it shows a default reaching the material.
        EXPECT_EQ(material.GetFloat(PropertyToId("_BlurRate")), 1);
    }
}

TEST(ColorTint, WithoutAShaderLogsAndDrawsNothing) {
    RenderStage stage;
    stage.Add<ColorTintRenderFeature>();
    EXPECT_THAT(stage.Render(), IsEmpty());
    // One missing shader gives two messages, the second because no material could be made from it.
    EXPECT_THAT(TakeErrors(),
                ElementsAre("There is no ColorTint Shader!", "There is no Color Tint Material!"));
}

TEST(DOFBlur, BlursOnlyWithIntensityAndSwitchesItsKeyword) {
    RenderStage stage(64, 32);
    auto& dof = stage.profile.Add<DOFBlur>();
    auto& feature = stage.Add<DOFBlurRenderFeature>(
        [](auto& blur) { blur.dofShader = const_cast<Shader*>(&s_Shader); });
    EXPECT_EQ(feature.m_renderPass->renderPassEvent, RenderPassEvent::AfterRenderingPostProcessing);
    // The component is in the profile, but its intensity has not been overridden, and the default
    // draws nothing.
    EXPECT_THAT(stage.Render(), IsEmpty());

    Override(dof.BlurIntensity, 0.5F);
    Override(dof.Iteration, 2);
    Override(dof.testDOFBlur, 1);
    // After the first copy, each of the two iterations goes to the camera with pass 0 and back
    // into the temporary with pass 1.
    const std::vector<std::string> twice = {
        "Render DOF Blur: SetGlobalTexture _MainTex = camera",
        std::string("Render DOF Blur: GetTemporary _TempTargetTestBlur 64x32 format 9 depth 0 ") +
            "samples 1 Trilinear",
        "Render DOF Blur: Blit camera -> _TempTargetTestBlur",
        "Render DOF Blur: Blit _TempTargetTestBlur -> camera with pass 0",
        "Render DOF Blur: Blit camera -> _TempTargetTestBlur with pass 1",
        "Render DOF Blur: Blit _TempTargetTestBlur -> camera with pass 0",
        "Render DOF Blur: Blit camera -> _TempTargetTestBlur with pass 1",
        "Render DOF Blur: ReleaseTemporary _TempTargetTestBlur"};
    EXPECT_EQ(stage.Render(), twice);
    const Material& material = *feature.m_renderPass->dofBlurMat;
    EXPECT_EQ(material.GetFloat(PropertyToId("_FocusPower")), 0.5F);
    EXPECT_EQ(material.GetFloat(PropertyToId("_FarBlurScale")), 1);
    // Near and far scales were not overridden, so these are their defaults beside the intensity of
    // 0.5.
    EXPECT_EQ(material.GetFloat(PropertyToId("_NearBlurScale")), 0.95F);
    EXPECT_TRUE(material.IsKeywordEnabled("_TESTDOF"));

    // Only the state is cleared and the value stays 1. The keyword must go off again in the next
    // frame, as the material is kept between frames and would otherwise hold on to it.
    dof.testDOFBlur.overrideState = false;
    static_cast<void>(stage.Render());
    EXPECT_FALSE(material.IsKeywordEnabled("_TESTDOF"));
}

TEST(DOFBlur, WithoutAShaderLogsOnceAndThenEveryFrameThatItDrawsNothing) {
    RenderStage stage;
    Override(stage.profile.Add<DOFBlur>().BlurIntensity, 1.0F);
    stage.Add<DOFBlurRenderFeature>();
    // The message about the shader is there before any frame has been rendered, so it comes from
    // adding the feature. Taking it here leaves only the messages of the frames for the check
    // below.
    EXPECT_THAT(TakeErrors(), ElementsAre("找不到景深模糊的shader!"));
    EXPECT_THAT(stage.Render(), IsEmpty());
    EXPECT_THAT(stage.Render(), IsEmpty());
    // One message for each of the two frames.
    EXPECT_THAT(TakeErrors(), ElementsAre("景深模糊的材质创建失败!", "景深模糊的材质创建失败!"));
}

TEST(RadialBlur, BlursFromTwoTimesOnAndLogsEveryFrameWithoutItsMaterial) {
    Material material("Radial");
    RenderStage stage(1080, 1920);
    auto& radial = stage.profile.Add<RadialBlur>();
    stage.Add<RadialBlurRenderFeature>(
        [&](auto& feature) { feature.mysetitng.RadialBlurMat = &material; });
    // The material is set, but the default number of blurs is too low for the pass to run.
    EXPECT_THAT(stage.Render(), IsEmpty());

    Override(radial.blurTimes, 3);
    Override(radial.downSamples, 2);
    Override(radial.blurIntensity, 0.25F);
    // Beyond the range of the parameter on purpose: the shader is given 1 as _X below, while _Y
    // keeps its default of 0.5.
    Override(radial.center_x, 5.0F);
    // Only Temp1 is reduced, 1080x1920 by 2 to 540x960, while _BlurTex keeps the camera's size.
    // The three blurs are handed over as _Loop and do not add blits.
    EXPECT_THAT(stage.Render(),
                ElementsAre("Radial Blur Pass: GetTemporary Temp1 540x960 format 0 depth 0 "
                            "samples 1 Bilinear",
                            "Radial Blur Pass: GetTemporary _BlurTex 1080x1920 format 0 depth 24 "
                            "samples 1 Point",
                            "Radial Blur Pass: SetGlobalFloat _Loop = 3",
                            "Radial Blur Pass: SetGlobalFloat _X = 1",
                            "Radial Blur Pass: SetGlobalFloat _Y = 0.5",
                            "Radial Blur Pass: SetGlobalFloat _Blur = 0.25",
                            "Radial Blur Pass: Blit camera -> Temp1",
                            "Radial Blur Pass: Blit Temp1 -> _BlurTex with pass 0",
                            "Radial Blur Pass: Blit _BlurTex -> camera",
                            "Radial Blur Pass: ReleaseTemporary _BlurTex",
                            "Radial Blur Pass: ReleaseTemporary Temp1"));

    RenderStage bare;
    bare.Add<RadialBlurRenderFeature>();
    static_cast<void>(bare.Render());
    static_cast<void>(bare.Render());
    EXPECT_THAT(TakeErrors(), ElementsAre("径向模糊材质球丢失！", "径向模糊材质球丢失！"));
}

TEST(PostProcessing, NoEffectRunsForACameraWithoutIt) {
    Material material("Radial");
    RenderStage stage;
    // RTDownSampling has a value but no override state, so its 2 must be ignored and the temporary
    // keeps the full 1080x1920. BlurTimes has both and gives the two blits with pass 1 that are
    // counted below.
    stage.profile.LoadComponents(ParseJson(R"([{"type": "QL.ScreenBlur",
        "BlurTimes": {"value": 2, "overrideState": true}, "RTDownSampling": {"value": 2}}])"));
    Override(stage.profile.Add<DOFBlur>().BlurIntensity, 1.0F);
    Override(stage.profile.Add<RadialBlur>().blurTimes, 4);
    stage.Add<ColorTintRenderFeature>(
        [](auto& tint) { tint.settings.shader = const_cast<Shader*>(&s_Shader); });
    stage.Add<DOFBlurRenderFeature>(
        [](auto& blur) { blur.dofShader = const_cast<Shader*>(&s_Shader); });
    stage.Add<RadialBlurRenderFeature>(
        [&](auto& feature) { feature.mysetitng.RadialBlurMat = &material; });
    // All three effects have to be seen at work first, or the empty frame at the end could have
    // another cause.
    const auto lines = stage.Render();
    EXPECT_THAT(
        lines, ::testing::Contains("ColorTint Effects: GetTemporary _TempTargetColorTint 1080x1920 "
                                   "format 9 depth 0 samples 1 Trilinear"));
    EXPECT_EQ(std::ranges::count(lines,
                                 "ColorTint Effects: Blit _TempTargetColorTint -> camera "
                                 "with pass 1"),
              2);
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr("Render DOF Blur")));
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr("Radial Blur Pass")));

    // The camera's switch alone stops all of them, though their parameters still ask for drawing.
    stage.camera->renderPostProcessing = false;
    EXPECT_THAT(stage.Render(), IsEmpty());
}

}  // namespace
}  // namespace QL::Testing
