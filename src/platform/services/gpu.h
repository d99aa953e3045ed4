#pragma once

#include <string>

namespace QL::Platform {

class ScriptableRenderContext;

/// The graphics device and the surface that it draws on. Main thread only.
class IGpuService {
public:
    virtual ~IGpuService() = default;

    /// Draws one frame: the context's executed commands, when there are any, and then the widgets
    /// of every canvas in the loaded scenes, and shows it.
    virtual void Render(const ScriptableRenderContext* context) = 0;

    /// Writes the last frame drawn as a PNG. False, with the reason logged, when it cannot.
    virtual bool SaveScreenshot(const std::string& path) = 0;
};

}  // namespace QL::Platform
