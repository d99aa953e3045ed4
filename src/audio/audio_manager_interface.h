#pragma once

#include <string>

#include "audio/audio_group.h"
#include "audio/audio_player.h"
#include "platform/scene/audio_mixer.h"
#include "platform/scene/scene_object.h"

namespace QL::Audio {

/// Music, effects and voices, played on pooled players in the mixer's groups "BGM", "Effect" and
/// "Voice", with the groups' volumes kept in the settings. The play calls return at once: loading
/// and playing go on in the frame loop, and their failures go to the handler of unobserved errors.
/// Main thread only.
class IAudioManager {
public:
    struct CreateParameter {
        /// Not read.
        float AutoReleaseInterval = 1;
        /// Not read.
        float ExpireTime = 10;
        int ConcurrentSfx = 5;
        int ConCurrentVoice = 5;
        /// Seconds.
        float DefaultFadeTime = 0.2F;
        /// Where the players' objects go.
        Platform::Handle<Platform::SceneObject> Container;
        Platform::Handle<Platform::AudioMixer> Mixer;
    };

    virtual ~IAudioManager() = default;

    /// Once more, as after a restart, it replaces the players and what they play.
    virtual void OnCreate(const CreateParameter& createParams) = 0;

    /// The stored scale; std::out_of_range before OnCreate.
    [[nodiscard]] virtual float GetGroupVolume(AudioGroup group) const = 0;
    /// Stores the scale and sets the group's mixer level to CalculateVolume of it.
    virtual void SetGroupVolume(AudioGroup group, float volumeScale) = 0;
    /// Silences the group, or brings back its stored scale, which stays as it is.
    virtual void Mute(AudioGroup group, bool isMute) = 0;

    /// "Audio/BGM/{0}.wav", after the music that plays has been stopped.
    virtual void PlayBGM(std::string name, bool isLoop = true, bool isFadeIn = true) = 0;
    /// Fades the music out and lets go of its clip.
    virtual Platform::Task<> StopBGM() = 0;
    /// "Audio/SFX/{0}.wav", once and without a fade.
    virtual void PlayEffect(std::string name) = 0;
    /// "Audio/Voice/{0}.wav", once and without a fade.
    virtual void PlayVoice(std::string name) = 0;

    /// Routes the player to the group's mixer group and keeps it, borrowed, until it is
    /// unregistered.
    virtual void RegisterExternalSource(IAudioPlayer& externalPlayer, AudioGroup group) = 0;
    virtual void UnRegisterExternalSource(IAudioPlayer& externalPlayer, AudioGroup group) = 0;

    /// The scales as the settings module has them, 1 where it has none.
    virtual void LoadSettings() = 0;
    /// Into the settings module, which writes those that changed at the end of the frame.
    virtual void SaveSettings() = 0;
};

}  // namespace QL::Audio
