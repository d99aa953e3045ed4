#pragma once

#include <memory>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace QL {

/// Blurs what the camera tagged "UICamera" sees into `blurRt`, down and up a chain of halved
/// temporaries. Without `blurMaterial` or `blurRt` the pass logs one error and is skipped.
// NOLINTNEXTLINE(readability-identifier-naming): the name the renderer asset stores
class RenderPassFeature_Blur : public Platform::ScriptableRendererFeature {
public:
    struct BlurPassSettings {
        static void Describe(Platform::TypeBuilder& type);

        int downSample = 2;
        float blurRadius = 3;
        int iteration = 3;
        Platform::Handle<Platform::Material> blurMaterial;
        Platform::Handle<Platform::RenderTexture> blurRt;
    };

    class BlurRenderPass : public Platform::ScriptableRenderPass {
    public:
        /// Sets "_Radius" on the material once; the level count is fixed from here on.
        explicit BlurRenderPass(const BlurPassSettings& settings);

        /// Whether the pass can run; logs the first time that it cannot.
        [[nodiscard]] bool CanRun();

        void OnCameraSetup(Platform::CommandBuffer& cmd,
                           const Platform::RenderingData& renderingData) override;
        void Execute(Platform::ScriptableRenderContext& context,
                     const Platform::RenderingData& renderingData) override;
        void OnCameraCleanup(Platform::CommandBuffer& cmd) override;

        const BlurPassSettings& m_Settings;
        std::string m_ProfilingSampler = "Blur Pass";
        std::vector<int> m_BlurTempTexIds;
        int m_BlurRadius;

    private:
        bool m_Reported = false;
    };

    static void Describe(Platform::TypeBuilder& type);

    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer,
                         Platform::RenderingData& renderingData) override;

    BlurPassSettings settings;
    std::unique_ptr<BlurRenderPass> m_ScriptablePass;
};

}  // namespace QL
