#include "desktop/gles_commands.h"

#include <algorithm>
#include <optional>

#include <GLES3/gl3.h>

#include "platform/render/material.h"
#include "platform/render/render_pipeline.h"
#include "platform/render/texture.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"

namespace QL::Desktop {
namespace {

using namespace Platform;

template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};

constexpr const char* FullScreenVertex = R"(layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_Uv;
out vec2 v_Uv;
void main() {
    v_Uv = a_Uv;
    gl_Position = vec4(a_Position * 2.0 - 1.0, 0.0, 1.0);
}
)";

/// The text of one stage as the compiler gets it.
std::string StageSource(const Material& material, const Shader::Stage* common,
                        const Shader::Stage& stage) {
    std::string source = "#version 300 es\n";
    for (const std::string& keyword : material.Keywords()) {
        source += "#define " + keyword + "\n";
    }
    source += "precision highp float;\nprecision highp int;\n";
    if (common) {
        source += Format("#line {0}\n", common->line) + common->source;
    }
    source += Format("#line {0}\n", stage.line) + stage.source;
    return source;
}

/// 0, with the compiler's words in `log`, when it does not compile.
GLuint CompileStage(GLenum kind, const std::string& source, std::string& log) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint isCompiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &isCompiled);
    if (isCompiled == 0) {
        log.assign(2048, '\0');
        GLsizei length = 0;
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &length, log.data());
        log.resize(static_cast<std::size_t>(std::max(length, 0)));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

/// A picture's target has no framebuffer of its own; 0 would be the window's.
bool IsDrawable(const GlesCommands::Target& target) {
    return target.framebuffer != 0;
}

bool IsDrawnByCanvases(const RenderCommand::DrawRenderers& draw) {
    const bool hasTag = std::ranges::any_of(draw.shaderTags, [](const std::string& tag) {
        return tag == RenderPipeline::UnlitTag || tag == RenderPipeline::ForwardTag;
    });
    return hasTag && draw.queueMin <= RenderPipeline::CanvasQueue &&
           RenderPipeline::CanvasQueue <= draw.queueMax;
}

void Bind(const GlesCommands::Target& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
}

}  // namespace

GlesCommands::GlesCommands(Hooks hooks) : m_Hooks(std::move(hooks)) {}

GlesCommands::~GlesCommands() {
    for (const auto& [id, target] : m_Temporaries) {
        Delete(target);
    }
    for (const Target& target : m_Pool) {
        Delete(target);
    }
    for (const auto& [identity, asset] : m_Assets) {
        if (IsDrawable(asset.target)) {
            Delete(asset.target);
        }
    }
    for (const auto& [key, program] : m_Programs) {
        glDeleteProgram(program.second.program);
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
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    m_Hooks.made();
    return target;
}

const GlesCommands::Target& GlesCommands::TargetOf(const RenderTexture& texture) {
    const Handle<const Texture> handle(&texture);
    const auto [placed, isNew] = m_Assets.try_emplace(handle.Identity(), Asset{.texture = handle});
    if (isNew) {
        placed->second.target = Take(texture.Width(), texture.Height());
    }
    return placed->second.target;
}

const GlesCommands::Target* GlesCommands::Resolve(const RenderTargetIdentifier& identifier) {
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
            // A render texture gets its target the first time that a command names it, and a
            // picture a target without a framebuffer, which is only read.
            if (const auto* texture = dynamic_cast<const RenderTexture*>(identifier.texture)) {
                return &TargetOf(*texture);
            }
            const auto* picture = dynamic_cast<const Texture2D*>(identifier.texture);
            if (!picture) {
                return nullptr;
            }
            const Handle<const Texture> handle(picture);
            const auto [placed, isNew] =
                m_Assets.try_emplace(handle.Identity(), Asset{.texture = handle});
            if (isNew) {
                placed->second.target = {.texture = m_Hooks.pictureOf(*picture),
                                         .width = picture->Width(),
                                         .height = picture->Height()};
            }
            return &placed->second.target;
        }
    }
    return nullptr;
}

