#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "effects/post_process_volumes.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace QL {

/// Blurs the camera image toward a centre, from the stack's RadialBlur.
class RadialBlurRenderFeature : public Platform::ScriptableRendererFeature {
public:
    struct setting {  // NOLINT(readability-identifier-naming): its stored name
        static void Describe(Platform::TypeBuilder& type);

        std::string PassName = "Radial Blur Pass";
        Platform::Handle<Platform::Material> RadialBlurMat;
        Platform::RenderPassEvent passEvent = Platform::RenderPassEvent::AfterRenderingTransparents;
    };

    class RadialBlurPass : public Platform::ScriptableRenderPass {
    public:
        RadialBlurPass(Platform::RenderPassEvent event,
                       Platform::Handle<Platform::Material> material, std::string name);

        /// The image that the pass blurs in place: the setter of `Source`.
        void setupmypass(Platform::RenderTargetIdentifier source) { m_Source = source; }
        [[nodiscard]] Platform::RenderTargetIdentifier Source() const { return m_Source; }

        void Execute(Platform::ScriptableRenderContext& context,
                     const Platform::RenderingData& renderingData) override;

        const RadialBlur* radialBlur = nullptr;
        Platform::Handle<Platform::Material> mymat;
        std::string name;
        Platform::RenderTargetHandle BlurTex;
        Platform::RenderTargetHandle Temp1;
        std::int32_t ssW = 0;
        std::int32_t ssH = 0;

    private:
        Platform::RenderTargetIdentifier m_Source;
    };

    static void Describe(Platform::TypeBuilder& type);

    void Create() override;
    /// Logs an error for every camera while the material is missing, and enqueues nothing then.
    void AddRenderPasses(Platform::ScriptableRenderer& renderer,
                         Platform::RenderingData& renderingData) override;

    setting mysetitng;
    std::unique_ptr<RadialBlurPass> m_ScriptablePass;
};

}  // namespace QL
