/*
 * Turns the scenes' enabled cameras into one frame of recorded commands. Render empties the
 * context, takes the cameras in depth order and puts the work of each between a begin and an end
 * command; in between, the renderer sorts the two shared object passes in among those of its
 * features. The object passes live as long as the pipeline and are reused from camera to camera.
 */
#include "platform/render/render_pipeline.h"

#include <algorithm>

#include "platform/scene/scene_object.h"
#include "platform/scene/search.h"

namespace QL::Platform {

/// Draws the objects of a render-queue range and of the camera's culling mask.
class RenderPipeline::ObjectsPass final : public ScriptableRenderPass {
public:
    ObjectsPass(RenderPassEvent event, int queueMin, int queueMax) {
        renderPassEvent = event;
        m_Draw.shaderTags = {UnlitTag, ForwardTag};
        m_Draw.queueMin = queueMin;
        m_Draw.queueMax = queueMax;
    }

    void Execute(ScriptableRenderContext& context, const RenderingData& renderingData) override {
        // The pass is shared by the cameras, so the mask is set anew for each; the context takes
        // the draw by value, so draws already recorded keep theirs.
        m_Draw.layerMask = renderingData.cameraData.camera->cullingMask;
        context.DrawRenderers(m_Draw);
    }

private:
    RenderCommand::DrawRenderers m_Draw;
};

RenderPipeline::RenderPipeline()
    : m_DefaultRenderer("Default Renderer"),
      m_Opaque(std::make_unique<ObjectsPass>(OpaqueEvent, 0, OpaqueQueueMax)),
      m_Transparent(std::make_unique<ObjectsPass>(TransparentEvent, OpaqueQueueMax + 1, 5000)) {}

RenderPipeline::~RenderPipeline() = default;

std::vector<Camera*> RenderPipeline::Cameras() {
    std::vector<Camera*> cameras;
    (void)FindObject([&cameras](const SceneObject& object) {
        if (auto* camera = object.GetComponent<Camera>();
            camera && camera->Enabled() && object.ActiveInHierarchy() && !object.IsDoomed()) {
            cameras.push_back(camera);
        }
        return false;
    });
    std::ranges::stable_sort(cameras, {}, [](const Camera* camera) { return camera->depth; });
    return cameras;
}

void RenderPipeline::Render(ScriptableRenderContext& context, int screenWidth, int screenHeight) {
    context.Clear();
    // A screen size of 0 becomes 1, since a target needs at least one pixel a side.
    const int width = std::max(screenWidth, 1);
    const int height = std::max(screenHeight, 1);
    ScriptableRenderPass* const objectPasses[] = {m_Opaque.get(), m_Transparent.get()};
    for (Camera* camera : Cameras()) {
        camera->pixelWidth = width;
        camera->pixelHeight = height;
        auto begin = CommandBufferPool::Get("Camera");
        begin->Add(RenderCommand::BeginCamera{camera, width, height});
        begin->SetRenderTarget(RenderTargetIdentifier::CameraTarget());
        begin->ClearRenderTarget(true, true, camera->backgroundColor);
        context.ExecuteCommandBuffer(*begin);
        // The context has copied the commands; without this, the second execution below would
        // record the camera's start and clear again.
        begin->Clear();

        ScriptableRenderer* renderer = camera->GetRenderer();
        (renderer ? *renderer : m_DefaultRenderer).Render(context, *camera, objectPasses);

        begin->Add(RenderCommand::EndCamera{});
        context.ExecuteCommandBuffer(*begin);
        CommandBufferPool::Release(std::move(begin));
    }
}

}  // namespace QL::Platform