const GlesCommands::Program* GlesCommands::ProgramOf(const Material& material, int pass) {
    const Shader* shader = material.GetShader();
    if (!shader || !shader->HasSource() || pass < 0 || pass >= shader->PassCount()) {
        return nullptr;
    }
    const Handle<const Shader> handle(shader);
    std::string keywords;
    for (const std::string& keyword : material.Keywords()) {
        keywords += keyword + " ";
    }
    const ProgramKey key(handle.Identity(), pass, keywords);
    if (const auto found = m_Programs.find(key); found != m_Programs.end()) {
        return found->second.second.program != 0 ? &found->second.second : nullptr;
    }
    auto& [kept, program] = m_Programs[key];
    kept = handle;

    std::string log;
    const Shader::Stage fullScreen{.source = FullScreenVertex, .line = 1};
    const GLuint vertex =
        CompileStage(GL_VERTEX_SHADER,
                     StageSource(material, nullptr,
                                 shader->Vertex().source.empty() ? fullScreen : shader->Vertex()),
                     log);
    const GLuint fragment =
        vertex == 0
            ? 0
            : CompileStage(GL_FRAGMENT_SHADER,
                           StageSource(material, &shader->Common(), shader->Fragment(pass)), log);
    if (vertex != 0 && fragment != 0) {
        program.program = glCreateProgram();
        glAttachShader(program.program, vertex);
        glAttachShader(program.program, fragment);
        glLinkProgram(program.program);
        GLint isLinked = 0;
        glGetProgramiv(program.program, GL_LINK_STATUS, &isLinked);
        if (isLinked == 0) {
            log.assign(2048, '\0');
            GLsizei length = 0;
            glGetProgramInfoLog(program.program, static_cast<GLsizei>(log.size()), &length,
                                log.data());
            log.resize(static_cast<std::size_t>(std::max(length, 0)));
            glDeleteProgram(program.program);
            program.program = 0;
        }
    }
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (program.program == 0) {
        Console::Error(
            Format("The shader '{0}' does not compile its pass {1} ({2}), which is "
                   "drawn as a plain copy instead: {3}",
                   shader->Name(), pass, shader->PassName(pass), log));
        return nullptr;
    }

    GLint count = 0;
    glGetProgramiv(program.program, GL_ACTIVE_UNIFORMS, &count);
    int units = 0;
    for (GLint index = 0; index < count; ++index) {
        char name[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program.program, static_cast<GLuint>(index), sizeof name, &length, &size,
                           &type, name);
        Uniform uniform{
            .location = glGetUniformLocation(program.program, name),
            .type = type,
            .id = PropertyToId(std::string_view(name, static_cast<std::size_t>(length)))};
        if (type == GL_SAMPLER_2D) {
            uniform.unit = units++;
        }
        if (uniform.location >= 0) {
            program.uniforms.push_back(uniform);
        }
    }
    return &program;
}

