/*
 * Applies a radial blur to the camera's colour image in place. Create builds the pass from the
 * stored settings, and AddRenderPasses gives it the current colour target before enqueuing it.
 * Execute then reads the strength and centre from the volume stack, shrinks the image, blurs it
 * into a second temporary and copies that back.
 */
#include "effects/radial_blur_render_feature.h"

#include "platform/runtime/console.h"
#include "platform/runtime/type_registry.h"

namespace QL {

using namespace Platform;

void RadialBlurRenderFeature::setting::Describe(TypeBuilder& type) {
    type.Field("PassName", &setting::PassName)
        .Field("RadialBlurMat", &setting::RadialBlurMat)
        .Field("passEvent", &setting::passEvent);
}

// The material handle and name are fixed here; changing the feature's settings reaches the pass
// only when Create builds a new one.
RadialBlurRenderFeature::RadialBlurPass::RadialBlurPass(RenderPassEvent event,
                                                        Handle<Material> material,
                                                        std::string passName)
    : mymat(std::move(material)), name(std::move(passName)) {
    renderPassEvent = event;
}

void RadialBlurRenderFeature::RadialBlurPass::Execute(ScriptableRenderContext& context,
                                                      const RenderingData& renderingData) {
    // The pass checks its own handle, because AddRenderPasses tests the one in the settings.
    const Material* material = mymat.Get();
    if (!material || !renderingData.cameraData.postProcessEnabled) {
        return;
    }
    // Fetched again on every execution, since the stack comes with the rendering data and may be
    // absent.
    radialBlur =
        renderingData.volumeStack ? renderingData.volumeStack->GetComponent<RadialBlur>() : nullptr;
    // The same threshold as RadialBlur::IsActive: a count of 1 means no blur, and no command
    // buffer is taken.
    if (!radialBlur || radialBlur->blurTimes.Value() < 2) {
        return;
    }
    const RenderTextureDescriptor& target = renderingData.cameraData.cameraTargetDescriptor;
    // Integer division: a 1920x1080 target with `downSamples` 4 gives 480x270. The declared range
    // starts at 1, which keeps the divisor from being zero.
    ssW = target.width / radialBlur->downSamples.Value();
    ssH = target.height / radialBlur->downSamples.Value();

    auto cmd = CommandBufferPool::Get(name);
    Temp1.Init("Temp1");
    BlurTex.Init("_BlurTex");
    cmd->GetTemporaryRT(Temp1.id, ssW, ssH, 0, FilterMode::Bilinear, RenderTextureFormat::ARGB32);
    // Full camera size, so the blurred result is scaled back up before the final copy.
    cmd->GetTemporaryRT(BlurTex.id, target);
    cmd->SetGlobalFloat(PropertyToId("_Loop"), static_cast<float>(radialBlur->blurTimes.Value()));
    cmd->SetGlobalFloat(PropertyToId("_X"), radialBlur->center_x.Value());
    cmd->SetGlobalFloat(PropertyToId("_Y"), radialBlur->center_y.Value());
    cmd->SetGlobalFloat(PropertyToId("_Blur"), radialBlur->blurIntensity.Value());
    // The blur reads Temp1 and writes BlurTex, so no blit has the same image as source and
    // destination. Only the middle one uses the material.
    cmd->Blit(m_Source, Temp1.Identifier());
    cmd->Blit(Temp1.Identifier(), BlurTex.Identifier(), material, 0);
    cmd->Blit(BlurTex.Identifier(), m_Source);
    // The releases are recorded behind the blits, so both textures last until the copy back is
    // done.
    cmd->ReleaseTemporaryRT(BlurTex.id);
    cmd->ReleaseTemporaryRT(Temp1.id);
    context.ExecuteCommandBuffer(*cmd);
    // The buffer goes back to the pool only after the context has been given its commands.
    CommandBufferPool::Release(std::move(cmd));
}

void RadialBlurRenderFeature::Describe(TypeBuilder& type) {
    type.Field("mysetitng", &RadialBlurRenderFeature::mysetitng);
}

void RadialBlurRenderFeature::Create() {
    m_ScriptablePass = std::make_unique<RadialBlurPass>(
        mysetitng.passEvent, mysetitng.RadialBlurMat, mysetitng.PassName);
}

void RadialBlurRenderFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                              RenderingData& /*renderingData*/) {
    if (!mysetitng.RadialBlurMat) {
        Console::Error("径向模糊材质球丢失！");
        return;
    }
    // Set before each enqueue, because the pass otherwise keeps the target from the previous call.
    m_ScriptablePass->setupmypass(ScriptableRenderer::CameraColorTarget());
    renderer.EnqueuePass(*m_ScriptablePass);
}

}  // namespace QL

QL_REGISTER_TYPE(QL::RadialBlurRenderFeature);
