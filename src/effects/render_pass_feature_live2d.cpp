/*
 * Draws tagged character models into a reduced off-screen texture for the UI camera and makes it
 * available to shaders under a global name. The pass supplies only the target setup and cleanup;
 * the drawing itself is left to DrawObjectsPass. Create must run before AddRenderPasses, which
 * dereferences the pass.
 */
#include "effects/render_pass_feature_live2d.h"

#include "platform/runtime/type_registry.h"

namespace QL {

using namespace Platform;

void RenderPassFeature_Live2D::Live2DRenderPassSettings::Describe(TypeBuilder& type) {
    type.Field("targetTextureName", &Live2DRenderPassSettings::targetTextureName)
        .Field("format", &Live2DRenderPassSettings::format)
        .Field("downScale", &Live2DRenderPassSettings::downScale)
        .Field("layerMask", &Live2DRenderPassSettings::layerMask);
}

// The base class receives the whole filter: shader tag, transparent queue range and layer mask.
// The settings are copied, so later edits need another Create.
RenderPassFeature_Live2D::Live2DRenderPass::Live2DRenderPass(
    const Live2DRenderPassSettings& settings)
    : DrawObjectsPass("Live2DCharacterPass", RenderPassEvent::AfterRenderingSkybox, {"Live2DUnlit"},
                      TransparentQueueMin, TransparentQueueMax, settings.layerMask),
      m_Settings(settings) {
    // Writes the name shared by all instances, while the handle on the next line belongs to this
    // pass alone.
    SetRenderTargetName(settings.targetTextureName);
    m_RenderTargetHandle.Init(settings.targetTextureName);
}

void RenderPassFeature_Live2D::Live2DRenderPass::OnCameraSetup(CommandBuffer& cmd,
                                                               const RenderingData& renderingData) {
    RenderTextureDescriptor descriptor = renderingData.cameraData.cameraTargetDescriptor;
    descriptor.colorFormat = m_Settings.format;
    // The product is truncated: at 0.75 a 1920x1080 camera gives 1440x810, and a width of 1366
    // gives 1024.
    descriptor.width =
        static_cast<int>(m_Settings.downScale * static_cast<float>(descriptor.width));
    descriptor.height =
        static_cast<int>(m_Settings.downScale * static_cast<float>(descriptor.height));
    // Works on a copy of the camera's descriptor, so these changes do not affect the camera
    // target.
    descriptor.msaaSamples = 1;
    descriptor.depthBufferBits = 0;
    descriptor.useMipMap = false;
    cmd.GetTemporaryRT(m_RenderTargetHandle.id, descriptor, FilterMode::Bilinear);
    ConfigureTarget(m_RenderTargetHandle.Identifier());
    // Cleared to zero alpha, so pixels that no model covers stay transparent when the texture is
    // composited.
    ConfigureClear(true, true, Color{0, 0, 0, 0});
    // Binds the texture before anything is drawn into it; shaders that sample it later see the
    // finished content.
    cmd.SetGlobalTexture(PropertyToId(RenderTargetName()), m_RenderTargetHandle.Identifier());
}

void RenderPassFeature_Live2D::Live2DRenderPass::OnCameraCleanup(CommandBuffer& cmd) {
    // Pairs with the allocation in OnCameraSetup and uses the same id.
    cmd.ReleaseTemporaryRT(m_RenderTargetHandle.id);
}

void RenderPassFeature_Live2D::Describe(TypeBuilder& type) {
    type.Field("settings", &RenderPassFeature_Live2D::settings);
}

void RenderPassFeature_Live2D::Create() {
    m_ScriptablePass = std::make_unique<Live2DRenderPass>(settings);
}

void RenderPassFeature_Live2D::AddRenderPasses(ScriptableRenderer& renderer,
                                               RenderingData& renderingData) {
    // Other cameras neither allocate the texture nor draw the models.
    if (renderingData.cameraData.camera->tag == "UICamera") {
        renderer.EnqueuePass(*m_ScriptablePass);
    }
}

}  // namespace QL

QL_REGISTER_TYPE(QL::RenderPassFeature_Live2D);
