#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace QL::Desktop {

/// Replays the commands that a render context executed, on the OpenGL ES 3 context that is
/// current: cameras, temporary targets, clears, blits, global textures and floats, and the drawing
/// of canvases. A blit through a material runs the material's shader pass, or all its passes in
/// turn for pass -1; programs are compiled once for each shader, pass and set of keywords. A pass
/// that does not compile is logged once and blits as a plain copy. Targets that are released are
/// kept for the next request of their size, so a frame that asks for what the one before asked for
/// makes none. Main thread.
class GlesCommands {
public:
    /// A colour texture and the framebuffer that draws into it.
    struct Target {
        unsigned texture = 0;
        unsigned framebuffer = 0;
        int width = 0;
        int height = 0;
    };

    /// What the commands need of whoever draws the widgets; each finds the vertex array bound.
    struct Hooks {
        /// Draws the bound texture over the whole of the bound framebuffer, replacing what was
        /// there, or blending over it.
        std::function<void(bool blend)> copy;
        /// Puts the full-screen quad, positions and texture coordinates from 0 to 1, in the bound
        /// vertex buffer, at locations 0 and 1.
        std::function<void()> quad;
        /// Draws the canvases that the camera draws, of the mask's layers, into the bound
        /// framebuffer of the size.
        std::function<void(const Platform::Camera& camera, Platform::LayerMask mask, int width,
                           int height)>
            drawCanvases;
        /// Counts each target that is made.
        std::function<void()> made;
        /// The texture of a picture, which the commands may read but not draw into.
        std::function<unsigned(const Platform::Texture2D& picture)> pictureOf;
    };

    explicit GlesCommands(Hooks hooks);
    GlesCommands(const GlesCommands&) = delete;
    GlesCommands& operator=(const GlesCommands&) = delete;
    ~GlesCommands();

    /// Runs the commands with `screen` as what a camera's target is drawn onto, and as the camera
    /// target outside a camera. A command that names a target that is not there is skipped, and
    /// logged once per frame. The temporaries that are left go back to the pool at the end.
    void Execute(const Platform::ScriptableRenderContext& context, const Target& screen);

    /// A global float that the commands set; 0 for one that they never did.
    [[nodiscard]] float GlobalFloat(int id) const;

    /// The target of a render texture asset, made on first use.
    const Target& TargetOf(const Platform::RenderTexture& texture);

private:
    struct Uniform {
        int location = -1;
        unsigned type = 0;
        int id = 0;
        int unit = -1;
    };
    struct Program {
        unsigned program = 0;
        std::vector<Uniform> uniforms;
    };
    struct Asset {
        Platform::Handle<const Platform::Texture> texture;
        Target target;
    };
    /// Of a shader's identity, a pass and the keywords.
    using ProgramKey = std::tuple<const void*, int, std::string>;

    [[nodiscard]] const Target* Resolve(const Platform::RenderTargetIdentifier& identifier);
    Target Take(int width, int height);
    static void Delete(const Target& target);
    void Blit(const Target& source, const Target& destination, const Platform::Material* material,
              int pass);
    const Program* ProgramOf(const Platform::Material& material, int pass);
    void SetUniforms(const Program& program, const Target& source,
                     const Platform::Material& material);

    Hooks m_Hooks;
    const Target* m_Screen = nullptr;
    const Target* m_Camera = nullptr;
    const Target* m_Active = nullptr;
    const Platform::Camera* m_CurrentCamera = nullptr;
    Target m_CameraTarget;
    std::map<int, Target> m_Temporaries;
    std::vector<Target> m_Pool;
    std::map<int, const Target*> m_GlobalTextures;
    std::map<int, float> m_GlobalFloats;
    std::map<const void*, Asset> m_Assets;
    std::map<ProgramKey, std::pair<Platform::Handle<const Platform::Shader>, Program>> m_Programs;
};

}  // namespace QL::Desktop
