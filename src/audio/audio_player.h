#pragma once

#include "platform/async/task.h"
#include "platform/scene/audio_clip.h"
#include "platform/scene/audio_mixer.h"

namespace QL::Audio {

/// A source that the audio module plays on. Main thread only.
class IAudioPlayer {
public:
    virtual ~IAudioPlayer() = default;

    [[nodiscard]] virtual bool IsPlaying() const = 0;
    /// It has no clip, or plays none.
    [[nodiscard]] virtual bool IsIdle() const = 0;

    [[nodiscard]] virtual Platform::AudioMixerGroup* AudioMixerGroup() const = 0;
    virtual void SetAudioMixerGroup(Platform::Handle<Platform::AudioMixerGroup> group) = 0;
    [[nodiscard]] virtual bool Loop() const = 0;
    virtual void SetLoop(bool loop) = 0;
    /// The player's own, from 0 to 1, which no fade changes.
    [[nodiscard]] virtual float Volume() const = 0;
    virtual void SetVolume(float volume) = 0;
    [[nodiscard]] virtual bool Mute() const = 0;
    virtual void SetMute(bool mute) = 0;

    /// The clip stays the caller's.
    virtual void PlayOneShot(Platform::Handle<Platform::AudioClip> clip) = 0;

    /// The player takes over the clip, a use of an asset of Res, and hands it back when the clip
    /// leaves it. A running fade ends. Throws FrameworkException for a null clip.
    virtual void Play(Platform::Handle<Platform::AudioClip> clip, float fadeInTime) = 0;

    /// True once it has stopped the sound; false when a Play, Stop or Reset that came later took
    /// over first, and then it leaves the sound alone. A running fade ends.
    virtual Platform::Task<bool> Stop(float fadeOutTime) = 0;

    virtual void Pause() = 0;
    virtual void Resume(float fadeInTime) = 0;
};

}  // namespace QL::Audio
