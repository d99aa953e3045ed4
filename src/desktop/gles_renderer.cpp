/*
 * Draws a frame into a framebuffer that the renderer owns: Draw sizes and clears it, lets the
 * command replayer run over it, then walks the widget trees and emits one textured quad per image
 * or text. Everything goes through one shader program, one vertex array and a single four-vertex
 * buffer that each quad overwrites, so bindings and blending are shared state that the methods set
 * up for each other. The replayer calls back into this class to copy, draw a camera's canvases and
 * look up pictures. Textures for texts and pictures are cached, and Draw drops the stale ones at
 * its end.
 */
#include "desktop/gles_renderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "desktop/widget_tree.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace QL::Desktop {
namespace {

using namespace Platform;

constexpr const char* FontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Maps positions from 0 to u_Screen onto clip space, with y upwards: on a canvas 800 wide, x = 200
// becomes 200 / 800 * 2 - 1 = -0.5.
constexpr const char* VertexSource = R"(#version 300 es
uniform vec2 u_Screen;
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_Uv;
out vec2 v_Uv;
void main() {
    v_Uv = a_Uv;
    gl_Position = vec4(a_Position / u_Screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture is multiplied by the colour, so a white texture gives a plain rectangle of that
// colour and a white glyph takes the text's colour.
constexpr const char* FragmentSource = R"(#version 300 es
precision mediump float;
uniform sampler2D u_Texture;
uniform vec4 u_Color;
in vec2 v_Uv;
out vec4 o_Color;
void main() {
    o_Color = texture(u_Texture, v_Uv) * u_Color;
}
)";

// Returns a shader that the caller must delete. On failure the shader is deleted before the throw,
// and at most 1024 bytes of the log go into the message.
GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint isCompiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &isCompiled);
    if (isCompiled == 0) {
        std::string log(1024, '\0');
        GLsizei length = 0;
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &length, log.data());
        glDeleteShader(shader);
        log.resize(static_cast<std::size_t>(std::max(length, 0)));
        throw std::runtime_error("a shader does not compile: " + log);
    }
    return shader;
}

// Returns a new texture that the caller owns, and leaves it bound on the active unit. Null pixels
// reserve storage with undefined content. The minifying filter has to be set, because the default
// one needs mipmaps and none are made here.
GLuint MakeTexture(int width, int height, const void* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

}  // namespace

GlesRenderer::GlesRenderer() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        throw std::runtime_error(std::string("the fonts do not start: ") + TTF_GetError());
    }
    const GLuint vertex = Compile(GL_VERTEX_SHADER, VertexSource);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, FragmentSource);
    m_Program = glCreateProgram();
    glAttachShader(m_Program, vertex);
    glAttachShader(m_Program, fragment);
    glLinkProgram(m_Program);
    // The program keeps the attached shaders alive; deleting them here lets them go together with
    // the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint isLinked = 0;
    glGetProgramiv(m_Program, GL_LINK_STATUS, &isLinked);
    if (isLinked == 0) {
        throw std::runtime_error("the widget shader does not link");
    }
    // The sampler u_Texture is never set and so stays at 0, which is why drawing selects
    // GL_TEXTURE0 first.
    m_ScreenLocation = glGetUniformLocation(m_Program, "u_Screen");
    m_ColorLocation = glGetUniformLocation(m_Program, "u_Color");

    glGenVertexArrays(1, &m_VertexArray);
    glBindVertexArray(m_VertexArray);
    glGenBuffers(1, &m_VertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    // Room for four vertices of x, y, u, v: 16 floats, or 64 bytes. The storage is made once and
    // later refilled in place.
    glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    // Each attribute remembers the buffer bound at this moment. A vertex takes 16 bytes, with the
    // position at byte 0 and the texture coordinates at byte 8.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));  // NOLINT

    constexpr std::uint32_t white = 0xFFFFFFFFu;
    m_White = MakeTexture(1, 1, &white);
    ++m_Made.textures;
    // The hooks capture this, which holds because the renderer can be neither copied nor assigned
    // and owns the commands.
    m_Commands = std::make_unique<GlesCommands>(GlesCommands::Hooks{
        .copy = [this](bool blend) { Copy(blend); },
        .quad = [this] { FullScreenQuad(); },
        .drawCanvases =
            [this](const Camera& camera, LayerMask mask, int width, int /*height*/) {
                // A canvas without a camera never passes this filter, since the camera's address
                // is not null; Draw takes those instead, so no canvas is drawn by both routes.
                std::vector<const SceneObject*> canvases = WidgetTree::RootCanvases();
                std::erase_if(canvases, [&](const SceneObject* canvas) {
                    return canvas->GetComponent<UI::Canvas>()->WorldCamera() != &camera ||
                           !mask.Contains(canvas->Layer());
                });
                DrawCanvases(canvases, width);
            },
        .made =
            [this] {
                ++m_Made.textures;
                ++m_Made.framebuffers;
            },
        .pictureOf = [this](const Texture2D& picture) { return TextureOf(picture); },
    });
}

