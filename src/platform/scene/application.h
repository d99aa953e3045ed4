#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/bytes.h"
#include "platform/runtime/multicast_delegate.h"

/// The running application, as the system and its host see it. Main thread only, except for Quit.
namespace QL::Platform::Application {

/// What the application runs on, or what a desktop host has it act as.
enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsPlayer,
    WindowsEditor,
    OSXPlayer,
    OSXEditor,
    LinuxPlayer,
    WebGLPlayer,
};

[[nodiscard]] std::string_view ToString(RuntimePlatform platform);

/// What the host tells the system, before the first scene is loaded.
struct Environment {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::string identifier;
    std::string version;
    /// The package's read-only files: a directory, or a "jar:file://<zip>!/assets" address.
    std::string streamingAssetsPath;
    std::string persistentDataPath;
    /// A build with its diagnostics on.
    bool isDevelopmentBuild = false;
    /// The Ed25519 key that the game's code modules are signed with; without one none loads.
    Bytes codeSigningKey;
    /// 0 when the screen reports none.
    float screenDpi = 0;
    /// In pixels; 0 without a screen.
    int screenWidth = 0;
    int screenHeight = 0;
};

enum class ThreadPriority { Low, Normal, High };
enum class ScreenOrientation { Portrait, Landscape, AutoRotation };

inline constexpr int NeverSleep = -1;
inline constexpr int SystemSleepTimeout = -2;

/// What the system asks of the host, which follows it as far as its device allows.
struct Settings {
    /// Frames per second; 0 or less is uncapped.
    int targetFrameRate = -1;
    bool runInBackground = false;
    int sleepTimeout = SystemSleepTimeout;

    ThreadPriority backgroundLoadingPriority = ThreadPriority::Normal;
    int asyncUploadTimeSliceMs = 2;
    int asyncUploadBufferSizeMb = 4;
    bool asyncUploadPersistentBuffer = false;

    ScreenOrientation orientation = ScreenOrientation::AutoRotation;
    bool autorotateToPortrait = true;
    bool autorotateToPortraitUpsideDown = true;
    bool autorotateToLandscapeLeft = true;
    bool autorotateToLandscapeRight = true;
};

[[nodiscard]] Environment& GetEnvironment();
[[nodiscard]] Settings& GetSettings();

/// Whether the environment's platform is one of the editors.
[[nodiscard]] bool IsEditor();

/// Ends the application once the running frame is over. Any thread and a signal handler may call.
void Quit();
[[nodiscard]] bool IsQuitRequested();

/// Raised once, after the components' quit hooks and before their objects are destroyed.
[[nodiscard]] MulticastDelegate<>& Quitting();

}  // namespace QL::Platform::Application
