/*
 * Plays a clip on one lasting voice and each one-shot on a voice of its own. Without a service the
 * constructor leaves the voice null, which the methods check before they use it. Setters store
 * their value and pass it on at once; OnUpdate then repeats the gain whenever it runs, since a
 * group does not report a change of its volume.
 */
#include "platform/scene/audio_source.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/type_registry.h"
#include "platform/scene/scene_object.h"
#include "platform/services/audio.h"
#include "platform/services/service.h"

namespace QL::Platform {

QL_REGISTER_TYPE(AudioSource);

AudioSource::AudioSource() {
    if (auto* service = FindService<IAudioService>()) {
        m_Voice = service->CreateVoice();
    }
}

AudioSource::~AudioSource() = default;

void AudioSource::SetClip(Handle<AudioClip> clip) {
    m_Clip = std::move(clip);
    if (m_Voice) {
        m_Voice->SetBuffer(m_Clip ? m_Clip->Buffer() : nullptr);
    }
}

void AudioSource::SetVolume(float volume) {
    m_Volume = std::clamp(volume, 0.0F, 1.0F);
    ApplyGain();
}

void AudioSource::SetMute(bool mute) {
    m_Mute = mute;
    ApplyGain();
}

void AudioSource::SetLoop(bool loop) {
    m_Loop = loop;
    if (m_Voice) {
        m_Voice->SetLooping(loop);
    }
}

void AudioSource::SetOutputAudioMixerGroup(Handle<AudioMixerGroup> group) {
    m_Group = std::move(group);
    ApplyGain();
}

void AudioSource::Play() {
    if (!m_Voice || !m_Clip || !Enabled() || !Owner().ActiveInHierarchy()) {
        return;
    }
    ApplyGain();
    // UnPause calls the same Play without a Stop; the Stop here is what makes the clip start over.
    m_Voice->Stop();
    m_Voice->Play();
    m_IsPaused = false;
}

void AudioSource::Pause() {
    if (m_Voice && m_Voice->IsPlaying()) {
        m_Voice->Pause();
        m_IsPaused = true;
    }
}

void AudioSource::UnPause() {
    // The exchange clears the flag, so a second call does nothing.
    if (m_Voice && m_Clip && std::exchange(m_IsPaused, false)) {
        m_Voice->Play();
    }
}

void AudioSource::Stop() {
    if (m_Voice) {
        m_Voice->Stop();
    }
    m_IsPaused = false;
    m_OneShots.clear();
}

bool AudioSource::IsPlaying() const {
    return (m_Voice && m_Clip && m_Voice->IsPlaying()) ||
           std::ranges::any_of(m_OneShots,
                               [](const OneShot& shot) { return shot.voice->IsPlaying(); });
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    auto* service = FindService<IAudioService>();
    if (!service || !Enabled() || !Owner().ActiveInHierarchy()) {
        return;
    }
    // A scale above 1 is kept; only a negative one becomes 0.
    OneShot& shot = m_OneShots.emplace_back(service->CreateVoice(), std::max(volumeScale, 0.0F));
    shot.voice->SetBuffer(clip.Buffer());
    ApplyGain();
    shot.voice->Play();
}

void AudioSource::OnUpdate() {
    // The handle empties when the clip is destroyed elsewhere, and the voice must then let go of
    // its buffer.
    if (m_Voice && !m_Clip) {
        m_Voice->SetBuffer(nullptr);
    }
    // Dropping a finished one-shot destroys its voice.
    std::erase_if(m_OneShots, [](const OneShot& shot) { return !shot.voice->IsPlaying(); });
    ApplyGain();
}

float AudioSource::GroupGain() const {
    return m_Group ? m_Group->Gain() : 1.0F;
}

void AudioSource::ApplyGain() {
    // Volume 0.5 through a group of 0.1 gives 0.05, and a one-shot of scale 2 then gets 0.1.
    const float gain = m_Mute ? 0.0F : m_Volume * GroupGain();
    if (m_Voice) {
        m_Voice->SetGain(gain);
    }
    for (const OneShot& shot : m_OneShots) {
        shot.voice->SetGain(gain * shot.scale);
    }
}

}  // namespace QL::Platform