GlesRenderer::~GlesRenderer() {
    // The commands go first, while everything their hooks reach through this still exists.
    m_Commands.reset();
    for (auto& [identity, picture] : m_Pictures) {
        glDeleteTextures(1, &picture.name);
    }
    for (auto& [key, text] : m_Texts) {
        glDeleteTextures(1, &text.texture);
    }
    // Fonts must be closed before TTF_Quit shuts the library down.
    for (auto& [size, font] : m_Fonts) {
        TTF_CloseFont(font);
    }
    glDeleteTextures(1, &m_White);
    glDeleteTextures(1, &m_Colour);
    glDeleteFramebuffers(1, &m_Framebuffer);
    glDeleteBuffers(1, &m_VertexBuffer);
    glDeleteVertexArrays(1, &m_VertexArray);
    glDeleteProgram(m_Program);
    TTF_Quit();
}

void GlesRenderer::Resize(int width, int height) {
    if (width == m_Width && height == m_Height) {
        return;
    }
    // On the first call both names are 0, which OpenGL ignores when deleting.
    glDeleteTextures(1, &m_Colour);
    glDeleteFramebuffers(1, &m_Framebuffer);
    m_Colour = MakeTexture(width, height, nullptr);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Colour, 0);
    ++m_Made.textures;
    ++m_Made.framebuffers;
    m_Width = width;
    m_Height = height;
}

