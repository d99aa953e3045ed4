#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/render/renderer.h"

namespace QL::Desktop {

/// Replays the commands that a render context executed, on the OpenGL ES 3 context that is
/// current: temporary targets, clears, full-screen blits and global textures and floats. Targets
/// that are released are kept for the next request of their size, so a frame that asks for what
/// the one before asked for makes none. A blit is a plain copy, through any material: materials'
/// programs are not compiled here. Objects are not drawn, as the scenes have no meshes. Main
/// thread.
class GlesCommands {
public:
    /// A colour texture and the framebuffer that draws into it.
    struct Target {
        unsigned texture = 0;
        unsigned framebuffer = 0;
        int width = 0;
        int height = 0;
    };

    /// `copy` draws the bound texture over the whole of the bound framebuffer. `made` counts each
    /// target that is made.
    GlesCommands(std::function<void()> copy, std::function<void()> made);
    GlesCommands(const GlesCommands&) = delete;
    GlesCommands& operator=(const GlesCommands&) = delete;
    ~GlesCommands();

    /// Runs the commands with `camera` as the camera's colour target. A command that names a
    /// target that is not there is skipped, and logged once per frame. The temporaries that are
    /// left go back to the pool at the end.
    void Execute(const Platform::ScriptableRenderContext& context, const Target& camera);

    /// A global float that the commands set; 0 for one that they never did.
    [[nodiscard]] float GlobalFloat(int id) const;

private:
    [[nodiscard]] const Target* Resolve(const Platform::RenderTargetIdentifier& identifier) const;
    Target Take(int width, int height);
    static void Delete(const Target& target);

    std::function<void()> m_Copy;
    std::function<void()> m_Made;
    const Target* m_Camera = nullptr;
    const Target* m_Active = nullptr;
    std::map<int, Target> m_Temporaries;
    std::vector<Target> m_Pool;
    std::map<int, const Target*> m_GlobalTextures;
    std::map<int, float> m_GlobalFloats;
    std::map<const Platform::Texture*, Target> m_Assets;
};

}  // namespace QL::Desktop
