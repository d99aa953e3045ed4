#include "platform/scene/application.h"

#include <array>
#include <atomic>

namespace QL::Platform::Application {
namespace {

std::atomic<bool> s_QuitRequested = false;

}  // namespace

std::string_view ToString(RuntimePlatform platform) {
    constexpr std::array Names = {"Android",   "IPhonePlayer", "WindowsPlayer", "WindowsEditor",
                                  "OSXPlayer", "OSXEditor",    "LinuxPlayer",   "WebGLPlayer"};
    return Names.at(static_cast<std::size_t>(platform));
}

Environment& GetEnvironment() {
    static Environment s_Environment;
    return s_Environment;
}

Settings& GetSettings() {
    static Settings s_Settings;
    return s_Settings;
}

bool IsEditor() {
    const RuntimePlatform platform = GetEnvironment().platform;
    return platform == RuntimePlatform::WindowsEditor || platform == RuntimePlatform::OSXEditor;
}

void Quit() {
    s_QuitRequested = true;
}

bool IsQuitRequested() {
    return s_QuitRequested;
}

MulticastDelegate<>& Quitting() {
    static auto& s_Quitting = *new MulticastDelegate<>;
    return s_Quitting;
}

}  // namespace QL::Platform::Application
