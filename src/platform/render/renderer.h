#pragma once

#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/command_buffer.h"
#include "platform/runtime/json.h"

namespace QL::Platform {

class Material;
class ScriptableRenderer;

struct CameraData {
    Camera* camera = nullptr;
    RenderTextureDescriptor cameraTargetDescriptor;
    bool postProcessEnabled = false;
    bool isStereoEnabled = false;
};

/// What the passes of one camera's rendering read.
struct RenderingData {
    CameraData cameraData;
    /// The volume values for this camera, blended before its passes run.
    const VolumeStack* volumeStack = nullptr;
};

/// Where recorded commands are executed: the boundary to the backend, which replays `Executed`.
/// Keeps the temporary targets that are alive so that the renderer can free them after a camera.
/// Main thread only.
class ScriptableRenderContext {
public:
    struct Entry {
        std::string buffer;
        Command command;
        /// The first command of a pass: the camera target is active again from here, unless the
        /// pass sets its own target.
        bool beginsPass = false;
    };

    /// Copies the buffer's commands; the buffer may be cleared or reused at once.
    void ExecuteCommandBuffer(const CommandBuffer& buffer);

    void DrawRenderers(RenderCommand::DrawRenderers draw) { Append({}, std::move(draw)); }
    /// Marks the next command as the first of a pass.
    void BeginPass() { m_BeginsPass = true; }
    void StartMultiEye() { Append({}, RenderCommand::StartMultiEye{}); }
    void StopMultiEye() { Append({}, RenderCommand::StopMultiEye{}); }

    [[nodiscard]] const std::vector<Entry>& Executed() const { return m_Executed; }
    /// "<buffer>: <command>" per entry; the buffer part is left out for direct draws.
    [[nodiscard]] std::vector<std::string> Lines() const;
    void Clear() {
        m_Executed.clear();
        m_BeginsPass = false;
    }

    [[nodiscard]] const std::set<int>& LiveTemporaries() const { return m_LiveTemporaries; }

private:
    void Append(const std::string& buffer, Command command);

    std::vector<Entry> m_Executed;
    std::set<int> m_LiveTemporaries;
    bool m_BeginsPass = false;
};

/// One step of a camera's rendering. The hooks run in this order for each camera: OnCameraSetup
/// and Configure, Execute, then after all passes OnCameraCleanup and OnFrameCleanup.
class ScriptableRenderPass {
public:
    ScriptableRenderPass() = default;
    ScriptableRenderPass(const ScriptableRenderPass&) = delete;
    ScriptableRenderPass& operator=(const ScriptableRenderPass&) = delete;
    virtual ~ScriptableRenderPass() = default;

    virtual void OnCameraSetup(CommandBuffer& /*cmd*/, const RenderingData& /*renderingData*/) {}
    virtual void Configure(CommandBuffer& /*cmd*/,
                           const RenderTextureDescriptor& /*cameraTextureDescriptor*/) {}
    virtual void Execute(ScriptableRenderContext& context, const RenderingData& renderingData) = 0;
    virtual void OnCameraCleanup(CommandBuffer& /*cmd*/) {}
    virtual void OnFrameCleanup(CommandBuffer& /*cmd*/) {}

    /// The target that the pass draws into, set before Execute; the camera target by default.
    void ConfigureTarget(RenderTargetIdentifier target) { m_Target = target; }
    void ConfigureClear(bool clearDepth, bool clearColor, Color color);

    [[nodiscard]] RenderTargetIdentifier Target() const { return m_Target; }

    RenderPassEvent renderPassEvent = static_cast<RenderPassEvent>(300);

private:
    friend class ScriptableRenderer;

    RenderTargetIdentifier m_Target;
    std::optional<RenderCommand::Clear> m_Clear;
};

/// Draws the visible objects of a layer mask whose shader passes carry one of the tags, in a
/// render-queue range, into the pass's target.
class DrawObjectsPass : public ScriptableRenderPass {
public:
    static constexpr int TransparentQueueMin = 2501;
    static constexpr int TransparentQueueMax = 5000;

    DrawObjectsPass(std::string profilerTag, RenderPassEvent event,
                    std::vector<std::string> shaderTags, int queueMin, int queueMax,
                    LayerMask layerMask);

    void Execute(ScriptableRenderContext& context, const RenderingData& renderingData) override;

    [[nodiscard]] const std::string& ProfilerTag() const { return m_ProfilerTag; }

private:
    std::string m_ProfilerTag;
    RenderCommand::DrawRenderers m_Draw;
};

/// A renderer asset's extension: it makes its passes in Create and enqueues them per camera.
class ScriptableRendererFeature : public Object {
public:
    /// Runs when the feature is made and whenever its settings change.
    virtual void Create() = 0;
    virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) = 0;

    bool isActive = true;
};

/// Runs its features' passes for each camera, ordered by event. Main thread only.
class ScriptableRenderer : public Object {
public:
    static void Describe(TypeBuilder& type);

    explicit ScriptableRenderer(std::string name = {}) : Object(std::move(name)) {}

    /// Takes the feature and runs its Create.
    ScriptableRendererFeature& AddFeature(std::unique_ptr<ScriptableRendererFeature> feature);

    /// Reads `[{"type": "<registered name>", "name": "...", <fields>...}, ...]` and adds each
    /// feature. Throws JsonError for a type that is no renderer feature; nothing is added then.
    void LoadFeatures(const Json& features, const JsonOptions& options = {});

    /// Only during AddRenderPasses.
    void EnqueuePass(ScriptableRenderPass& pass) { m_Queue.push_back(&pass); }

    [[nodiscard]] static RenderTargetIdentifier CameraColorTarget() {
        return RenderTargetIdentifier::CameraTarget();
    }

    /// Blends the camera's volumes, then runs `passes` and the features' passes by event, those
    /// of one event in that order; the temporary targets that they leave are released at the end.
    void Render(ScriptableRenderContext& context, Camera& camera,
                std::span<ScriptableRenderPass* const> passes = {});

private:
    [[nodiscard]] std::vector<ScriptableRendererFeature*> RendererFeatures() const;

    std::vector<std::unique_ptr<ScriptableRendererFeature>> m_Features;
    std::vector<ScriptableRenderPass*> m_Queue;
};

}  // namespace QL::Platform
