/*
 * Draws a tint and a blur over the camera's colour target. The feature builds the pass in Create;
 * AddRenderPasses then hands it the current target and enqueues it, so Create has to come first.
 * Execute takes the values from the volume stack's ScreenBlur, and Render records the draws into a
 * pooled command buffer.
 */
#include "effects/color_tint_render_feature.h"

#include "platform/runtime/console.h"
#include "platform/runtime/type_registry.h"

namespace QL {

using namespace Platform;

ColorTintPass::ColorTintPass(RenderPassEvent event, const Shader* shader) {
    renderPassEvent = event;
    if (!shader) {
        // The pass still exists without a shader; its null material makes each Execute log and
        // return.
        Console::Error("There is no ColorTint Shader!");
        return;
    }
    colorTintMaterial = std::make_unique<Material>(*shader);
}

void ColorTintPass::Execute(ScriptableRenderContext& context, const RenderingData& renderingData) {
    if (!colorTintMaterial) {
        Console::Error("There is no Color Tint Material!");
        return;
    }
    if (!renderingData.cameraData.postProcessEnabled) {
        return;
    }
    // Fetched anew for each run that gets this far, as Render reads its values through this
    // pointer without a check.
    colorTint =
        renderingData.volumeStack ? renderingData.volumeStack->GetComponent<ScreenBlur>() : nullptr;
    if (!colorTint) {
        Console::Error("Get Volume Component failed...");
        return;
    }
    auto cmd = CommandBufferPool::Get(RenderTag);
    Render(*cmd, renderingData);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(std::move(cmd));
}

void ColorTintPass::Render(CommandBuffer& cmd, const RenderingData& renderingData) {
    Material& material = *colorTintMaterial;
    material.SetColor(PropertyToId("_ColorTint"), colorTint->colorChange.Value());
    material.SetFloat(PropertyToId("_BlurRange"), colorTint->BlurRange.Value());
    material.SetFloat(PropertyToId("_BlurRate"), static_cast<float>(colorTint->BlurRate.Value()));
    cmd.SetGlobalTexture(MainTexId, currentTarget);

    const Camera& camera = *renderingData.cameraData.camera;
    const int downSampling = colorTint->RTDownSampling.Value();
    // Integer division sets the size: 1080 pixels with a down-sampling of 4 give 270, and 1 keeps
    // the full size.
    cmd.GetTemporaryRT(TempTargetId, camera.ScaledPixelWidth() / downSampling,
                       camera.ScaledPixelHeight() / downSampling, 0, FilterMode::Trilinear,
                       RenderTextureFormat::DefaultHDR);
    const auto temporary = RenderTargetIdentifier::Property(TempTargetId);
    // A draw cannot sample the target it writes, so the image is copied out and drawn back through
    // the material. Each round below does the same with shader pass 1 on the previous result:
    // BlurTimes = 3 makes 2 + 3 * 2 = 8 blits, and 0 leaves only pass 0.
    cmd.Blit(currentTarget, temporary);
    cmd.Blit(temporary, currentTarget, &material, 0);
    for (int i = 0; i < colorTint->BlurTimes.Value(); ++i) {
        cmd.Blit(currentTarget, temporary);
        cmd.Blit(temporary, currentTarget, &material, 1);
    }
}

void ColorTintRenderFeature::Settings::Describe(TypeBuilder& type) {
    type.Field("renderPassEvent", &Settings::renderPassEvent).Field("shader", &Settings::shader);
}

void ColorTintRenderFeature::Describe(TypeBuilder& type) {
    type.Field("settings", &ColorTintRenderFeature::settings);
}

void ColorTintRenderFeature::Create() {
    SetName("ColorTintPass");
    colorTintPass = std::make_unique<ColorTintPass>(RenderPassEvent::BeforeRenderingPostProcessing,
                                                    settings.shader.Get());
}

void ColorTintRenderFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                             RenderingData& /*renderingData*/) {
    colorTintPass->Setup(ScriptableRenderer::CameraColorTarget());
    // The renderer is given a reference, so the feature keeps ownership and the pass must outlive
    // its turn in the queue.
    renderer.EnqueuePass(*colorTintPass);
}

}  // namespace QL

QL_REGISTER_TYPE(QL::ColorTintRenderFeature);
