#pragma once

#include <vector>

#include "platform/render/renderer.h"

namespace QL::Platform {

/// Records each frame of every camera of the loaded scenes into a render context, for the GPU
/// service to replay. Main thread only.
class RenderPipeline {
public:
    /// The shader tags of what the object passes draw; canvases that a camera draws carry them.
    static constexpr const char* UnlitTag = "SRPDefaultUnlit";
    static constexpr const char* ForwardTag = "UniversalForward";
    /// The render queue of the widgets of a canvas that a camera draws.
    static constexpr int CanvasQueue = 3000;
    static constexpr int OpaqueQueueMax = 2500;
    /// Opaque objects are drawn between the pre-passes and the sky; transparent ones after every
    /// pass that comes before them.
    static constexpr auto OpaqueEvent = static_cast<RenderPassEvent>(250);
    static constexpr auto TransparentEvent = static_cast<RenderPassEvent>(475);

    RenderPipeline();
    RenderPipeline(const RenderPipeline&) = delete;
    RenderPipeline& operator=(const RenderPipeline&) = delete;
    ~RenderPipeline();

    /// Empties the context, then records, for every enabled camera from the lowest depth up and
    /// at the screen's size: its target cleared to its background colour, the opaque and the
    /// transparent objects of its culling mask and the passes of its renderer by event, and its
    /// target drawn onto the screen. A camera without a renderer renders with one that has no
    /// features.
    void Render(ScriptableRenderContext& context, int screenWidth, int screenHeight);

    /// The enabled cameras of the loaded scenes, lowest depth first; of equal depths, in the
    /// order of the scenes.
    [[nodiscard]] static std::vector<Camera*> Cameras();

private:
    class ObjectsPass;

    ScriptableRenderer m_DefaultRenderer;
    std::unique_ptr<ObjectsPass> m_Opaque;
    std::unique_ptr<ObjectsPass> m_Transparent;
};

}  // namespace QL::Platform
