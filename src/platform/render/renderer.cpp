/*
 * Runs the passes of one camera and records what they do into a context that a backend replays
 * later. Render blends the volumes, lets the active features enqueue their passes, sorts the queue
 * by event, then sets up and executes each pass in turn before a common cleanup. Buffers are
 * copied into the context when executed, so the order of those calls is the order of replay. The
 * context also follows which temporary targets are alive, which the cleanup relies on.
 */
#include "platform/render/renderer.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/runtime/type_registry.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace QL::Platform {

void ScriptableRenderContext::ExecuteCommandBuffer(const CommandBuffer& buffer) {
    for (const Command& command : buffer.Commands()) {
        Append(buffer.Name(), command);
    }
}

std::vector<std::string> ScriptableRenderContext::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(m_Executed.size());
    for (const Entry& entry : m_Executed) {
        lines.push_back(entry.buffer.empty() ? ToString(entry.command)
                                             : entry.buffer + ": " + ToString(entry.command));
    }
    return lines;
}

// Every recorded command comes through here, so the set of live temporaries matches the commands
// so far. It holds ids, not counts: getting one id twice leaves one entry, which a single release
// removes.
void ScriptableRenderContext::Append(const std::string& buffer, Command command) {
    if (const auto* made = std::get_if<RenderCommand::GetTemporary>(&command)) {
        m_LiveTemporaries.insert(made->id);
    } else if (const auto* freed = std::get_if<RenderCommand::ReleaseTemporary>(&command)) {
        m_LiveTemporaries.erase(freed->id);
    }
    // The exchange lowers the flag as it is read, so one command alone is marked after BeginPass.
    // If a pass's setup records nothing, the mark falls on the first command of its Execute.
    m_Executed.push_back({buffer, std::move(command), std::exchange(m_BeginsPass, false)});
}

void ScriptableRenderPass::ConfigureClear(bool clearDepth, bool clearColor, Color color) {
    m_Clear = RenderCommand::Clear{clearDepth, clearColor, color};
}

DrawObjectsPass::DrawObjectsPass(std::string profilerTag, RenderPassEvent event,
                                 std::vector<std::string> shaderTags, int queueMin, int queueMax,
                                 LayerMask layerMask)
    : m_ProfilerTag(std::move(profilerTag)),
      m_Draw{.layerMask = layerMask,
             .shaderTags = std::move(shaderTags),
             .queueMin = queueMin,
             .queueMax = queueMax} {
    // The event is a member of the base class, so it can not be set in the initialiser list.
    renderPassEvent = event;
}

void DrawObjectsPass::Execute(ScriptableRenderContext& context,
                              const RenderingData& /*renderingData*/) {
    // Passes a copy of the draw, so the pass can be executed again for the next camera.
    context.DrawRenderers(m_Draw);
}

void ScriptableRenderer::Describe(TypeBuilder& type) {
    type.PrivateProperty("rendererFeatures", &ScriptableRenderer::RendererFeatures);
}

ScriptableRendererFeature& ScriptableRenderer::AddFeature(
    std::unique_ptr<ScriptableRendererFeature> feature) {
    // The reference is to the feature on the heap, not to the vector's slot, so it stays valid
    // when later features make the vector grow.
    ScriptableRendererFeature& added = *m_Features.emplace_back(std::move(feature));
    added.Create();
    return added;
}

void ScriptableRenderer::LoadFeatures(const Json& features, const JsonOptions& options) {
    // Features gather here first, so that an entry that throws leaves the renderer's own list
    // untouched, even when the entries before it were good.
    std::vector<std::unique_ptr<ScriptableRendererFeature>> loaded;
    const Type& base = TypeOf<ScriptableRendererFeature>();
    for (const Json& entry : features) {
        const std::string typeName = entry.value("type", std::string());
        const Type* type = TypeRegistry::Find(typeName);
        if (!type || !base.IsAssignableFrom(*type)) {
            throw JsonError("Renderer feature type '" + typeName + "' is unknown.");
        }
        auto feature = type->CreateInstance<ScriptableRendererFeature>();
        if (!feature) {
            throw JsonError("Renderer feature type '" + typeName + "' is abstract.");
        }
        feature->SetName(entry.value("name", std::string()));
        // The fields are read before AddFeature runs Create, so Create builds its passes from the
        // loaded settings.
        ReadJson(entry, ObjectRef::To(*feature), options);
        loaded.push_back(std::move(feature));
    }
    for (auto& feature : loaded) {
        AddFeature(std::move(feature));
    }
}

