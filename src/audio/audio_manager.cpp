/*
 * Plays sounds by loading a clip in a coroutine, choosing a player of the group once the clip is
 * there, and starting it. m_Players owns the players and m_InternalPlayers finds them by group;
 * both are filled and emptied together. Group volumes are kept as scales and reach the mixer as
 * decibels. OnCreate has to come before any playing, because it sets the player limits and the
 * mixer groups. Players can be replaced while a coroutine waits, so StopBGM remembers serials
 * across a wait instead of pointers.
 */
#include "audio/audio_manager.h"

#include <cmath>

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "core/framework_entry.h"
#include "core/setting/setting_manager.h"
#include "platform/runtime/type_registry.h"
#include "resource/res.h"

namespace QL::Audio {

QL_REGISTER_TYPE(AudioManager);

using Platform::AudioClip;
using Platform::Handle;
using Platform::SceneObject;
using Platform::Task;

namespace {

constexpr AudioGroup Groups[] = {AudioGroup::BGM, AudioGroup::Effect, AudioGroup::Voice};

/// What a muted group is set to.
constexpr float MutedDecibels = -80;

int KeyOf(AudioGroup group) {
    return static_cast<int>(group);
}

std::string_view PathFormatOf(AudioGroup group) {
    switch (group) {
        case AudioGroup::BGM: return "Audio/BGM/{0}.wav";
        case AudioGroup::Effect: return "Audio/SFX/{0}.wav";
        case AudioGroup::Voice: return "Audio/Voice/{0}.wav";
    }
    // Reached only by a value cast from outside the enum.
    throw FrameworkException(Utility::Text::Format("Invalid group {0}", group));
}

}  // namespace

/// A pooled record around the helper of a source on an object of its own.
class AudioManager::InternalAudioPlayer final : public IAudioPlayer, public IReference {
public:
    static Pooled<InternalAudioPlayer> Create(std::string name, SceneObject* container,
                                              std::uint64_t serial) {
        SceneObject& object = SceneObject::Create(std::move(name));
        auto& source = object.AddComponent<Platform::AudioSource>();
        if (container) {
            object.SetParent(container, true);
        }
        auto player = ReferencePool::Acquire<InternalAudioPlayer>();
        player->m_Object = &object;
        player->m_Helper = std::make_unique<AudioPlayerHelper>(&source);
        player->m_Serial = serial;
        return player;
    }

    [[nodiscard]] std::uint64_t Serial() const { return m_Serial; }

    // The record goes with its object, so that players that are replaced leave nothing behind.
    void Clear() override {
        // The helper goes first, so that the clip is handed back and a running fade is ended
        // before the object is destroyed.
        if (m_Helper) {
            m_Helper->Clear();
            m_Helper.reset();
        }
        if (auto* object = m_Object.Get()) {
            object->Destroy();
        }
        m_Object = nullptr;
        m_Serial = 0;
    }

    void Init() { m_Helper->Init(); }
    void Reset() { m_Helper->Reset(); }

