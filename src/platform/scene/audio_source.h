#pragma once

#include <memory>
#include <vector>

#include "platform/scene/audio_clip.h"
#include "platform/scene/audio_mixer.h"
#include "platform/scene/component.h"

namespace QL::Platform {

class IAudioVoice;

/// Plays a clip through a group of a mixer. Its gain is its volume times the group's, and it
/// follows a change of the group within a frame. Without a sound service it plays nothing and is
/// never playing. Main thread only.
class AudioSource final : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    /// A clip that is destroyed stops the source in the next frame.
    [[nodiscard]] AudioClip* Clip() const { return m_Clip.Get(); }
    /// Stops the source.
    void SetClip(Handle<AudioClip> clip);

    /// From 0 to 1; what lies outside is clamped.
    [[nodiscard]] float Volume() const { return m_Volume; }
    void SetVolume(float volume);

    [[nodiscard]] bool Mute() const { return m_Mute; }
    void SetMute(bool mute);

    [[nodiscard]] bool Loop() const { return m_Loop; }
    void SetLoop(bool loop);

    /// Null plays straight to the device.
    [[nodiscard]] AudioMixerGroup* OutputAudioMixerGroup() const { return m_Group.Get(); }
    void SetOutputAudioMixerGroup(Handle<AudioMixerGroup> group);

    /// Does nothing without a clip, or while the component is disabled or its object inactive.
    void Play();
    void Pause();
    /// Only what Pause has paused.
    void UnPause();
    /// The one-shots too.
    void Stop();

    /// The clip plays, unpaused, or a one-shot does.
    [[nodiscard]] bool IsPlaying() const;

    /// Once, over whatever else the source plays; at `volumeScale` times its volume.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);

private:
    void OnUpdate() override;

    [[nodiscard]] float GroupGain() const;
    void ApplyGain();

    struct OneShot {
        std::unique_ptr<IAudioVoice> voice;
        float scale = 1;
    };

    Handle<AudioClip> m_Clip;
    Handle<AudioMixerGroup> m_Group;
    std::unique_ptr<IAudioVoice> m_Voice;
    std::vector<OneShot> m_OneShots;
    float m_Volume = 1;
    bool m_Mute = false;
    bool m_Loop = false;
    bool m_IsPaused = false;
};

}  // namespace QL::Platform
