/*
 * Opens an SDL window with an OpenGL ES 3 context and shows what the renderer draws in it. Each
 * frame is drawn to the renderer's own framebuffer and then copied to the window, while
 * screenshots are read back through the renderer. Input is polled from SDL's queue and handed to
 * the caller's callbacks, with mouse positions turned into drawable pixels. To run without a
 * display, the offscreen driver has to be chosen before the window is opened.
 */
#include "desktop/window.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "desktop/gles_renderer.h"
#include "platform/runtime/console.h"

namespace QL::Desktop {
namespace {

/// The design size scaled down, never up, to nine tenths of the usable screen; half of it when
/// nobody sees the window.
SDL_Point FittedSize(const Window::Options& options) {
    // For a design of 1000 by 2000 on a usable area of 1600 by 1000, the limits are 1, 1.44 and
    // 0.45, so the window becomes 450 by 900. The half also serves when SDL can not tell the
    // usable bounds.
    double scale = 0.5;
    if (SDL_Rect usable{}; !options.hidden && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        scale = std::min(
            {1.0, usable.w * 0.9 / options.designWidth, usable.h * 0.9 / options.designHeight});
    }
    return {std::max(1, static_cast<int>(options.designWidth * scale)),
            std::max(1, static_cast<int>(options.designHeight * scale))};
}

// A variable that is set but empty counts as not set.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
    return value && *value;
}

class SdlWindow final : public Window {
public:
    // The destructor does not run when a constructor throws, so each failing step here undoes the
    // earlier ones itself before it throws.
    explicit SdlWindow(const Options& options) {
        // A driver named in the environment is taken at its word: both display checks are skipped,
        // even for a window that is not hidden.
        const bool isDriverChosen = IsSet("SDL_VIDEODRIVER");
        if (!options.hidden && !isDriverChosen && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
            throw std::runtime_error("neither DISPLAY nor WAYLAND_DISPLAY is set");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw std::runtime_error(SDL_GetError());
        }
        // Without a display SDL falls back on drivers that show nothing.
        const std::string driver = SDL_GetCurrentVideoDriver();
        if (!options.hidden && !isDriverChosen && (driver == "offscreen" || driver == "dummy")) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error("SDL found no display, only its " + driver + " driver");
        }
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        const SDL_Point size = FittedSize(options);
        const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI |
                             (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        m_Window = SDL_CreateWindow("QL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                    size.y, flags);
        if (!m_Window) {
            // The text is copied first because SDL keeps it in a buffer of its own, which the
            // cleanup calls may overwrite.
            const std::string reason = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error(reason);
        }
        m_Context = SDL_GL_CreateContext(m_Window);
        if (!m_Context) {
            const std::string reason = SDL_GetError();
            SDL_DestroyWindow(m_Window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error("no OpenGL ES 3 context: " + reason);
        }
        // Swapping does not wait for the screen's refresh, so the pace of the frames is left to
        // the caller. This call and the renderer both need the context that was just made current.
        SDL_GL_SetSwapInterval(0);
        m_Renderer = std::make_unique<GlesRenderer>();
    }

    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Takes things down in the reverse order of their making; the renderer goes first, while its
    // context still exists.
    ~SdlWindow() override {
        m_Renderer.reset();
        SDL_GL_DeleteContext(m_Context);
        SDL_DestroyWindow(m_Window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Render(const Platform::ScriptableRenderContext* context) override {
        const int width = PixelWidth();
        const int height = PixelHeight();
        m_Renderer->Draw(width, height, context);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Renderer->Framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Both rectangles have the same size, so pixels are copied one to one without scaling.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        SDL_GL_SwapWindow(m_Window);
    }

    bool SaveScreenshot(const std::string& path) override {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels = m_Renderer->ReadPixels(width, height);
        if (pixels.empty()) {
            Platform::Console::Error("No frame was drawn, so there is no screenshot for " + path);
            return false;
        }
        // The surface borrows the pixels instead of copying them, so the vector has to outlive it.
        // A row takes four bytes a pixel, with no padding.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ABGR8888);
        const bool isSaved = surface && IMG_SavePNG(surface, path.c_str()) == 0;
        if (!isSaved) {
            Platform::Console::Error("The screenshot can not be written to " + path + ": " +
                                     SDL_GetError());
        }
        // Frees the surface alone, as the vector owns the pixels. A null surface is allowed here.
        SDL_FreeSurface(surface);
        return isSaved;
    }

    // Empties the queue and runs the callbacks from within the loop, on the calling thread. A
    // callback that is not set is skipped.
    void PumpEvents(const WindowEvents& events) override {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            switch (event.type) {
                case SDL_QUIT:
                    if (events.closed) {
                        events.closed();
                    }
                    break;
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                        event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        if (events.focusChanged) {
                            events.focusChanged(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                        }
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (event.button.button == SDL_BUTTON_LEFT) {
                        m_Pressed = ToPixel(event.button.x, event.button.y);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    // A press that slid off its place is no click, as on a touch screen.
                    if (event.button.button == SDL_BUTTON_LEFT && m_Pressed && events.clicked) {
                        // The shift is measured per axis in drawable pixels, and the limit itself
                        // is excluded: a release 23 pixels to the side is a click, one 24 pixels
                        // away is not. The click is reported where the button was released.
                        const Platform::Vector2 released = ToPixel(event.button.x, event.button.y);
                        if (std::abs(released.x - m_Pressed->x) < ClickSlop &&
                            std::abs(released.y - m_Pressed->y) < ClickSlop) {
                            events.clicked(released);
                        }
                    }
                    // The press is forgotten whether or not it became a click, so one press gives
                    // at most one.
                    m_Pressed.reset();
                    break;
                default: break;
            }
        }
    }

    [[nodiscard]] int PixelWidth() const override { return DrawableSize().x; }
    [[nodiscard]] int PixelHeight() const override { return DrawableSize().y; }
    [[nodiscard]] const GlesRenderer::Counts& Made() const override { return m_Renderer->Made(); }

private:
    static constexpr float ClickSlop = 24;

    // Asked of SDL each time, so a change of size shows in the next frame and the next click.
    [[nodiscard]] SDL_Point DrawableSize() const {
        SDL_Point size{};
        SDL_GL_GetDrawableSize(m_Window, &size.x, &size.y);
        return size;
    }

    /// Window coordinates are points, which on a dense screen are several pixels each.
    [[nodiscard]] Platform::Vector2 ToPixel(int x, int y) const {
        SDL_Point points{};
        SDL_GetWindowSize(m_Window, &points.x, &points.y);
        const SDL_Point pixels = DrawableSize();
        // In a window 800 points wide with 1600 pixels, x 100 becomes 200. The lower bound of 1
        // avoids a division by zero.
        return {static_cast<float>(x) * static_cast<float>(pixels.x) /
                    static_cast<float>(std::max(points.x, 1)),
                static_cast<float>(y) * static_cast<float>(pixels.y) /
                    static_cast<float>(std::max(points.y, 1))};
    }

    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    std::unique_ptr<GlesRenderer> m_Renderer;
    // Where the left button went down, in drawable pixels; empty while no press is waiting for its
    // release.
    std::optional<Platform::Vector2> m_Pressed;
};

}  // namespace

std::unique_ptr<Window> Window::Open(const Options& options) {
    return std::make_unique<SdlWindow>(options);
}

// Returns true only when it set the variable itself. SdlWindow then sees a chosen driver and opens
// without a display, so this has to be called before Window::Open.
bool UseOffscreenDriver(bool always) {
    // A driver that is already chosen is kept, even with `always`, which only overrides the
    // presence of a display.
    if (IsSet("SDL_VIDEODRIVER") || (!always && (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")))) {
        return false;
    }
    // Before SDL or any other thread reads the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // NOLINT(concurrency-mt-unsafe)
    return true;
}

}  // namespace QL::Desktop
