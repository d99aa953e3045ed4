/*
 * Renders a layer into a temporary texture and publishes it for later shaders. Create copies the
 * settings into the pass and derives the target handle from the texture name. For each camera,
 * AddRenderPasses hands that handle over, Configure allocates and clears the texture, Execute
 * draws and publishes, and OnFrameCleanup releases it. The handle is forgotten at cleanup, so
 * Setup has to come before each new round.
 */
#include "effects/render_to_texture.h"

#include "platform/runtime/type_registry.h"

namespace QL {

using namespace Platform;

// `passName` is the shader tag that selects what is drawn, whereas `bufferName` only names the
// command buffer.
RenderToTexturePass::RenderToTexturePass(LayerMask layerMask, Handle<Material> overrideMaterial,
                                         const std::string& passName, std::string bufferName,
                                         std::string globalName, Color background)
    : material(std::move(overrideMaterial)),
      filteringSettings{.layerMask = layerMask},
      shaderTagId(passName),
      cmdName(std::move(bufferName)),
      textureName(std::move(globalName)),
      clearColor(background) {}

void RenderToTexturePass::Configure(CommandBuffer& cmd,
                                    const RenderTextureDescriptor& cameraTextureDescriptor) {
    // Size, format and depth bits stay those of the camera; only multisampling is switched off.
    RenderTextureDescriptor descriptor = cameraTextureDescriptor;
    descriptor.msaaSamples = 1;
    cmd.GetTemporaryRT(destination.id, descriptor, FilterMode::Point);
    // Without this the draw in Execute would not go to the temporary texture.
    ConfigureTarget(destination.Identifier());
    ConfigureClear(true, true, clearColor);
}

void RenderToTexturePass::Execute(ScriptableRenderContext& context,
                                  const RenderingData& renderingData) {
    auto cmd = CommandBufferPool::Get(cmdName);
    const bool stereo = renderingData.cameraData.isStereoEnabled;
    if (stereo) {
        context.StartMultiEye();
    }
    // The draw goes straight to the context and not into `cmd`, which carries only the global
    // binding. Only shader passes with the one tag and objects inside the layer and queue limits
    // are included.
    context.DrawRenderers({.layerMask = filteringSettings.layerMask,
                           .shaderTags = {shaderTagId},
                           .queueMin = filteringSettings.queueMin,
                           .queueMax = filteringSettings.queueMax,
                           .overrideMaterial = material.Get()});
    if (stereo) {
        // Left running, the next camera's passes would all render for both eyes.
        context.StopMultiEye();
    }
    // Executed after the draw, so the name is bound once the texture has its content.
    cmd->SetGlobalTexture(PropertyToId(textureName), destination.Identifier());
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(std::move(cmd));
}

void RenderToTexturePass::OnFrameCleanup(CommandBuffer& cmd) {
    // The camera's own target was not allocated here and must not be released. Resetting the
    // handle keeps a second cleanup from using the old one.
    if (!destination.IsCameraTarget()) {
        cmd.ReleaseTemporaryRT(destination.id);
        destination = RenderTargetHandle();
    }
}

void RenderToTexture::Settings::Describe(TypeBuilder& type) {
    type.Field("Event", &Settings::Event)
        .Field("layerMask", &Settings::layerMask)
        .Field("material", &Settings::material)
        .Field("passName", &Settings::passName)
        .Field("cmdName", &Settings::cmdName)
        .Field("textureName", &Settings::textureName)
        .Field("clearColor", &Settings::clearColor);
}

void RenderToTexture::Describe(TypeBuilder& type) {
    type.Field("settings", &RenderToTexture::settings);
}

void RenderToTexture::Create() {
    pass = std::make_unique<RenderToTexturePass>(settings.layerMask, settings.material,
                                                 settings.passName, settings.cmdName,
                                                 settings.textureName, settings.clearColor);
    pass->renderPassEvent = settings.Event;
    // The same name serves for the temporary and for the global binding made in Execute.
    destination.Init(settings.textureName);
}

void RenderToTexture::AddRenderPasses(ScriptableRenderer& renderer,
                                      RenderingData& /*renderingData*/) {
    // Needed on every call, because OnFrameCleanup clears the handle held by the pass.
    pass->Setup(destination);
    renderer.EnqueuePass(*pass);
}

}  // namespace QL

QL_REGISTER_TYPE(QL::RenderToTexture);
