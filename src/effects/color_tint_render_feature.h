#pragma once

#include <memory>

#include "effects/post_process_volumes.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace QL {

/// Tints the camera image through its material and blurs it `BlurTimes` times, from the stack's
/// ScreenBlur, whenever the camera has post-processing on.
class ColorTintPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* RenderTag = "ColorTint Effects";
    static inline const int TempTargetId = Platform::PropertyToId("_TempTargetColorTint");
    static inline const int MainTexId = Platform::PropertyToId("_MainTex");

    /// Logs an error and draws nothing without a shader.
    ColorTintPass(Platform::RenderPassEvent event, const Platform::Shader* shader);

    void Setup(Platform::RenderTargetIdentifier target) { currentTarget = target; }
    void Execute(Platform::ScriptableRenderContext& context,
                 const Platform::RenderingData& renderingData) override;

    const ScreenBlur* colorTint = nullptr;
    std::unique_ptr<Platform::Material> colorTintMaterial;
    Platform::RenderTargetIdentifier currentTarget;

private:
    void Render(Platform::CommandBuffer& cmd, const Platform::RenderingData& renderingData);
};

class ColorTintRenderFeature : public Platform::ScriptableRendererFeature {
public:
    struct Settings {
        static void Describe(Platform::TypeBuilder& type);

        /// Stored, but the pass always runs before post-processing.
        Platform::RenderPassEvent renderPassEvent =
            Platform::RenderPassEvent::BeforeRenderingPostProcessing;
        Platform::Handle<Platform::Shader> shader;
    };

    static void Describe(Platform::TypeBuilder& type);

    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer,
                         Platform::RenderingData& renderingData) override;

    Settings settings;
    std::unique_ptr<ColorTintPass> colorTintPass;
};

}  // namespace QL