void GlesCommands::SetUniforms(const Program& program, const Target& source,
                               const Material& material) {
    static const int s_MainTex = PropertyToId("_MainTex");
    static const int s_TexelSize = PropertyToId("_MainTex_TexelSize");
    const auto floatOf = [&](int id) {
        if (const auto found = material.Floats().find(id); found != material.Floats().end()) {
            return found->second;
        }
        return GlobalFloat(id);
    };
    for (const Uniform& uniform : program.uniforms) {
        switch (uniform.type) {
            case GL_SAMPLER_2D: {
                const auto global = m_GlobalTextures.find(uniform.id);
                const Target* texture = uniform.id == s_MainTex            ? &source
                                        : global != m_GlobalTextures.end() ? global->second
                                                                           : nullptr;
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(uniform.unit));
                glBindTexture(GL_TEXTURE_2D, texture ? texture->texture : 0);
                glUniform1i(uniform.location, uniform.unit);
                break;
            }
            case GL_FLOAT: glUniform1f(uniform.location, floatOf(uniform.id)); break;
            case GL_INT:
                glUniform1i(uniform.location, static_cast<int>(floatOf(uniform.id)));
                break;
            case GL_FLOAT_VEC4: {
                if (uniform.id == s_TexelSize) {
                    glUniform4f(uniform.location, 1.0F / static_cast<float>(source.width),
                                1.0F / static_cast<float>(source.height),
                                static_cast<float>(source.width),
                                static_cast<float>(source.height));
                } else {
                    const Color color = material.GetColor(uniform.id);
                    glUniform4f(uniform.location, color.r, color.g, color.b, color.a);
                }
                break;
            }
            default: break;
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

void GlesCommands::Blit(const Target& source, const Target& destination, const Material* material,
                        int pass) {
    std::vector<const Program*> programs;
    if (material) {
        const int count = pass < 0 ? material->PassCount() : 1;
        for (int each = 0; each < count; ++each) {
            if (const Program* program = ProgramOf(*material, pass < 0 ? each : pass)) {
                programs.push_back(program);
            }
        }
    }
    if (programs.empty()) {
        // A target can not be read while it is drawn into, and a copy onto itself would change
        // nothing.
        if (&source != &destination && source.framebuffer != destination.framebuffer) {
            Bind(destination);
            glBindTexture(GL_TEXTURE_2D, source.texture);
            m_Hooks.copy(false);
        }
        return;
    }
    // A pass that reads what it draws into reads a copy.
    std::optional<Target> scratch;
    const Target* read = &source;
    if (source.framebuffer == destination.framebuffer) {
        scratch = Take(source.width, source.height);
        Bind(*scratch);
        glBindTexture(GL_TEXTURE_2D, source.texture);
        m_Hooks.copy(false);
        read = &*scratch;
    }
    Bind(destination);
    m_Hooks.quad();
    for (const Program* program : programs) {
        glUseProgram(program->program);
        SetUniforms(*program, *read, *material);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    if (scratch) {
        m_Pool.push_back(*scratch);
    }
}

void GlesCommands::Execute(const ScriptableRenderContext& context, const Target& screen) {
    m_Screen = &screen;
    m_Camera = &screen;
    m_Active = &screen;
    m_CurrentCamera = nullptr;
    bool hasLoggedMiss = false;
    const auto miss = [&hasLoggedMiss](const RenderTargetIdentifier& identifier) {
        if (!std::exchange(hasLoggedMiss, true)) {
            Console::Warning("A render command names the target '" + identifier.ToString() +
                             "', which is not there; it is skipped.");
        }
    };
    const auto endCamera = [this] {
        if (m_Camera != &m_CameraTarget) {
            return;
        }
        Bind(*m_Screen);
        glBindTexture(GL_TEXTURE_2D, m_CameraTarget.texture);
        m_Hooks.copy(true);
        if (m_Active == &m_CameraTarget) {
            m_Active = m_Screen;
        }
        std::erase_if(m_GlobalTextures,
                      [this](const auto& global) { return global.second == &m_CameraTarget; });
        m_Pool.push_back(m_CameraTarget);
        m_CameraTarget = {};
        m_Camera = m_Screen;
        m_CurrentCamera = nullptr;
    };

    const auto dropTemporary = [this](int id) {
        const auto found = m_Temporaries.find(id);
        if (found == m_Temporaries.end()) {
            return;
        }
        if (m_Active == &found->second) {
            m_Active = m_Camera;
        }
        std::erase_if(m_GlobalTextures,
                      [&](const auto& global) { return global.second == &found->second; });
        m_Pool.push_back(found->second);
        m_Temporaries.erase(found);
    };

    for (const ScriptableRenderContext::Entry& entry : context.Executed()) {
        if (entry.beginsPass) {
            m_Active = m_Camera;
        }
        std::visit(
            Overloaded{
                [&](const RenderCommand::BeginCamera& begin) {
                    endCamera();
                    m_CameraTarget = Take(begin.width, begin.height);
                    m_Camera = &m_CameraTarget;
                    m_Active = m_Camera;
                    m_CurrentCamera = begin.camera;
                },
                [&](const RenderCommand::EndCamera& /*end*/) { endCamera(); },
                [&](const RenderCommand::GetTemporary& get) {
                    // What named the old target must not reach the new one, nor a freed one.
                    dropTemporary(get.id);
                    m_Temporaries[get.id] = Take(get.descriptor.width, get.descriptor.height);
                },
                [&](const RenderCommand::ReleaseTemporary& release) { dropTemporary(release.id); },
                [&](const RenderCommand::SetRenderTarget& set) {
                    if (const Target* target = Resolve(set.target); target && IsDrawable(*target)) {
                        m_Active = target;
                    } else {
                        miss(set.target);
                    }
                },
                [&](const RenderCommand::Clear& clear) {
                    if (clear.clearColor) {
                        Bind(*m_Active);
                        const Color color = clear.backgroundColor;
                        glClearColor(color.r, color.g, color.b, color.a);
                        glClear(GL_COLOR_BUFFER_BIT);
                    }
                },
                [&](const RenderCommand::Blit& blit) {
                    const Target* source = Resolve(blit.source);
                    const Target* destination = Resolve(blit.destination);
                    if (!source || !destination || !IsDrawable(*destination)) {
                        miss(!source ? blit.source : blit.destination);
                        return;
                    }
                    Blit(*source, *destination, blit.material, blit.pass);
                    m_Active = destination;
                },
                [&](const RenderCommand::SetGlobalTexture& set) {
                    if (const Target* target = Resolve(set.target)) {
                        m_GlobalTextures[set.id] = target;
                    } else {
                        miss(set.target);
                    }
                },
                [&](const RenderCommand::SetGlobalFloat& set) {
                    m_GlobalFloats[set.id] = set.value;
                },
                [&](const RenderCommand::DrawRenderers& draw) {
                    if (m_CurrentCamera && IsDrawnByCanvases(draw)) {
                        Bind(*m_Active);
                        m_Hooks.drawCanvases(*m_CurrentCamera, draw.layerMask, m_Active->width,
                                             m_Active->height);
                    }
                },
                [](const auto& /*other*/) {},
            },
            entry.command);
    }
    endCamera();
    for (auto& [id, target] : m_Temporaries) {
        m_Pool.push_back(target);
    }
    m_Temporaries.clear();
    // A render texture that has gone gives its target back, and a global that pointed at a
    // temporary would outlive it.
    std::erase_if(m_Assets, [this](auto& asset) {
        if (!asset.second.texture && IsDrawable(asset.second.target)) {
            m_Pool.push_back(asset.second.target);
        }
        return !asset.second.texture;
    });
    std::erase_if(m_GlobalTextures, [this](const auto& global) {
        return std::ranges::none_of(
            m_Assets, [&](const auto& asset) { return &asset.second.target == global.second; });
    });
    std::erase_if(m_Programs, [](const auto& program) {
        if (!program.second.first) {
            glDeleteProgram(program.second.second.program);
        }
        return !program.second.first;
    });
    m_Screen = nullptr;
    m_Camera = nullptr;
    m_Active = nullptr;
}

float GlesCommands::GlobalFloat(int id) const {
    const auto found = m_GlobalFloats.find(id);
    return found != m_GlobalFloats.end() ? found->second : 0;
}

}  // namespace QL::Desktop
