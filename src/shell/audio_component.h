#pragma once

#include "audio/audio_manager_interface.h"
#include "shell/module_components.h"

namespace QL {

/// Hands the audio module its mixer and its pool of players, under an object "AudioSourcePool"
/// of its own, before the first frame.
class AudioComponent final : public ModuleComponent<Audio::IAudioManager> {
public:
    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] Audio::IAudioManager* AudioManager() const { return Module().Get(); }

private:
    void OnStart() override;

    Platform::Handle<Platform::AudioMixer> m_Mixer;
    float m_AutoReleaseInterval = 1;
    float m_ExpireTime = 10;
    float m_DefaultFadeTime = 0.2F;
    int m_ConcurrentSfx = 5;
    int m_ConcurrentVoice = 5;
};

}  // namespace QL
