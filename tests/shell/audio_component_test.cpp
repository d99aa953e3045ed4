/*
 * Launches a scene with a mixer and an audio component, and checks that the first frame, not the
 * load, builds the player pool, and that a group's volume then reaches the mixer.
 */
#include "shell/audio_component.h"

#include "audio/audio_manager_interface.h"
#include "core/framework_entry.h"
#include "platform/scene/scene_loader.h"
#include "shell/global_accessor.h"
#include "support/checks.h"

namespace QL {
namespace {

using namespace Testing;
using Platform::SceneObject;

TEST(AudioComponent, HandsTheModuleItsMixerAndAPoolBeforeTheFirstFrame) {
    Platform::LoadLaunchScene("Launch", R"({"objects": [{"name": "QL", "children": [
        {"name": "Mixer", "components": [{"type": "QL.Platform.AudioMixer", "fields": {
            "groups": [{"name": "BGM", "parent": ""}, {"name": "Effect", "parent": ""}],
            "exposedParameters": [{"name": "MusicVol", "group": "BGM"}]}}]},
        {"name": "Audio", "components": [{"type": "QL.AudioComponent",
            "fields": {"mixer": "QL/Mixer", "concurrentSfx": 2}}]}]}]})");
    EXPECT_EQ(SceneObject::Find("QL/Audio/AudioSourcePool"), nullptr);
    StepFrames();

    const SceneObject* pool = SceneObject::Find("QL/Audio/AudioSourcePool");
    ASSERT_TRUE(pool);
    // After this frame the pool holds the music player alone; the two concurrent effects that the
    // scene allows have no players yet.
    ASSERT_EQ(pool->ChildCount(), 1);
    EXPECT_EQ(pool->Child(0).Name(), "BGM Player");

    Audio::IAudioManager* audio = _G::Audio();
    ASSERT_TRUE(audio);
    audio->SetGroupVolume(Audio::AudioGroup::BGM, 0.5F);
    auto* mixer = SceneObject::Find("QL/Mixer")->GetComponent<Platform::AudioMixer>();
    // The volume of BGM lands in MusicVol, the parameter exposed for that group: 0.5 becomes -8.
    EXPECT_EQ(mixer->GetFloat("MusicVol"), -8);
    FrameworkEntry::Shutdown();
}

}  // namespace
}  // namespace QL
