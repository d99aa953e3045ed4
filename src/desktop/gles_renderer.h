#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "desktop/gles_commands.h"
#include "platform/runtime/math.h"

using TTF_Font = struct _TTF_Font;

namespace QL::Platform {
class SceneObject;
}

namespace QL::Desktop {

/// Draws the recorded commands and then the widget tree of every canvas that no camera draws into
/// a framebuffer of its own, on the OpenGL ES 3 context that is current. Texts are rasterised once
/// and kept while they stay on the screen, and pictures are uploaded once while they last, so a
/// frame that shows what the last one showed makes no texture and no framebuffer. Main thread.
class GlesRenderer {
public:
    /// What the renderer has made since it was created.
    struct Counts {
        int textures = 0;
        int framebuffers = 0;
        int rasterisedTexts = 0;
    };

    /// Throws std::runtime_error when a shader does not compile or the font does not open.
    GlesRenderer();
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;
    ~GlesRenderer();

    /// Draws a frame of the size into the renderer's framebuffer: the context's commands, if
    /// there is one, with that framebuffer as the screen, and the canvases that no camera draws
    /// above them.
    void Draw(int width, int height, const Platform::ScriptableRenderContext* context = nullptr);

    /// The framebuffer that Draw drew into.
    [[nodiscard]] unsigned Framebuffer() const { return m_Framebuffer; }

    /// The last frame, as rows of RGBA bytes from the top; empty before the first.
    [[nodiscard]] std::vector<std::uint8_t> ReadPixels(int& width, int& height) const;

    [[nodiscard]] const Counts& Made() const { return m_Made; }

private:
    struct TextTexture {
        unsigned texture = 0;
        int width = 0;
        int height = 0;
        bool used = false;
    };
    /// Text, pixel size, wrap width in pixels, centred.
    using TextKey = std::tuple<std::string, int, int, bool>;

    /// A picture's texture, made when it is first drawn.
    struct Picture {
        Platform::Handle<const Platform::Texture> texture;
        unsigned name = 0;
    };

    void Resize(int width, int height);
    /// The canvases, in the bound framebuffer of the width, with the widget program and blending.
    void DrawCanvases(const std::vector<const Platform::SceneObject*>& canvases, int width);
    void DrawTree(const Platform::SceneObject& object, float pixelsPerUnit);
    /// With `isFlipped` the texture's first row is its bottom, as in a target or a picture; a
    /// text's is its top.
    void DrawQuad(Platform::Rect rect, Platform::Color color, unsigned texture,
                  bool isFlipped = false);
    /// The bound texture over the whole of the bound framebuffer, replacing what was there or
    /// blended over it.
    void Copy(bool blend);
    void FullScreenQuad();
    /// 0 for a texture of a kind that cannot be drawn.
    unsigned TextureOf(const Platform::Texture& texture);
    const TextTexture* TextureOf(const TextKey& key);
    TTF_Font* FontOf(int pixelSize);

    unsigned m_Program = 0;
    unsigned m_VertexArray = 0;
    unsigned m_VertexBuffer = 0;
    unsigned m_White = 0;
    unsigned m_Framebuffer = 0;
    unsigned m_Colour = 0;
    int m_Width = 0;
    int m_Height = 0;
    Platform::Vector2 m_CanvasSize = Platform::Vector2(1);
    int m_ScreenLocation = -1;
    int m_ColorLocation = -1;
    std::map<TextKey, TextTexture> m_Texts;
    std::map<int, TTF_Font*> m_Fonts;
    std::map<const void*, Picture> m_Pictures;
    Counts m_Made;
    std::unique_ptr<GlesCommands> m_Commands;
};

}  // namespace QL::Desktop
