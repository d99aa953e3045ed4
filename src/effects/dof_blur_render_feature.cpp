/*
 * Blurs the camera's colour target with two shader passes, driven by the DOFBlur component of the
 * volume stack. Create builds the pass from the settings and the shader; AddRenderPasses then
 * gives it the target and enqueues it, so Create must have run. Execute returns early without a
 * material, post-processing or a positive intensity, and otherwise records its work into one
 * pooled command buffer.
 */
#include "effects/dof_blur_render_feature.h"

#include "platform/runtime/console.h"
#include "platform/runtime/type_registry.h"

namespace QL {

using namespace Platform;

void DOFBlurSettings::Describe(TypeBuilder& type) {
    type.Field("IsEnabled", &DOFBlurSettings::IsEnabled)
        .Field("RenderPassEvent", &DOFBlurSettings::RenderPassEvent);
}

DOFBlurPass::DOFBlurPass(const DOFBlurSettings& settings, const Shader* shader)
    : m_settings(settings), dofShader(shader) {
    // Copied once, so a later change of the setting needs a new pass to take effect.
    renderPassEvent = settings.RenderPassEvent;
    if (!shader) {
        Console::Error("找不到景深模糊的shader!");
        return;
    }
    dofBlurMat = std::make_unique<Material>(*shader);
}

void DOFBlurPass::Execute(ScriptableRenderContext& context, const RenderingData& renderingData) {
    if (!dofBlurMat) {
        Console::Error("景深模糊的材质创建失败!");
        return;
    }
    if (!renderingData.cameraData.postProcessEnabled) {
        return;
    }
    dof = renderingData.volumeStack ? renderingData.volumeStack->GetComponent<DOFBlur>() : nullptr;
    // A missing component is no error here: like an intensity of zero, it means no blur.
    if (!dof || dof->BlurIntensity.Value() <= 0) {
        return;
    }

    auto cmd = CommandBufferPool::Get(RenderTag);
    const Camera& camera = *renderingData.cameraData.camera;
    Material& material = *dofBlurMat;
    material.SetFloat(FocusPowerId, dof->BlurIntensity.Value());
    // The shader gets hundredths: a farBlurScale of 200 arrives as 2.
    material.SetFloat(FarBlurScaleId, dof->farBlurScale.Value() / 100);
    material.SetFloat(NearBlurScaleId, dof->nearBlurScale.Value() / 100);
    // The material keeps its keywords between runs, so they are switched only when the state
    // differs. Values other than 0 and 1 leave the keyword as it is.
    const bool keywordOn = material.IsKeywordEnabled(TestKeyword);
    if (dof->testDOFBlur.Value() == 1 && !keywordOn) {
        material.EnableKeyword(TestKeyword);
    } else if (dof->testDOFBlur.Value() == 0 && keywordOn) {
        material.DisableKeyword(TestKeyword);
    }
    cmd->SetGlobalTexture(MainTexId, currentTarget);
    cmd->GetTemporaryRT(TempTargetId, camera.ScaledPixelWidth(), camera.ScaledPixelHeight(), 0,
                        FilterMode::Trilinear, RenderTextureFormat::DefaultHDR);
    const auto temporary = RenderTargetIdentifier::Property(TempTargetId);
    cmd->Blit(currentTarget, temporary);
    // The two targets take turns, since a draw cannot read what it writes. An Iteration of 2 makes
    // four draws after the copy, and 0 leaves the camera's image untouched.
    for (int i = 0; i < dof->Iteration.Value(); ++i) {
        cmd->Blit(temporary, currentTarget, &material, 0);
        cmd->Blit(currentTarget, temporary, &material, 1);
    }
    // Recorded after the last blit that uses the texture.
    cmd->ReleaseTemporaryRT(TempTargetId);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(std::move(cmd));
}

void DOFBlurRenderFeature::Describe(TypeBuilder& type) {
    type.Field("Settings", &DOFBlurRenderFeature::Settings)
        .Field("dofShader", &DOFBlurRenderFeature::dofShader);
}

void DOFBlurRenderFeature::Create() {
    m_renderPass = std::make_unique<DOFBlurPass>(Settings, dofShader.Get());
}

void DOFBlurRenderFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                           RenderingData& /*renderingData*/) {
    m_renderPass->Setup(ScriptableRenderer::CameraColorTarget());
    renderer.EnqueuePass(*m_renderPass);
}

}  // namespace QL

QL_REGISTER_TYPE(QL::DOFBlurRenderFeature);
