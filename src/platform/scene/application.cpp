#include "platform/scene/application.h"

#include <atomic>

namespace QL::Platform::Application {
namespace {

std::atomic<bool> s_QuitRequested = false;

}  // namespace

Environment& GetEnvironment() {
    static Environment s_Environment;
    return s_Environment;
}

Settings& GetSettings() {
    static Settings s_Settings;
    return s_Settings;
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