void GlesRenderer::Draw(int width, int height, const ScriptableRenderContext* context) {
    // Clamped to 1, so a window of no size still gets a complete framebuffer and a usable divisor.
    Resize(std::max(width, 1), std::max(height, 1));
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glViewport(0, 0, m_Width, m_Height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindVertexArray(m_VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    glActiveTexture(GL_TEXTURE0);
    // Start of a mark and sweep: every text is unmarked here, TextureOf marks those that are
    // drawn, and the end of Draw erases the rest.
    for (auto& [key, text] : m_Texts) {
        text.used = false;
    }
    if (context) {
        // A copy that replaces relies on blending being off already; Copy and DrawCanvases both
        // switch it off again when they finish.
        glDisable(GL_BLEND);
        m_Commands->Execute(*context, {.texture = m_Colour,
                                       .framebuffer = m_Framebuffer,
                                       .width = m_Width,
                                       .height = m_Height});
        // The commands can leave another target and viewport bound, so both are restored before
        // the remaining canvases are drawn on top.
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glViewport(0, 0, m_Width, m_Height);
    }
    std::vector<const SceneObject*> canvases = WidgetTree::RootCanvases();
    std::erase_if(canvases, [](const SceneObject* canvas) {
        return canvas->GetComponent<UI::Canvas>()->WorldCamera() != nullptr;
    });
    DrawCanvases(canvases, m_Width);

    // A text that left the screen gives its texture back; one that stays keeps it. A picture
    // keeps its texture for as long as it lasts.
    std::erase_if(m_Texts, [](auto& entry) {
        if (!entry.second.used) {
            glDeleteTextures(1, &entry.second.texture);
        }
        return !entry.second.used;
    });
    // The cache is keyed by identity, so an entry whose picture is gone has to leave along with
    // its texture.
    std::erase_if(m_Pictures, [](auto& entry) {
        if (!entry.second.texture) {
            glDeleteTextures(1, &entry.second.name);
        }
        return !entry.second.texture;
    });
}

// Expects the caller to have bound the framebuffer and set the viewport; the program, buffer and
// texture unit are set again here because commands may have changed them.
void GlesRenderer::DrawCanvases(const std::vector<const SceneObject*>& canvases, int width) {
    glUseProgram(m_Program);
    glBindVertexArray(m_VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: a source alpha of 0.5 over
    // 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const SceneObject* canvas : canvases) {
        m_CanvasSize = canvas->GetComponent<UI::Canvas>()->Size();
        glUniform2f(m_ScreenLocation, m_CanvasSize.x, m_CanvasSize.y);
        // The scale comes from the width alone: a canvas 960 units wide in a target of 1920 pixels
        // has 2 pixels per unit.
        DrawTree(*canvas, static_cast<float>(width) / m_CanvasSize.x);
    }
    glDisable(GL_BLEND);
}

unsigned GlesRenderer::TextureOf(const Texture& texture) {
    if (const auto* target = dynamic_cast<const RenderTexture*>(&texture)) {
        return m_Commands->TargetOf(*target).texture;
    }
    const auto* picture = dynamic_cast<const Texture2D*>(&texture);
    if (!picture) {
        return 0;
    }
    const Handle<const Texture> handle(&texture);
    // The pixels are read on first use and the entry is reused after that, so later changes to
    // them do not reach the texture.
    auto [found, isNew] = m_Pictures.try_emplace(handle.Identity(), Picture{.texture = handle});
    if (isNew) {
        // Bottom row first, as in a target, so that blits read a picture the way up they read
        // everything else.
        const auto rowLength = static_cast<std::size_t>(picture->Width()) * 4;
        const std::vector<std::uint8_t>& rows = picture->Pixels();
        std::vector<std::uint8_t> bottomUp(rows.size());
        // Row 0 is copied to the last place: of three rows, 0, 1 and 2 land at 2, 1 and 0.
        for (std::size_t row = 0, count = rows.size() / rowLength; row < count; ++row) {
            std::copy_n(
                rows.begin() + static_cast<std::ptrdiff_t>(row * rowLength), rowLength,
                bottomUp.begin() + static_cast<std::ptrdiff_t>((count - 1 - row) * rowLength));
        }
        found->second.name = MakeTexture(picture->Width(), picture->Height(), bottomUp.data());
        ++m_Made.textures;
    }
    return found->second.name;
}

// Draws an object before its children, and children in index order, so later ones cover earlier
// ones. An inactive or doomed object hides its whole subtree.
void GlesRenderer::DrawTree(const SceneObject& object, float pixelsPerUnit) {
    if (!object.ActiveInHierarchy() || object.IsDoomed()) {
        return;
    }
    const Rect rect = WidgetTree::AreaOf(object);
    if (const auto* image = object.GetComponent<UI::Image>(); image && image->Enabled()) {
        const Texture* texture = image->GetTexture();
        const unsigned name = texture ? TextureOf(*texture) : 0;
        // Without a drawable texture the white pixel stands in, which fills the rectangle with the
        // image's colour.
        DrawQuad(rect, image->GetColor(), name != 0 ? name : m_White, name != 0);
    }
    if (const auto* text = object.GetComponent<UI::Text>();
        text && text->Enabled() && !text->Value().empty()) {
        const bool isCentred = text->Alignment() == UI::TextAlignment::Center;
        // Text is rasterised at its size in target pixels rather than scaled afterwards: size 14
        // at 1.5 pixels per unit is rendered at 21.
        const int pixelSize =
            std::max(1, static_cast<int>(std::lround(text->FontSize() * pixelsPerUnit)));
        // At least 1, because SDL_ttf takes a wrap width of 0 to mean breaking at newlines alone.
        const int wrap = std::max(1, static_cast<int>(rect.width * pixelsPerUnit));
        if (const TextTexture* texture = TextureOf({text->Value(), pixelSize, wrap, isCentred})) {
            const float width = static_cast<float>(texture->width) / pixelsPerUnit;
            const float height = static_cast<float>(texture->height) / pixelsPerUnit;
            // Text that is not centred hangs from the top edge: in a rectangle with y = 10 and
            // height 100, a text 20 high sits at y = 90. Nothing is clipped, so a longer text runs
            // out below.
            const Rect placed = isCentred
                                    ? Rect{rect.x + (rect.width - width) / 2,
                                           rect.y + (rect.height - height) / 2, width, height}
                                    : Rect{rect.x, rect.y + rect.height - height, width, height};
            DrawQuad(placed, text->GetColor(), texture->texture);
        }
    }
    for (int index = 0; index < object.ChildCount(); ++index) {
        DrawTree(object.Child(index), pixelsPerUnit);
    }
}

// Needs the state that DrawCanvases sets up: program, vertex array, bound buffer and u_Screen.
void GlesRenderer::DrawQuad(Rect rect, Color color, unsigned texture, bool isFlipped) {
    if (color.a <= 0) {
        return;
    }
    // A texture's first row is its top, unless it is a target.
    const float left = rect.x;
    const float right = rect.x + rect.width;
    const float bottom = rect.y;
    const float top = rect.y + rect.height;
    // The v coordinate at the bottom edge: 0 for a texture stored bottom row first, 1 for a text,
    // whose last row belongs there.
    const float low = isFlipped ? 0.0F : 1.0F;
    const float high = 1 - low;
    // Bottom left, bottom right, top left, top right: the order in which a strip of two triangles
    // covers the rectangle.
    const float vertices[] = {left, bottom, 0, low,  right, bottom, 1, low,
                              left, top,    0, high, right, top,    1, high};
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);
    glUniform4f(m_ColorLocation, color.r, color.g, color.b, color.a);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GlesRenderer::FullScreenQuad() {
    // A target's first row is its bottom.
    const float vertices[] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1};
    glBindVertexArray(m_VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);
}

void GlesRenderer::Copy(bool blend) {
    FullScreenQuad();
    glUseProgram(m_Program);
    // With a screen of 1 by 1, the quad's corners at 0 and 1 land on -1 and 1, the edges of the
    // viewport. This overwrites the canvas size, which DrawCanvases sets anew for each canvas.
    glUniform2f(m_ScreenLocation, 1, 1);
    glUniform4f(m_ColorLocation, 1, 1, 1, 1);
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
}

// Opens one font per pixel size and keeps it until the renderer is destroyed. A failure throws out
// through Draw.
TTF_Font* GlesRenderer::FontOf(int pixelSize) {
    if (const auto found = m_Fonts.find(pixelSize); found != m_Fonts.end()) {
        return found->second;
    }
    TTF_Font* font = TTF_OpenFont(FontPath, pixelSize);
    if (!font) {
        throw std::runtime_error(std::string("the font does not open: ") + TTF_GetError());
    }
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    return m_Fonts[pixelSize] = font;
}

// The colour is not part of the key, so recolouring a text reuses its texture. The returned
// pointer goes into the map and lasts until the entry is swept at the end of a Draw.
const GlesRenderer::TextTexture* GlesRenderer::TextureOf(const TextKey& key) {
    if (const auto found = m_Texts.find(key); found != m_Texts.end()) {
        found->second.used = true;
        return &found->second;
    }
    const auto& [value, pixelSize, wrap, isCentred] = key;
    TTF_Font* font = FontOf(pixelSize);
    // The font is shared by all texts of its size, so the alignment is set before each rendering.
    TTF_SetFontWrappedAlign(font, isCentred ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(
        font, value.c_str(), {255, 255, 255, 255}, static_cast<std::uint32_t>(wrap));
    ++m_Made.rasterisedTexts;
    // A failure is not cached: DrawTree skips the text, and the next frame tries again.
    if (!rendered) {
        return nullptr;
    }
    // On a little-endian machine this format lies in memory as R, G, B, A bytes, which is what
    // MakeTexture uploads.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!converted) {
        return nullptr;
    }
    // A surface's rows may be padded, and OpenGL counts the row length in pixels: a pitch of 512
    // bytes means 128, even if the text is 125 wide.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, converted->pitch / 4);
    TextTexture text{.texture = MakeTexture(converted->w, converted->h, converted->pixels),
                     .width = converted->w,
                     .height = converted->h,
                     .used = true};
    // This setting is global to the context, so leaving it would skew the next upload of another
    // width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    SDL_FreeSurface(converted);
    ++m_Made.textures;
    return &(m_Texts[key] = text);
}

// Leaves the renderer's framebuffer bound. Before the first Draw it reports a size of 0 by 0.
std::vector<std::uint8_t> GlesRenderer::ReadPixels(int& width, int& height) const {
    width = m_Width;
    height = m_Height;
    if (m_Framebuffer == 0) {
        return {};
    }
    const auto rowLength = static_cast<std::size_t>(m_Width) * 4;
    std::vector<std::uint8_t> bottomUp(rowLength * static_cast<std::size_t>(m_Height));
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    const auto rows = static_cast<std::size_t>(m_Height);
    for (std::size_t row = 0; row < rows; ++row) {
        // glReadPixels delivers the bottom row first, so the rows are turned over for the caller.
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * rowLength), rowLength,
                    topDown.begin() + static_cast<std::ptrdiff_t>((rows - 1 - row) * rowLength));
    }
    return topDown;
}

}  // namespace QL::Desktop
