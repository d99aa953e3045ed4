#pragma once

#include <memory>
#include <string>

#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace QL {

struct FadeSettings {
    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] bool AreValid() const { return RunTimeMaterial && IsEnabled; }

    bool IsEnabled = true;
    std::string ProfilerTag = "Screen Fade";
    Platform::RenderPassEvent RenderPassEvent =
        Platform::RenderPassEvent::AfterRenderingPostProcessing;
    /// Kept with the settings; the fade draws with RunTimeMaterial only.
    Platform::Handle<Platform::Material> Material;
    /// Set by the game at run time; never stored.
    Platform::Handle<Platform::Material> RunTimeMaterial;
};

/// Copies the camera image through the game's fade material.
class ScreenFadePass : public Platform::ScriptableRenderPass {
public:
    explicit ScreenFadePass(const FadeSettings* settings) : m_settings(settings) {}

    void Execute(Platform::ScriptableRenderContext& context,
                 const Platform::RenderingData& renderingData) override;

    const FadeSettings* m_settings;
};

/// Runs the fade for every camera while its settings are valid.
class ScreenFadeRenderFeature : public Platform::ScriptableRendererFeature {
public:
    static void Describe(Platform::TypeBuilder& type);

    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer,
                         Platform::RenderingData& renderingData) override;

    std::unique_ptr<ScreenFadePass> m_renderPass;
    FadeSettings Settings;
};

}  // namespace QL
