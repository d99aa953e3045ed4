/*
 * Blurs the colour image of the UI camera into a render texture through a chain of shrinking
 * temporaries. Create builds the pass and fixes the number of levels; AddRenderPasses enqueues it
 * only for the right camera and only if CanRun agrees. OnCameraSetup allocates the levels, Execute
 * walks down and back up through them, and OnCameraCleanup releases them. All three go through the
 * same id list, so its length must not change in between.
 */
#include "effects/render_pass_feature_blur.h"

#include <fmt/format.h>

#include "platform/runtime/console.h"
#include "platform/runtime/type_registry.h"

namespace QL {

using namespace Platform;

void RenderPassFeature_Blur::BlurPassSettings::Describe(TypeBuilder& type) {
    type.Field("downSample", &BlurPassSettings::downSample)
        .Field("blurRadius", &BlurPassSettings::blurRadius)
        .Field("iteration", &BlurPassSettings::iteration)
        .Field("blurMaterial", &BlurPassSettings::blurMaterial)
        .Field("blurRt", &BlurPassSettings::blurRt);
}

// `m_Settings` refers to the feature's own settings, which must outlive the pass. Edits to
// `downSample` or the handles therefore show at once, while `iteration` and `blurRadius` are read
// only here. An `iteration` of 3 gives _blurTempRT_0 to _blurTempRT_2.
RenderPassFeature_Blur::BlurRenderPass::BlurRenderPass(const BlurPassSettings& settings)
    : m_Settings(settings), m_BlurRadius(PropertyToId("_Radius")) {
    for (int i = 0; i < settings.iteration; ++i) {
        m_BlurTempTexIds.push_back(PropertyToId(fmt::format("_blurTempRT_{}", i)));
    }
    if (Material* material = settings.blurMaterial.Get()) {
        material->SetFloat(m_BlurRadius, settings.blurRadius);
    }
}

bool RenderPassFeature_Blur::BlurRenderPass::CanRun() {
    // Names one missing item at a time, the material first. The flag belongs to the pass, so a
    // pass rebuilt by Create can log again.
    const char* missing = !m_Settings.blurMaterial ? "blurMaterial"
                          : !m_Settings.blurRt     ? "blurRt"
                                                   : nullptr;
    if (missing && !m_Reported) {
        m_Reported = true;
        Console::Error(fmt::format("The UI blur has no {}; it is skipped.", missing));
    }
    // Execute uses level 0 and computes size() - 1, so an empty chain must not get through. An
    // `iteration` of 0 or less ends here without a message.
    return !missing && !m_BlurTempTexIds.empty();
}

void RenderPassFeature_Blur::BlurRenderPass::OnCameraSetup(CommandBuffer& cmd,
                                                           const RenderingData& renderingData) {
    RenderTextureDescriptor descriptor = renderingData.cameraData.cameraTargetDescriptor;
    descriptor.depthBufferBits = 0;
    // Guards the division against a stored value of 0 or less.
    const int downSample = std::max(m_Settings.downSample, 1);
    descriptor.width /= downSample;
    descriptor.height /= downSample;
    // Each level is half the one before: 1920x1080 with `downSample` 2 and three levels gives
    // 960x540, 480x270 and 240x135. The lower bound of 1 stops a long chain from halving down to a
    // size of zero.
    for (const int id : m_BlurTempTexIds) {
        cmd.GetTemporaryRT(id, descriptor, FilterMode::Bilinear);
        descriptor.width = std::max(descriptor.width / 2, 1);
        descriptor.height = std::max(descriptor.height / 2, 1);
    }
}

void RenderPassFeature_Blur::BlurRenderPass::Execute(ScriptableRenderContext& context,
                                                     const RenderingData& /*renderingData*/) {
    const Material* material = m_Settings.blurMaterial.Get();
    const RenderTexture* target = m_Settings.blurRt.Get();
    // Checked again because the handles are read live from the settings and may have changed since
    // CanRun.
    if (!material || !target) {
        return;
    }
    auto cmd = CommandBufferPool::Get();
    cmd->BeginSample(m_ProfilingSampler);
    const auto level = [this](std::size_t i) {
        return RenderTargetIdentifier::Property(m_BlurTempTexIds[i]);
    };
    // A plain copy without the material; the size of level 0 does the first reduction.
    cmd->Blit(ScriptableRenderer::CameraColorTarget(), level(0));
    for (std::size_t i = 1; i < m_BlurTempTexIds.size(); ++i) {
        cmd->Blit(level(i - 1), level(i), material, 0);
    }
    // The index is unsigned, so the test comes before the decrement. With three levels i takes the
    // values 1 and 0, giving blits 2 to 1 and 1 to 0; with one level the body never runs.
    for (std::size_t i = m_BlurTempTexIds.size() - 1; i-- > 0;) {
        cmd->Blit(level(i + 1), level(i), material, 1);
    }
    // The last upward step leaves the chain and writes the result that outlives the frame.
    cmd->Blit(level(0), RenderTargetIdentifier::Of(*target), material, 1);
    cmd->EndSample(m_ProfilingSampler);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(std::move(cmd));
}

void RenderPassFeature_Blur::BlurRenderPass::OnCameraCleanup(CommandBuffer& cmd) {
    for (const int id : m_BlurTempTexIds) {
        cmd.ReleaseTemporaryRT(id);
    }
}

void RenderPassFeature_Blur::Describe(TypeBuilder& type) {
    type.Field("settings", &RenderPassFeature_Blur::settings);
}

void RenderPassFeature_Blur::Create() {
    // The pass keeps a reference to `settings`, which is declared before the pass and so is
    // destroyed after it.
    m_ScriptablePass = std::make_unique<BlurRenderPass>(settings);
    m_ScriptablePass->renderPassEvent = RenderPassEvent::AfterRenderingPostProcessing;
}

void RenderPassFeature_Blur::AddRenderPasses(ScriptableRenderer& renderer,
                                             RenderingData& renderingData) {
    // The tag is tested first, so other cameras never trigger the message in CanRun.
    if (renderingData.cameraData.camera->tag == "UICamera" && m_ScriptablePass->CanRun()) {
        renderer.EnqueuePass(*m_ScriptablePass);
    }
}

}  // namespace QL

QL_REGISTER_TYPE(QL::RenderPassFeature_Blur);
