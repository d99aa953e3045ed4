#pragma once

#include <memory>
#include <string>

#include "platform/render/renderer.h"

namespace QL {

/// Draws the character models of a layer, whose shader passes are tagged "Live2DUnlit", into a
/// reduced temporary texture for the camera tagged "UICamera", and publishes it globally.
// NOLINTNEXTLINE(readability-identifier-naming): the name the renderer asset stores
class RenderPassFeature_Live2D : public Platform::ScriptableRendererFeature {
public:
    struct Live2DRenderPassSettings {
        static void Describe(Platform::TypeBuilder& type);

        std::string targetTextureName = "_Live2DModelTex";
        Platform::RenderTextureFormat format = Platform::RenderTextureFormat::ARGB32;
        float downScale = 0.75F;
        Platform::LayerMask layerMask;
    };

    class Live2DRenderPass : public Platform::DrawObjectsPass {
    public:
        explicit Live2DRenderPass(const Live2DRenderPassSettings& settings);

        void OnCameraSetup(Platform::CommandBuffer& cmd,
                           const Platform::RenderingData& renderingData) override;
        void OnCameraCleanup(Platform::CommandBuffer& cmd) override;

        Live2DRenderPassSettings m_Settings;
        Platform::RenderTargetHandle m_RenderTargetHandle;
    };

    /// The global name of the texture; shared by every instance, set by the pass built last.
    [[nodiscard]] static const std::string& RenderTargetName() { return s_RenderTargetName; }
    static void SetRenderTargetName(std::string name) { s_RenderTargetName = std::move(name); }

    static void Describe(Platform::TypeBuilder& type);

    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer,
                         Platform::RenderingData& renderingData) override;

    Live2DRenderPassSettings settings;
    std::unique_ptr<Live2DRenderPass> m_ScriptablePass;

private:
    static inline std::string s_RenderTargetName;
};

}  // namespace QL
