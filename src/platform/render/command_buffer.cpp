/*
 * Records rendering commands as plain data, turns them into text and recycles the buffers that
 * hold them. The recording methods only append to the command list, so nothing is drawn here.
 * ToString picks the Describe overload that fits the command held in the variant. A buffer goes
 * from the pool's Get through recording back to Release, which empties it for the next user.
 */
#include "platform/render/command_buffer.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/scene/scene_object.h"

namespace QL::Platform {
namespace {

std::string_view FilterName(FilterMode filter) {
    switch (filter) {
        case FilterMode::Point: return "Point";
        case FilterMode::Bilinear: return "Bilinear";
        case FilterMode::Trilinear: return "Trilinear";
    }
    // Reached by a value that the switch does not list, so the text stays printable.
    return "?";
}

std::string Describe(const RenderCommand::GetTemporary& command) {
    const RenderTextureDescriptor& target = command.descriptor;
    // The colour format is printed as its enum number, the filter by name.
    return fmt::format("GetTemporary {} {}x{} format {} depth {} samples {} {}",
                       PropertyName(command.id), target.width, target.height,
                       static_cast<int>(target.colorFormat), target.depthBufferBits,
                       target.msaaSamples, FilterName(command.filter));
}

std::string Describe(const RenderCommand::ReleaseTemporary& command) {
    return "ReleaseTemporary " + PropertyName(command.id);
}

std::string Describe(const RenderCommand::Blit& command) {
    std::string text =
        fmt::format("Blit {} -> {}", command.source.ToString(), command.destination.ToString());
    if (command.material) {
        // A negative pass stands for the whole material and prints its name; otherwise only the
        // pass number appears. Without a material the pass is left out, even if one was given.
        text += command.pass < 0 ? fmt::format(" with {}", command.material->Name())
                                 : fmt::format(" with pass {}", command.pass);
    }
    return text;
}

std::string Describe(const RenderCommand::SetGlobalTexture& command) {
    return fmt::format("SetGlobalTexture {} = {}", PropertyName(command.id),
                       command.target.ToString());
}

std::string Describe(const RenderCommand::SetGlobalFloat& command) {
    return fmt::format("SetGlobalFloat {} = {}", PropertyName(command.id), command.value);
}

std::string Describe(const RenderCommand::SetRenderTarget& command) {
    return "SetRenderTarget " + command.target.ToString();
}

std::string Describe(const RenderCommand::Clear& command) {
    return fmt::format("Clear depth {} color {} ({}, {}, {}, {})", command.clearDepth,
                       command.clearColor, command.backgroundColor.r, command.backgroundColor.g,
                       command.backgroundColor.b, command.backgroundColor.a);
}

std::string Describe(const RenderCommand::DrawRenderers& command) {
    // The mask prints in hexadecimal and the tags without spaces: mask 33, tags A and B and the
    // default queue range give "DrawRenderers layers 0x21 tags A,B queue 0..5000". The override
    // brings its own leading space, so nothing trails when there is none.
    return fmt::format(
        "DrawRenderers layers {:#x} tags {} queue {}..{}{}", command.layerMask.value,
        fmt::join(command.shaderTags, ","), command.queueMin, command.queueMax,
        command.overrideMaterial ? " override " + command.overrideMaterial->Name() : std::string());
}

std::string Describe(const RenderCommand::BeginSample& command) {
    return "BeginSample " + command.name;
}

std::string Describe(const RenderCommand::EndSample& command) {
    return "EndSample " + command.name;
}

std::string Describe(const RenderCommand::StartMultiEye& /*command*/) {
    return "StartMultiEye";
}

std::string Describe(const RenderCommand::StopMultiEye& /*command*/) {
    return "StopMultiEye";
}

std::string Describe(const RenderCommand::BeginCamera& command) {
    // A null camera prints an empty name and keeps its size.
    return fmt::format("BeginCamera {} {}x{}", command.camera ? command.camera->Owner().Name() : "",
                       command.width, command.height);
}

std::string Describe(const RenderCommand::EndCamera& /*command*/) {
    return "EndCamera";
}

// Holds the buffers that are free right now. It shrinks only through Get, so it keeps as many as
// were ever free at once.
std::vector<std::unique_ptr<CommandBuffer>>& FreeBuffers() {
    static std::vector<std::unique_ptr<CommandBuffer>> s_Free;
    return s_Free;
}

}  // namespace

std::string ToString(const Command& command) {
    // Each alternative of Command needs a Describe overload, or this does not compile.
    return std::visit([](const auto& each) { return Describe(each); }, command);
}

// The descriptor is a copy, so the caller's own keeps its values. A request for 0x-3 with 0
// samples is recorded as 1x1 with 1 sample.
void CommandBuffer::GetTemporaryRT(int id, RenderTextureDescriptor descriptor, FilterMode filter) {
    // A target of no pixels is an error on every backend; a tiny camera still gets a picture.
    descriptor.width = std::max(descriptor.width, 1);
    descriptor.height = std::max(descriptor.height, 1);
    descriptor.msaaSamples = std::max(descriptor.msaaSamples, 1);
    m_Commands.emplace_back(RenderCommand::GetTemporary{id, descriptor, filter});
}

void CommandBuffer::GetTemporaryRT(int id, int width, int height, int depthBufferBits,
                                   FilterMode filter, RenderTextureFormat format) {
    // Goes through the other overload for its lower limits. The sample count is not set here and
    // starts from the descriptor's default.
    GetTemporaryRT(id,
                   {.width = width,
                    .height = height,
                    .colorFormat = format,
                    .depthBufferBits = depthBufferBits},
                   filter);
}

void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier destination,
                         const Material* material, int pass) {
    // Only the pointer is stored, and ToString follows it too, so the material must outlive the
    // recorded command.
    m_Commands.emplace_back(RenderCommand::Blit{source, destination, material, pass});
}

namespace CommandBufferPool {

std::unique_ptr<CommandBuffer> Get(std::string name) {
    auto& free = FreeBuffers();
    if (free.empty()) {
        return std::make_unique<CommandBuffer>(std::move(name));
    }
    // The last buffer released is the first reused. The move leaves a null entry at the back,
    // which pop_back must remove before the next Get.
    auto buffer = std::move(free.back());
    free.pop_back();
    // Release has already emptied the commands, so only the old name is left to replace.
    buffer->SetName(std::move(name));
    return buffer;
}

void Release(std::unique_ptr<CommandBuffer> buffer) {
    // Null is dropped here, because Get hands out pool entries without checking them.
    if (buffer) {
        // Clearing a vector keeps its capacity, so a reused buffer can record without growing
        // again.
        buffer->Clear();
        FreeBuffers().push_back(std::move(buffer));
    }
}

}  // namespace CommandBufferPool

}  // namespace QL::Platform
