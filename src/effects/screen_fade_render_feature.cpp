/*
 * Adds a full-screen blit to the frame, drawn with a material that the game sets at run time.
 * Create builds the pass around a pointer to the feature's own Settings, AddRenderPasses queues it
 * while those settings are valid, and Execute reads them again when it records the blit.
 */
#include "effects/screen_fade_render_feature.h"

#include "platform/runtime/type_registry.h"

namespace QL {

using namespace Platform;

void FadeSettings::Describe(TypeBuilder& type) {
    type.Field("IsEnabled", &FadeSettings::IsEnabled)
        .Field("ProfilerTag", &FadeSettings::ProfilerTag)
        .Field("RenderPassEvent", &FadeSettings::RenderPassEvent)
        .Field("Material", &FadeSettings::Material);
}

void ScreenFadePass::Execute(ScriptableRenderContext& context,
                             const RenderingData& /*renderingData*/) {
    // The handle can have become empty since the pass was queued.
    const Platform::Material* material = m_settings->RunTimeMaterial.Get();
    if (!material) {
        return;
    }
    auto cmd = CommandBufferPool::Get(m_settings->ProfilerTag);
    cmd->Blit(ScriptableRenderer::CameraColorTarget(), RenderTargetIdentifier::Active(), material);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(std::move(cmd));
}

void ScreenFadeRenderFeature::Describe(TypeBuilder& type) {
    type.Field("Settings", &ScreenFadeRenderFeature::Settings);
}

void ScreenFadeRenderFeature::Create() {
    // The pass sees later changes to Settings through this pointer; the event below is copied and
    // changes only with another Create.
    m_renderPass = std::make_unique<ScreenFadePass>(&Settings);
    m_renderPass->renderPassEvent = Settings.RenderPassEvent;
}

void ScreenFadeRenderFeature::AddRenderPasses(ScriptableRenderer& renderer,
                                              RenderingData& /*renderingData*/) {
    if (Settings.AreValid()) {
        renderer.EnqueuePass(*m_renderPass);
    }
}

}  // namespace QL

QL_REGISTER_TYPE(QL::ScreenFadeRenderFeature);
