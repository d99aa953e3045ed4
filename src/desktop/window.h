#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/gles_renderer.h"
#include "platform/runtime/math.h"
#include "platform/services/gpu.h"

namespace QL::Desktop {

/// What the window tells the host between frames.
struct WindowEvents {
    /// The user closed the window.
    std::function<void()> closed;
    std::function<void(bool hasFocus)> focusChanged;
    /// A click of the main button, in drawing-surface pixels from the top left corner.
    std::function<void(Platform::Vector2 pixel)> clicked;
};

/// A portrait window with an OpenGL ES 3 context on SDL, and the GPU service that draws into it.
/// Main thread only; one in a process.
class Window : public Platform::IGpuService {
public:
    struct Options {
        /// The size that the screen was designed for; the window is that, scaled down to fit.
        int designWidth = 1080;
        int designHeight = 1920;
        /// Drawn into but never shown: for a screenshot without a display. A window that is to be
        /// seen needs a display.
        bool hidden = false;
    };

    /// Opens SDL's video, the window and its context. Throws std::runtime_error, with SDL's own
    /// reason, when there is no display to open it on.
    static std::unique_ptr<Window> Open(const Options& options);

    /// Hands the events that arrived since the last call to their handlers.
    virtual void PumpEvents(const WindowEvents& events) = 0;

    /// The drawing surface in pixels.
    [[nodiscard]] virtual int PixelWidth() const = 0;
    [[nodiscard]] virtual int PixelHeight() const = 0;

    /// What the drawing has made since the window opened.
    [[nodiscard]] virtual const GlesRenderer::Counts& Made() const = 0;
};

/// Before a window opens: points SDL at its offscreen driver, which draws real pixels through EGL,
/// always or only when the environment names no display. A driver that the environment names
/// wins. True when SDL was pointed there.
bool UseOffscreenDriver(bool always);

}  // namespace QL::Desktop
