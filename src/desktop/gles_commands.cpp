#include "desktop/gles_commands.h"

#include <algorithm>

#include <GLES3/gl3.h>

#include "platform/render/texture.h"
#include "platform/runtime/console.h"

namespace QL::Desktop {
namespace {

using namespace Platform;

template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};

}  // namespace

GlesCommands::GlesCommands(std::function<void()> copy, std::function<void()> made)
    : m_Copy(std::move(copy)), m_Made(std::move(made)) {}

GlesCommands::~GlesCommands() {
    for (const auto& [id, target] : m_Temporaries) {
        Delete(target);
    }
    for (const Target& target : m_Pool) {
        Delete(target);
    }
    for (const auto& [texture, target] : m_Assets) {
        Delete(target);
    }
}

void GlesCommands::Delete(const Target& target) {
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteTextures(1, &target.texture);
}

GlesCommands::Target GlesCommands::Take(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const auto kept = std::ranges::find_if(m_Pool, [&](const Target& target) {
        return target.width == width && target.height == height;
    });
    if (kept != m_Pool.end()) {
        const Target target = *kept;
        m_Pool.erase(kept);
        return target;
    }
    Target target{.width = width, .height = height};
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    m_Made();
    return target;
}

const GlesCommands::Target* GlesCommands::Resolve(const RenderTargetIdentifier& identifier) const {
    switch (identifier.kind) {
        case RenderTargetIdentifier::Kind::CameraTarget: return m_Camera;
        case RenderTargetIdentifier::Kind::Active: return m_Active;
        case RenderTargetIdentifier::Kind::Property: {
            if (const auto temporary = m_Temporaries.find(identifier.id);
                temporary != m_Temporaries.end()) {
                return &temporary->second;
            }
            const auto global = m_GlobalTextures.find(identifier.id);
            return global != m_GlobalTextures.end() ? global->second : nullptr;
        }
        case RenderTargetIdentifier::Kind::Texture: {
            const auto asset = m_Assets.find(identifier.texture);
            return asset != m_Assets.end() ? &asset->second : nullptr;
        }
    }
    return nullptr;
}

void GlesCommands::Execute(const ScriptableRenderContext& context, const Target& camera) {
    m_Camera = &camera;
    m_Active = &camera;
    bool hasLoggedMiss = false;
    const auto miss = [&hasLoggedMiss](const RenderTargetIdentifier& identifier) {
        if (!std::exchange(hasLoggedMiss, true)) {
            Console::Warning("A render command names the target '" + identifier.ToString() +
                             "', which is not there; it is skipped.");
        }
    };
    const auto bind = [](const Target& target) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, target.width, target.height);
    };
    // A render texture asset gets its target the first time that a command names it.
    const auto assetTarget = [this](const RenderTargetIdentifier& identifier) -> const Target* {
        const auto* texture = dynamic_cast<const RenderTexture*>(identifier.texture);
        if (identifier.kind != RenderTargetIdentifier::Kind::Texture || !texture ||
            m_Assets.contains(texture)) {
            return Resolve(identifier);
        }
        return &(m_Assets[texture] = Take(texture->Width(), texture->Height()));
    };

    for (const ScriptableRenderContext::Entry& entry : context.Executed()) {
        std::visit(
            Overloaded{
                [&](const RenderCommand::GetTemporary& get) {
                    if (const auto old = m_Temporaries.find(get.id); old != m_Temporaries.end()) {
                        m_Pool.push_back(old->second);
                        m_Temporaries.erase(old);
                    }
                    m_Temporaries[get.id] = Take(get.descriptor.width, get.descriptor.height);
                },
                [&](const RenderCommand::ReleaseTemporary& release) {
                    if (const auto found = m_Temporaries.find(release.id);
                        found != m_Temporaries.end()) {
                        if (m_Active == &found->second) {
                            m_Active = m_Camera;
                        }
                        std::erase_if(m_GlobalTextures, [&](const auto& global) {
                            return global.second == &found->second;
                        });
                        m_Pool.push_back(found->second);
                        m_Temporaries.erase(found);
                    }
                },
                [&](const RenderCommand::SetRenderTarget& set) {
                    if (const Target* target = assetTarget(set.target)) {
                        m_Active = target;
                    } else {
                        miss(set.target);
                    }
                },
                [&](const RenderCommand::Clear& clear) {
                    if (clear.clearColor) {
                        bind(*m_Active);
                        const Color color = clear.backgroundColor;
                        glClearColor(color.r, color.g, color.b, color.a);
                        glClear(GL_COLOR_BUFFER_BIT);
                    }
                },
                [&](const RenderCommand::Blit& blit) {
                    const Target* source = assetTarget(blit.source);
                    const Target* destination = assetTarget(blit.destination);
                    if (!source || !destination) {
                        miss(!source ? blit.source : blit.destination);
                        return;
                    }
                    // A target can not be read while it is drawn into, and a copy onto itself
                    // would change nothing.
                    if (source != destination) {
                        bind(*destination);
                        glBindTexture(GL_TEXTURE_2D, source->texture);
                        m_Copy();
                    }
                    m_Active = destination;
                },
                [&](const RenderCommand::SetGlobalTexture& set) {
                    if (const Target* target = assetTarget(set.target)) {
                        m_GlobalTextures[set.id] = target;
                    } else {
                        miss(set.target);
                    }
                },
                [&](const RenderCommand::SetGlobalFloat& set) {
                    m_GlobalFloats[set.id] = set.value;
                },
                [](const auto& /*other*/) {},
            },
            entry.command);
    }
    for (auto& [id, target] : m_Temporaries) {
        m_Pool.push_back(target);
    }
    m_Temporaries.clear();
    // A global that pointed at a temporary would outlive it.
    std::erase_if(m_GlobalTextures, [this](const auto& global) {
        return std::ranges::none_of(
            m_Assets, [&](const auto& asset) { return &asset.second == global.second; });
    });
    m_Camera = nullptr;
    m_Active = nullptr;
}

float GlesCommands::GlobalFloat(int id) const {
    const auto found = m_GlobalFloats.find(id);
    return found != m_GlobalFloats.end() ? found->second : 0;
}

}  // namespace QL::Desktop
