#include "base/utility/assembly.h"
#include "core/setting/setting_manager.h"
#include "desktop/file_preference_store.h"
#include "module_scene.h"
#include "platform/scene/application.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_object.h"
#include "support/temp_directory.h"
#include "targets.h"

namespace QL::Bench {
namespace {

constexpr float FrameLength = 1.0F / 30;

/// The preference store and the default settings helper, in a directory of their own, with what
/// a game that has logged in keeps in them. They are gone, and written no more, at its end.
class StoredState {
public:
    StoredState() {
        Platform::Application::GetEnvironment().persistentDataPath = m_Directory.Path();
        m_Helper = dynamic_cast<Setting::SettingHelperBase*>(
            m_Object.AddComponent(*Utility::Assembly::GetType("QL.Setting.DefaultSettingHelper")));
        Platform::Application::GetEnvironment().persistentDataPath = m_DataPath;
        m_Preferences.SetString("R3Vlc3RBY2NvdW50", "c2f5e7a1b9d3e4f6a8b0c2d4e6f8a0b2c41700000000");
        m_Preferences.SetString("V2ViRW5LZXk=", "k=1&2");
        for (const char* name : {"SfxVol", "VoiceVol"}) {
            m_Helper->SetFloat(name, 1);
        }
        SetMusicVolume(1);
        Platform::FrameLoop::Step(FrameLength);
    }

    StoredState(const StoredState&) = delete;
    StoredState& operator=(const StoredState&) = delete;

    ~StoredState() {
        m_Object.Destroy();
        Platform::FrameLoop::Step(FrameLength);
    }

    /// What a game does while the player moves the music's slider: a setting, and a preference.
    void SetMusicVolume(float volume) {
        m_Helper->SetFloat("MusicVol", volume);
        m_Preferences.SetFloat("MusicVol", volume);
    }

private:
    std::string m_DataPath = Platform::Application::GetEnvironment().persistentDataPath;
    Testing::TempDirectory m_Directory;
    Desktop::FilePreferenceStore m_Preferences{m_Directory.Path()};
    Platform::SceneObject& m_Object = Platform::SceneObject::Create("Settings");
    Setting::SettingHelperBase* m_Helper = nullptr;
};

/// The reference: a frame of the modules with nothing kept on the disk.
void FrameWithoutStoredState(benchmark::State& state) {
    LaunchModules();
    RunWarm(state, [] { Platform::FrameLoop::Step(FrameLength); });
}

/// With the preferences and the settings, of which nothing changes: no write.
void FrameThatStoresNothing(benchmark::State& state) {
    LaunchModules();
    StoredState stored;
    RunWarm(state, [] { Platform::FrameLoop::Step(FrameLength); });
}

/// Each frame a new volume: both files are replaced, and synced, at the end of the frame.
void FrameThatStores(benchmark::State& state) {
    LaunchModules();
    StoredState stored;
    int step = 0;
    RunWarm(state, [&] {
        stored.SetMusicVolume(static_cast<float>(++step % 100) / 100);
        Platform::FrameLoop::Step(FrameLength);
    });
}

BENCHMARK(FrameWithoutStoredState);
BENCHMARK(FrameThatStoresNothing);
BENCHMARK(FrameThatStores)->Unit(benchmark::kMicrosecond);

[[maybe_unused]] const Target Targets[] = {
    Target::NoAllocations("FrameThatStoresNothing"),
    Target::Cost("FrameThatStoresNothing", "FrameWithoutStoredState", 1.5),
    Target::Cost("FrameThatStores", "FrameWithoutStoredState", 20'000),
};

}  // namespace
}  // namespace QL::Bench
