#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/render/render_target.h"
#include "platform/runtime/math.h"

namespace QL::Platform {

class Camera;
class Material;

/// The commands that a backend executes, in recorded order. A material is borrowed for the frame.
namespace RenderCommand {

struct GetTemporary {
    int id = 0;
    RenderTextureDescriptor descriptor;
    FilterMode filter = FilterMode::Point;
};
struct ReleaseTemporary {
    int id = 0;
};
/// A full-screen copy; through one pass of the material, or all of them for pass -1.
struct Blit {
    RenderTargetIdentifier source;
    RenderTargetIdentifier destination;
    const Material* material = nullptr;
    int pass = -1;
};
struct SetGlobalTexture {
    int id = 0;
    RenderTargetIdentifier target;
};
struct SetGlobalFloat {
    int id = 0;
    float value = 0;
};
struct SetRenderTarget {
    RenderTargetIdentifier target;
};
struct Clear {
    bool clearDepth = true;
    bool clearColor = true;
    Color backgroundColor = {};
};
/// Objects of the mask's layers whose shader passes carry one of the tags, in the queue range.
struct DrawRenderers {
    LayerMask layerMask;
    std::vector<std::string> shaderTags;
    int queueMin = 0;
    int queueMax = 5000;
    const Material* overrideMaterial = nullptr;
};
struct BeginSample {
    std::string name;
};
struct EndSample {
    std::string name;
};
struct StartMultiEye {};
struct StopMultiEye {};
/// From here to EndCamera the camera target is a target of its own, of the given size.
struct BeginCamera {
    const Camera* camera = nullptr;
    int width = 1;
    int height = 1;
};
/// Draws the camera target onto the screen, over what is there by its alpha, and lets it go.
struct EndCamera {};

}  // namespace RenderCommand

using Command =
    std::variant<RenderCommand::GetTemporary, RenderCommand::ReleaseTemporary, RenderCommand::Blit,
                 RenderCommand::SetGlobalTexture, RenderCommand::SetGlobalFloat,
                 RenderCommand::SetRenderTarget, RenderCommand::Clear, RenderCommand::DrawRenderers,
                 RenderCommand::BeginSample, RenderCommand::EndSample, RenderCommand::StartMultiEye,
                 RenderCommand::StopMultiEye, RenderCommand::BeginCamera, RenderCommand::EndCamera>;

/// One line per command, as in "Blit camera -> _Temp with pass 0"; for logs and tests.
[[nodiscard]] std::string ToString(const Command& command);

/// A list of commands recorded now and executed later through a render context. Main thread only.
class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : m_Name(std::move(name)) {}

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    [[nodiscard]] const std::vector<Command>& Commands() const { return m_Commands; }
    void Clear() { m_Commands.clear(); }

    /// A size below 1 is taken as 1.
    void GetTemporaryRT(int id, RenderTextureDescriptor descriptor,
                        FilterMode filter = FilterMode::Point);
    void GetTemporaryRT(int id, int width, int height, int depthBufferBits, FilterMode filter,
                        RenderTextureFormat format);
    void ReleaseTemporaryRT(int id) {
        m_Commands.emplace_back(RenderCommand::ReleaseTemporary{id});
    }
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier destination,
              const Material* material = nullptr, int pass = -1);
    void SetGlobalTexture(int id, RenderTargetIdentifier target) {
        m_Commands.emplace_back(RenderCommand::SetGlobalTexture{id, target});
    }
    void SetGlobalFloat(int id, float value) {
        m_Commands.emplace_back(RenderCommand::SetGlobalFloat{id, value});
    }
    void SetRenderTarget(RenderTargetIdentifier target) {
        m_Commands.emplace_back(RenderCommand::SetRenderTarget{target});
    }
    void ClearRenderTarget(bool depth, bool color, Color backgroundColor) {
        m_Commands.emplace_back(RenderCommand::Clear{depth, color, backgroundColor});
    }
    void BeginSample(std::string name) {
        m_Commands.emplace_back(RenderCommand::BeginSample{std::move(name)});
    }
    void EndSample(std::string name) {
        m_Commands.emplace_back(RenderCommand::EndSample{std::move(name)});
    }
    /// Any other command, as it stands.
    void Add(Command command) { m_Commands.push_back(std::move(command)); }

private:
    std::string m_Name;
    std::vector<Command> m_Commands;
};

/// Reuses command buffers across frames. Main thread only.
namespace CommandBufferPool {

[[nodiscard]] std::unique_ptr<CommandBuffer> Get(std::string name = {});

/// Empties the buffer and keeps it for the next Get.
void Release(std::unique_ptr<CommandBuffer> buffer);

}  // namespace CommandBufferPool

}  // namespace QL::Platform
