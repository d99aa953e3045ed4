#pragma once

#include <memory>
#include <string>

#include "platform/render/render_target.h"
#include "platform/render/volume.h"
#include "platform/scene/component.h"

namespace QL::Platform {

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

    std::string tag = "Untagged";
    int pixelWidth = 1;
    int pixelHeight = 1;
    RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
    bool renderPostProcessing = false;
    bool stereoEnabled = false;

private:
    std::unique_ptr<VolumeStack> m_VolumeStack;
};

}  // namespace QL::Platform