    [[nodiscard]] bool IsPlaying() const override { return m_Helper->IsPlaying(); }
    [[nodiscard]] bool IsIdle() const override { return m_Helper->IsIdle(); }
    [[nodiscard]] Platform::AudioMixerGroup* AudioMixerGroup() const override {
        return m_Helper->AudioMixerGroup();
    }
    void SetAudioMixerGroup(Handle<Platform::AudioMixerGroup> group) override {
        m_Helper->SetAudioMixerGroup(std::move(group));
    }
    [[nodiscard]] bool Loop() const override { return m_Helper->Loop(); }
    void SetLoop(bool loop) override { m_Helper->SetLoop(loop); }
    [[nodiscard]] float Volume() const override { return m_Helper->Volume(); }
    void SetVolume(float volume) override { m_Helper->SetVolume(volume); }
    [[nodiscard]] bool Mute() const override { return m_Helper->Mute(); }
    void SetMute(bool mute) override { m_Helper->SetMute(mute); }
    void PlayOneShot(Handle<AudioClip> clip) override { m_Helper->PlayOneShot(std::move(clip)); }
    void Play(Handle<AudioClip> clip, float fadeInTime) override {
        m_Helper->Play(std::move(clip), fadeInTime);
    }
    Task<bool> Stop(float fadeOutTime) override { return m_Helper->Stop(fadeOutTime); }
    void Pause() override { m_Helper->Pause(); }
    void Resume(float fadeInTime) override { m_Helper->Resume(fadeInTime); }

private:
    std::unique_ptr<IAudioPlayerHelper> m_Helper;
    Handle<SceneObject> m_Object;
    std::uint64_t m_Serial = 0;
};

// Clear leaves the fields of a pooled record as they were, so both have to be written on each use.
Pooled<AudioManager::PlayParams> AudioManager::PlayParams::Create(bool isLoop, bool isFadeIn) {
    auto params = ReferencePool::Acquire<PlayParams>();
    params->isLoop = isLoop;
    params->isFadeIn = isFadeIn;
    return params;
}

// The base makes scale 0 come out at 1 - 81 = -80, the same level as MutedDecibels. Scales above 1
// go above 0 decibels, but never reach 1.
float AudioManager::CalculateVolume(float scale) {
    return 1 - std::pow(81.0F, 1 - scale);
}

const std::map<AudioGroup, std::string>& AudioManager::GroupVolumeParameters() {
    // Never deleted, so the map can still be used while other static objects are destroyed at
    // exit.
    static const auto& s_GroupVolumeParameters =
        *new std::map<AudioGroup, std::string>{{AudioGroup::BGM, "MusicVol"},
                                               {AudioGroup::Effect, "SfxVol"},
                                               {AudioGroup::Voice, "VoiceVol"}};
    return s_GroupVolumeParameters;
}

AudioManager::AudioManager() = default;

AudioManager::~AudioManager() {
    // The coroutines of the module end before the players that they may be waiting on.
    Expire();
}

void AudioManager::OnCreate(const CreateParameter& createParams) {
    ReleasePlayers();
    m_IsShutDown = false;
    m_Mixer = createParams.Mixer;
    m_Container = createParams.Container;
    m_DefaultFadeTime = createParams.DefaultFadeTime;

    // Needs m_Container, set above. The other groups get their players when they first play
    // something.
    CreatePlayer(AudioGroup::BGM);
    m_GroupMaxPlayerCount = {{AudioGroup::BGM, 1},
                             {AudioGroup::Effect, createParams.ConcurrentSfx},
                             {AudioGroup::Voice, createParams.ConCurrentVoice}};

    m_Timer = 0;
    m_GroupVolumeScales.clear();
    m_MixerGroups.clear();
    for (const AudioGroup group : Groups) {
        // Only notes the scale. The mixer keeps the level it has until SetGroupVolume,
        // LoadSettings or Mute sends one.
        m_GroupVolumeScales[group] = 1;
        if (m_Mixer) {
            // The first match is taken. A group without a match gets no entry, and its players are
            // then given a null mixer group.
            const auto found = m_Mixer->FindMatchingGroups(GroupName(group));
            if (!found.empty()) {
                m_MixerGroups[group] = found.front();
            }
        }
    }
}

float AudioManager::GetGroupVolume(AudioGroup group) const {
    return m_GroupVolumeScales.at(group);
}

// No mute is remembered anywhere, so setting a volume also makes a muted group audible again.
void AudioManager::SetGroupVolume(AudioGroup group, float volumeScale) {
    m_GroupVolumeScales[group] = volumeScale;
    SetMixerLevel(group, CalculateVolume(volumeScale));
}

// Muting works without a stored scale, but unmuting looks it up and throws std::out_of_range
// before OnCreate or after Shutdown.
void AudioManager::Mute(AudioGroup group, bool isMute) {
    SetMixerLevel(group, isMute ? MutedDecibels : CalculateVolume(m_GroupVolumeScales.at(group)));
}

// Without a mixer this does nothing, though SetGroupVolume has stored the scale all the same.
void AudioManager::SetMixerLevel(AudioGroup group, float decibels) {
    const auto parameter = GroupVolumeParameters().find(group);
    if (m_Mixer && parameter != GroupVolumeParameters().end()) {
        m_Mixer->SetFloat(parameter->second, decibels);
    }
}

void AudioManager::PlayBGM(std::string name, bool isLoop, bool isFadeIn) {
    PlayBGMAfterStop(std::move(name), PlayParams::Create(isLoop, isFadeIn)).Forget();
}

// The old music has faded out before the new clip even starts to load, so there is a gap between
// them as long as the load.
Task<> AudioManager::PlayBGMAfterStop(std::string name, Pooled<PlayParams> playParams) {
    auto stopping = StopBGM();
    co_await std::move(stopping);
    auto playing = InternalPlay(std::move(name), AudioGroup::BGM, std::move(playParams));
    co_await std::move(playing);
}

Task<> AudioManager::StopBGM() {
    // Collected before the first wait, because the players' list may change while this is
    // suspended and must not be iterated across it.
    std::vector<std::uint64_t> serials;
    if (const auto players = m_InternalPlayers[KeyOf(AudioGroup::BGM)]; players.IsValid()) {
        for (InternalAudioPlayer* player : players) {
            serials.push_back(player->Serial());
        }
    }
    for (const std::uint64_t serial : serials) {
        InternalAudioPlayer* player = FindPlayer(AudioGroup::BGM, serial);
        // A player that has already fallen silent skips the fade and goes straight to Reset, which
        // still has its clip to hand back.
        if (player && player->IsPlaying()) {
            auto stopping = player->Stop(m_DefaultFadeTime);
            const bool isStopped = co_await std::move(stopping);
            // What came later plays on; a reset would cut it off.
            player = isStopped ? FindPlayer(AudioGroup::BGM, serial) : nullptr;
            if (!player) {
                continue;
            }
        }
        if (player) {
            player->Reset();
        }
    }
}

void AudioManager::PlayEffect(std::string name) {
    InternalPlay(std::move(name), AudioGroup::Effect, PlayParams::Create(false, false)).Forget();
}

void AudioManager::PlayVoice(std::string name) {
    InternalPlay(std::move(name), AudioGroup::Voice, PlayParams::Create(false, false)).Forget();
}

// An effect named "click" loads "Audio/SFX/click.wav". A failure to load ends the task before any
// player is touched, so what already plays goes on.
Task<> AudioManager::InternalPlay(std::string name, AudioGroup group,
                                  Pooled<PlayParams> playParams) {
    const std::string path = Utility::Text::Format(PathFormatOf(group), name);
    auto loading = Res::LoadAsset(path, Priority());
    const Res::AssetHandle asset = co_await std::move(loading);
    const Handle<AudioClip> clip = dynamic_cast<AudioClip*>(asset.Get());
    // An asset of another type fails the cast and ends up here as well. The load counts as a use
    // of the asset, and with no player to take it over it has to be given back at once.
    if (!clip || m_IsShutDown) {
        Res::UnloadAsset(asset);
        co_return;
    }
    // Chosen after the load, so no player is held while waiting. There is no wait from here to
    // Play either; otherwise two tasks could pick the same idle player, or this reference could
    // outlive it.
    InternalAudioPlayer& player = GetAudioPlayer(group);
    const float fadeInTime = playParams->isFadeIn ? m_DefaultFadeTime : 0;
    // Loop and mixer group are set for every clip, since a reused player still has those of its
    // last one.
    player.SetLoop(playParams->isLoop);
    const auto mixerGroup = m_MixerGroups.find(group);
    player.SetAudioMixerGroup(mixerGroup != m_MixerGroups.end() ? mixerGroup->second : nullptr);
    player.Play(clip, fadeInTime);
}

// Null once the player has been released. Callers take that as a sign that there is nothing left
// to do.
AudioManager::InternalAudioPlayer* AudioManager::FindPlayer(AudioGroup group,
                                                            std::uint64_t serial) const {
    if (const auto players = m_InternalPlayers[KeyOf(group)]; players.IsValid()) {
        for (InternalAudioPlayer* player : players) {
            if (player->Serial() == serial) {
                return player;
            }
        }
    }
    return nullptr;
}

AudioManager::InternalAudioPlayer& AudioManager::CreatePlayer(AudioGroup group) {
    // The counter is not set back by OnCreate or Shutdown, so a task that waited across a restart
    // cannot find a new player under an old serial. If the music player had serial 1 and no other
    // was made, the next one gets 2.
    auto& player = *m_Players.emplace_back(
        InternalAudioPlayer::Create(Utility::Text::Format("{0} Player", GroupName(group)),
                                    m_Container.Get(), ++m_LastPlayerSerial));
    m_InternalPlayers.Add(KeyOf(group), &player);
    return player;
}

// Prefers an idle player, then a new one while the group is below its limit, and at last takes
// over a busy one. With a limit of 5, the sixth effect to overlap resets the first player in the
// list and cuts its sound off.
AudioManager::InternalAudioPlayer& AudioManager::GetAudioPlayer(AudioGroup group) {
    const auto players = m_InternalPlayers[KeyOf(group)];
    InternalAudioPlayer* chosen = nullptr;
    if (players.IsValid()) {
        for (InternalAudioPlayer* player : players) {
            if (player->IsIdle()) {
                chosen = player;
                break;
            }
        }
    }
    if (!chosen) {
        const int count = players.Count();
        // The first test gives a group one player even when its limit is 0, and keeps First from
        // being asked of an empty list.
        if (count == 0 || count < m_GroupMaxPlayerCount.at(group)) {
            chosen = &CreatePlayer(group);
        } else {
            chosen = players.First()->Value();
            chosen->Reset();
        }
    }
    // Reset disables the source when it takes a clip away, so a reused player has to be enabled
    // again before it can sound.
    chosen->Init();
    return *chosen;
}

// The routing is done once, here. A player registered before OnCreate gets a null mixer group, and
// a later OnCreate does not route it again.
void AudioManager::RegisterExternalSource(IAudioPlayer& externalPlayer, AudioGroup group) {
    const auto mixerGroup = m_MixerGroups.find(group);
    externalPlayer.SetAudioMixerGroup(mixerGroup != m_MixerGroups.end() ? mixerGroup->second
                                                                        : nullptr);
    m_ExternalPlayers.Add(KeyOf(group), &externalPlayer);
}

// The group is the key, so it has to be the one the player was registered with.
void AudioManager::UnRegisterExternalSource(IAudioPlayer& externalPlayer, AudioGroup group) {
    m_ExternalPlayers.Remove(KeyOf(group), &externalPlayer);
}

void AudioManager::LoadSettings() {
    auto& settings = FrameworkEntry::GetModule<Setting::ISettingManager>();
    for (const AudioGroup group : Groups) {
        // Goes through SetGroupVolume so that the mixer follows the stored scale. This also ends
        // any mute.
        SetGroupVolume(group, settings.GetFloat(GroupVolumeParameters().at(group), 1));
    }
}

// Saves the scales and not the mutes. Shutdown empties the scales, so a call after it writes
// nothing.
void AudioManager::SaveSettings() {
    auto& settings = FrameworkEntry::GetModule<Setting::ISettingManager>();
    for (const auto& [group, scale] : m_GroupVolumeScales) {
        settings.SetFloat(GroupVolumeParameters().at(group), scale);
    }
}

void AudioManager::Update(float elapseSeconds, float /*realElapseSeconds*/) {
    m_Timer += elapseSeconds;
    if (m_Timer <= CHECK_PLAYER_INTERVAL) {
        return;
    }
    // Carries the rest over: 0.9 + 0.2 gives 1.1, which sweeps and leaves 0.1. A frame of 3.5
    // seconds sweeps once and leaves 0.5.
    m_Timer = std::fmod(m_Timer, CHECK_PLAYER_INTERVAL);
    for (const auto& [group, players] : m_InternalPlayers) {
        for (InternalAudioPlayer* player : players) {
            if (!player->IsPlaying()) {
                // Hands back the clip of a sound that has ended by itself, which nothing else does
                // until the player is used again or released.
                player->Reset();
            }
        }
    }
}

void AudioManager::Shutdown() {
    // Loads that are still under way see this when they finish, and give their asset back instead
    // of making a new player.
    m_IsShutDown = true;
    m_MixerGroups.clear();
    m_GroupVolumeScales.clear();
    ReleasePlayers();
    m_ExternalPlayers.Clear();
}

void AudioManager::ReleasePlayers() {
    for (const auto& player : m_Players) {
        player->Reset();
    }
    // The plain pointers go before the records that they point to.
    m_InternalPlayers.Clear();
    m_Players.clear();
}

}  // namespace QL::Audio
