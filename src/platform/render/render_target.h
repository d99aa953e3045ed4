#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace QL::Platform {

class Texture;
class TypeBuilder;

/// The process-wide number of a shader property or global name; the same name gives the same
/// number for the whole run. Any thread may call.
[[nodiscard]] int PropertyToId(std::string_view name);

/// The name that `id` was made from; empty for a number that no name gave.
[[nodiscard]] std::string PropertyName(int id);

/// When a pass runs within a camera's rendering; passes of one event keep their queue order.
enum class RenderPassEvent : std::int32_t {
    BeforeRendering = 0,
    AfterRenderingPrePasses = 200,
    AfterRenderingSkybox = 400,
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    BeforeRenderingPostProcessing = 550,
    AfterRenderingPostProcessing = 600,
    AfterRendering = 1000,
};

/// Colour formats of a render target; the stored number is the enumeration's own.
enum class RenderTextureFormat : std::int32_t {
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    DefaultHDR = 9,
};

enum class FilterMode : std::int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };

/// What a render target looks like. Every size is at least 1 where a target is made from it.
struct RenderTextureDescriptor {
    int width = 1;
    int height = 1;
    RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
    int depthBufferBits = 0;
    int msaaSamples = 1;
    bool useMipMap = false;

    friend bool operator==(const RenderTextureDescriptor&,
                           const RenderTextureDescriptor&) = default;
};

/// Names a target that commands read or write: the camera's colour target, the target that is
/// active at the time, a temporary or global texture by property id, or a texture asset.
struct RenderTargetIdentifier {
    enum class Kind { CameraTarget, Active, Property, Texture };

    static RenderTargetIdentifier CameraTarget() { return {Kind::CameraTarget, 0, nullptr}; }
    static RenderTargetIdentifier Active() { return {Kind::Active, 0, nullptr}; }
    static RenderTargetIdentifier Property(int id) { return {Kind::Property, id, nullptr}; }
    static RenderTargetIdentifier Of(const Texture& texture) {
        return {Kind::Texture, 0, &texture};
    }

    /// "camera", "active", the property's name, or "texture <name>".
    [[nodiscard]] std::string ToString() const;

    Kind kind = Kind::CameraTarget;
    int id = 0;
    const Texture* texture = nullptr;

    friend bool operator==(const RenderTargetIdentifier&, const RenderTargetIdentifier&) = default;
};

/// A target known by a name: the camera target until `Init` gives it one.
struct RenderTargetHandle {
    void Init(std::string_view name) { id = PropertyToId(name); }
    [[nodiscard]] bool IsCameraTarget() const { return id == -1; }
    [[nodiscard]] RenderTargetIdentifier Identifier() const {
        return IsCameraTarget() ? RenderTargetIdentifier::CameraTarget()
                                : RenderTargetIdentifier::Property(id);
    }

    int id = -1;
};

/// A set of scene layers, one bit per layer.
struct LayerMask {
    static void Describe(TypeBuilder& type);

    static constexpr std::uint32_t Everything = 0xFFFFFFFFu;

    [[nodiscard]] bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && ((value >> layer) & 1u) != 0;
    }

    std::uint32_t value = 0;
};

}  // namespace QL::Platform
