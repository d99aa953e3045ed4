/*
 * Declares a pass that draws a filtered set of objects into its own texture, and the feature that
 * configures and enqueues it. The feature owns the pass and keeps the lasting copy of the target
 * handle; the pass holds a working copy that is handed over through Setup and dropped at cleanup.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace QL {

/// Draws the objects of a layer through an override material into a temporary texture, for every
/// camera, and publishes it under `textureName`.
class RenderToTexturePass : public Platform::ScriptableRenderPass {
public:
    // Limits which objects are drawn. The constructor sets only the layer mask, so the queue
    // limits keep their defaults, and 0 to 5000 takes in opaque and transparent objects alike.
    struct FilteringSettings {
        int queueMin = 0;
        int queueMax = 5000;
        Platform::LayerMask layerMask;
        std::uint32_t renderingLayerMask = 0xFFFFFFFFu;
        bool excludeMotionVectorObjects = false;
    };

    RenderToTexturePass(Platform::LayerMask layerMask,
                        Platform::Handle<Platform::Material> overrideMaterial,
                        const std::string& passName, std::string bufferName, std::string globalName,
                        Platform::Color background);

    // Must be called before Configure, which allocates under this handle's id.
    void Setup(Platform::RenderTargetHandle target) { destination = target; }

    void Configure(Platform::CommandBuffer& cmd,
                   const Platform::RenderTextureDescriptor& cameraTextureDescriptor) override;
    /// Multi-eye rendering that it starts for a stereo camera is stopped after the draw.
    void Execute(Platform::ScriptableRenderContext& context,
                 const Platform::RenderingData& renderingData) override;
    // Releases what Configure allocated and resets `destination`.
    void OnFrameCleanup(Platform::CommandBuffer& cmd) override;

    Platform::RenderTargetHandle destination;
    // Read through the handle at each draw, not resolved once at construction.
    Platform::Handle<Platform::Material> material;
    FilteringSettings filteringSettings;
    std::string shaderTagId;
    std::string cmdName;
    std::string textureName;
    Platform::Color clearColor;
};

class RenderToTexture : public Platform::ScriptableRendererFeature {
public:
    // Read only in Create, so an edit takes effect when the pass is next built.
    struct Settings {
        static void Describe(Platform::TypeBuilder& type);

        Platform::RenderPassEvent Event = Platform::RenderPassEvent::AfterRenderingPrePasses;
        // Every layer is drawn until the mask is narrowed.
        Platform::LayerMask layerMask{Platform::LayerMask::Everything};
        Platform::Handle<Platform::Material> material;
        std::string passName;
        std::string cmdName;
        std::string textureName;
        // Opaque black, so pixels without objects have an alpha of 1.
        Platform::Color clearColor{0, 0, 0, 1};
    };

    static void Describe(Platform::TypeBuilder& type);

    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer,
                         Platform::RenderingData& renderingData) override;

    Settings settings;
    // Null until Create has run; AddRenderPasses relies on it being set.
    std::unique_ptr<RenderToTexturePass> pass;
    Platform::RenderTargetHandle destination;
};

}  // namespace QL
