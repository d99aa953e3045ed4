#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "audio/audio_manager_interface.h"
#include "audio/audio_player_helper.h"
#include "base/collections/multi_dictionary.h"
#include "base/reference_pool.h"
#include "core/framework_module.h"

namespace QL::Audio {

class AudioManager final : public FrameworkModule, public IAudioManager {
public:
    /// Seconds of game time between two sweeps of the players that have stopped.
    static constexpr float CHECK_PLAYER_INTERVAL = 1.0F;

    /// The mixer level of a scale, in decibels: 1 - 81^(1 - scale). 0 gives -80, 0.5 gives -8 and
    /// 1 gives 0; nothing is clamped.
    [[nodiscard]] static float CalculateVolume(float scale);

    /// The setting and mixer parameter of each group: "MusicVol", "SfxVol" and "VoiceVol".
    [[nodiscard]] static const std::map<AudioGroup, std::string>& GroupVolumeParameters();

    AudioManager();
    ~AudioManager() override;

    [[nodiscard]] int Priority() const override { return 11; }
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;

    void OnCreate(const CreateParameter& createParams) override;
    [[nodiscard]] float GetGroupVolume(AudioGroup group) const override;
    void SetGroupVolume(AudioGroup group, float volumeScale) override;
    void Mute(AudioGroup group, bool isMute) override;
    void PlayBGM(std::string name, bool isLoop = true, bool isFadeIn = true) override;
    Platform::Task<> StopBGM() override;
    void PlayEffect(std::string name) override;
    void PlayVoice(std::string name) override;
    void RegisterExternalSource(IAudioPlayer& externalPlayer, AudioGroup group) override;
    void UnRegisterExternalSource(IAudioPlayer& externalPlayer, AudioGroup group) override;
    void LoadSettings() override;
    void SaveSettings() override;

private:
    class InternalAudioPlayer;

    struct PlayParams final : IReference {
        [[nodiscard]] static Pooled<PlayParams> Create(bool isLoop, bool isFadeIn);
        void Clear() override {}

        bool isLoop = false;
        bool isFadeIn = false;
    };

    /// Tasks outlive the records of the players, and so find them again by serial.
    [[nodiscard]] InternalAudioPlayer* FindPlayer(AudioGroup group, std::uint64_t serial) const;
    InternalAudioPlayer& CreatePlayer(AudioGroup group);
    InternalAudioPlayer& GetAudioPlayer(AudioGroup group);
    void SetMixerLevel(AudioGroup group, float decibels);
    void ReleasePlayers();

    Platform::Task<> PlayBGMAfterStop(std::string name, Pooled<PlayParams> playParams);
    Platform::Task<> InternalPlay(std::string name, AudioGroup group,
                                  Pooled<PlayParams> playParams);

    float m_DefaultFadeTime = 0;
    Platform::Handle<Platform::AudioMixer> m_Mixer;
    Platform::Handle<Platform::SceneObject> m_Container;
    std::map<AudioGroup, Platform::Handle<Platform::AudioMixerGroup>> m_MixerGroups;
    std::map<AudioGroup, float> m_GroupVolumeScales;
    std::map<AudioGroup, int> m_GroupMaxPlayerCount;
    /// Own the players of m_InternalPlayers.
    std::vector<Pooled<InternalAudioPlayer>> m_Players;
    FrameworkMultiDictionary<int, InternalAudioPlayer*> m_InternalPlayers;
    FrameworkMultiDictionary<int, IAudioPlayer*> m_ExternalPlayers;
    float m_Timer = 0;
    std::uint64_t m_LastPlayerSerial = 0;
    bool m_IsShutDown = false;
};

}  // namespace QL::Audio