// The pointers are borrowed; the renderer keeps ownership of the features.
std::vector<ScriptableRendererFeature*> ScriptableRenderer::RendererFeatures() const {
    std::vector<ScriptableRendererFeature*> features;
    features.reserve(m_Features.size());
    for (const auto& feature : m_Features) {
        features.push_back(feature.get());
    }
    return features;
}

void ScriptableRenderer::Render(ScriptableRenderContext& context, Camera& camera,
                                std::span<ScriptableRenderPass* const> passes) {
    VolumeStack& stack = camera.GetVolumeStack();
    // Blending comes before AddRenderPasses, so features already see this camera's values when
    // they decide what to enqueue.
    stack.Update(camera.GetTransform().Position());
    RenderingData data{.cameraData = {.camera = &camera,
                                      .cameraTargetDescriptor = camera.TargetDescriptor(),
                                      .postProcessEnabled = camera.renderPostProcessing,
                                      .isStereoEnabled = camera.stereoEnabled},
                       .volumeStack = &stack};

    // Assigning drops whatever was still queued. The caller's passes go in first and so run ahead
    // of the features' passes of the same event.
    m_Queue.assign(passes.begin(), passes.end());
    for (const auto& feature : m_Features) {
        if (feature->isActive) {
            feature->AddRenderPasses(*this, data);
        }
    }
    // Passes of one event keep the order in which they were enqueued.
    std::vector<std::pair<RenderPassEvent, std::size_t>> order;
    order.reserve(m_Queue.size());
    for (std::size_t i = 0; i < m_Queue.size(); ++i) {
        order.emplace_back(m_Queue[i]->renderPassEvent, i);
    }
    // Pairs compare by event and then by index, so the index settles ties. Events 475, 250, 475
    // become (250, 1), (475, 0), (475, 2).
    std::ranges::sort(order);
    std::vector<ScriptableRenderPass*> sorted;
    sorted.reserve(m_Queue.size());
    for (const auto& [event, index] : order) {
        sorted.push_back(m_Queue[index]);
    }
    m_Queue = std::move(sorted);
    // Leaves the member queue empty, so no borrowed pass pointers stay in it after this camera,
    // and a pass enqueued from a hook can not disturb the loops below.
    const std::vector<ScriptableRenderPass*> queue = std::exchange(m_Queue, {});

    for (ScriptableRenderPass* pass : queue) {
        // A pass draws into the camera target unless it names another, whatever the pass before
        // it left active.
        context.BeginPass();
        auto setup = CommandBufferPool::Get("Setup");
        // Pass objects are reused, so the target and clear of an earlier camera or frame are
        // dropped before the hooks choose new ones.
        pass->m_Target = CameraColorTarget();
        pass->m_Clear.reset();
        pass->OnCameraSetup(*setup, data);
        pass->Configure(*setup, data.cameraData.cameraTargetDescriptor);
        // The target is bound after the hooks' own commands, so a temporary that they create
        // exists by then. The clear follows, since it acts on the target that is active.
        if (pass->m_Target != CameraColorTarget()) {
            setup->SetRenderTarget(pass->m_Target);
        }
        if (pass->m_Clear) {
            setup->ClearRenderTarget(pass->m_Clear->clearDepth, pass->m_Clear->clearColor,
                                     pass->m_Clear->backgroundColor);
        }
        context.ExecuteCommandBuffer(*setup);
        CommandBufferPool::Release(std::move(setup));
        pass->Execute(context, data);
    }

    auto cleanup = CommandBufferPool::Get("Cleanup");
    // Two loops, so that each pass has had its OnCameraCleanup before the first OnFrameCleanup
    // runs.
    for (ScriptableRenderPass* pass : queue) {
        pass->OnCameraCleanup(*cleanup);
    }
    for (ScriptableRenderPass* pass : queue) {
        pass->OnFrameCleanup(*cleanup);
    }
    // Executed before the live set is read, so that temporaries which the passes released
    // themselves are not released twice. The buffer is then cleared, or its commands would be
    // recorded again below.
    context.ExecuteCommandBuffer(*cleanup);
    cleanup->Clear();
    // Temporaries that a pass leaves behind live until its camera is done, and no longer.
    for (const int id :
         std::vector<int>(context.LiveTemporaries().begin(), context.LiveTemporaries().end())) {
        cleanup->ReleaseTemporaryRT(id);
    }
    context.ExecuteCommandBuffer(*cleanup);
    CommandBufferPool::Release(std::move(cleanup));
}

}  // namespace QL::Platform
QL_REGISTER_TYPE(QL::Platform::ScriptableRenderer);
