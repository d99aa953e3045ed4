#pragma once

#include <memory>
#include <string>

#include "platform/render/render_target.h"
#include "platform/render/volume.h"
#include "platform/runtime/math.h"
#include "platform/scene/component.h"

namespace QL::Platform {

class ScriptableRenderer;

/// Renders the scene from its object's place into its colour target. Main thread only.
class Camera : public Component {
public:
    static void Describe(TypeBuilder& type);

    /// The size of the colour target, after the render scale.
    [[nodiscard]] int ScaledPixelWidth() const { return pixelWidth; }
    [[nodiscard]] int ScaledPixelHeight() const { return pixelHeight; }

    /// The colour target as passes see it.
    [[nodiscard]] RenderTextureDescriptor TargetDescriptor() const {
        return {.width = pixelWidth,
                .height = pixelHeight,
                .colorFormat = colorFormat,
                .depthBufferBits = 24,
                .msaaSamples = 1};
    }

    /// The volume values that reach this camera, made on first use.
    [[nodiscard]] VolumeStack& GetVolumeStack();

    /// Null renders with a renderer that has no features.
    [[nodiscard]] ScriptableRenderer* GetRenderer() const { return m_Renderer.Get(); }
    void SetRenderer(Handle<ScriptableRenderer> renderer) { m_Renderer = std::move(renderer); }

    /// Cameras render from the lowest depth up, each over what those before it drew.
    float depth = 0;
    /// What the camera's target is cleared to; where its alpha is below 1, the cameras of lower
    /// depth show through.
    Color backgroundColor = {0.19F, 0.3F, 0.47F, 1};
    /// The layers whose objects the camera draws.
    LayerMask cullingMask{LayerMask::Everything};
    std::string tag = "Untagged";
    int pixelWidth = 1;
    int pixelHeight = 1;
    RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
    bool renderPostProcessing = false;
    bool stereoEnabled = false;

private:
    std::unique_ptr<VolumeStack> m_VolumeStack;
    Handle<ScriptableRenderer> m_Renderer;
};

}  // namespace QL::Platform
