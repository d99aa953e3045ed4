#pragma once

#include <cstdint>
#include <memory>

#include "audio/audio_player.h"
#include "platform/scene/audio_source.h"

namespace QL::Audio {

/// The wrapper of one audio source. Main thread only.
class IAudioPlayerHelper : public IAudioPlayer {
public:
    /// Enables and unmutes the source.
    virtual void Init() = 0;
    /// Stops, and lets go of the clip: the source is disabled and the clip handed back.
    virtual void Reset() = 0;
    /// Lets go of the source, and of a clip that a Reset has not handed back.
    virtual void Clear() = 0;
};

/// The player's volume times a fade is the source's. Fades count game time, one frame at a time,
/// and end when the source's object is destroyed.
class AudioPlayerHelper final : public IAudioPlayerHelper {
public:
    explicit AudioPlayerHelper(Platform::Handle<Platform::AudioSource> source);

    [[nodiscard]] bool IsPlaying() const override;
    [[nodiscard]] bool IsIdle() const override;
    [[nodiscard]] Platform::AudioMixerGroup* AudioMixerGroup() const override;
    void SetAudioMixerGroup(Platform::Handle<Platform::AudioMixerGroup> group) override;
    [[nodiscard]] bool Loop() const override;
    void SetLoop(bool loop) override;
    [[nodiscard]] float Volume() const override;
    void SetVolume(float volume) override;
    [[nodiscard]] bool Mute() const override;
    void SetMute(bool mute) override;

    void Init() override;
    void Reset() override;
    void Clear() override;
    void PlayOneShot(Platform::Handle<Platform::AudioClip> clip) override;
    void Play(Platform::Handle<Platform::AudioClip> clip, float fadeInTime) override;
    Platform::Task<bool> Stop(float fadeOutTime) override;
    void Pause() override;
    void Resume(float fadeInTime) override;

    /// The state that a fade shares with its player, so that either may go first.
    struct Channel;

private:
    /// Fades in, if the source can play, from silence.
    void FadeIn(float fadeInTime);
    [[nodiscard]] bool CanFade() const;

    std::shared_ptr<Channel> m_Channel;
};

}  // namespace QL::Audio
