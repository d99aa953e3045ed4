/*
 * Drives one audio source, with fades that run as coroutines from frame to frame. The helper and
 * its fades share a Channel, which a waiting fade keeps alive even after the helper is gone. Play,
 * Stop, Reset, Clear and a Resume that fades each raise fadeSerial, and a fade that finds another
 * number than its own after a frame quits without touching the sound. The source is given the
 * player's volume times the fade factor, so fading never alters the volume that callers set.
 */
#include "audio/audio_player_helper.h"

#include <algorithm>

#include "base/framework_exception.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_object.h"
#include "resource/res.h"

namespace QL::Audio {

using Platform::AudioClip;
using Platform::Handle;
using Platform::Task;

struct AudioPlayerHelper::Channel {
    Handle<Platform::AudioSource> source;
    /// What Play was given and has not been handed back, even once the source is gone.
    Handle<AudioClip> clip;
    float volume = 1;
    float fade = 1;
    /// Counts the calls that end the running fade.
    std::uint64_t fadeSerial = 0;

    // With a volume of 0.5, halfway through a fade-in, the source gets 0.5 * 0.5 = 0.25 while
    // Volume still reports 0.5.
    void Apply() const {
        if (source) {
            source->SetVolume(volume * fade);
        }
    }

    void HandBackClip() {
        if (clip) {
            // The clip is emptied as it is handed over, so a second call cannot unload the same
            // use twice.
            Res::UnloadAsset(std::exchange(clip, nullptr));
        }
    }
};

namespace {

using Channel = AudioPlayerHelper::Channel;

// Lets Stop act at once when there is no fade and still return a task.
Task<bool> Done(bool result) {
    co_return result;
}

/// False once a later call has ended it.
Task<bool> FadeTo(std::shared_ptr<Channel> channel, std::uint64_t serial, float target,
                  float duration, std::stop_token /*sourceLife*/) {
    // Starts from the present factor, so a fade-out that cuts into a fade-in at 0.6 does not jump.
    // Over 0.2 seconds, a first frame of 0.05 takes it to 0.6 - 0.6 * 0.25 = 0.45.
    const float from = channel->fade;
    for (float time = 0; time < duration;) {
        auto frame = Platform::NextFrame();
        co_await std::move(frame);
        // Checked after every wait and before any write, because by now the factor may belong to a
        // later call.
        if (channel->fadeSerial != serial) {
            co_return false;
        }
        time += Platform::Time::DeltaTime();
        channel->fade = from + (target - from) * std::clamp(time / duration, 0.0F, 1.0F);
        channel->Apply();
    }
    channel->fade = target;
    channel->Apply();
    co_return true;
}

Task<bool> StopAfterFade(std::shared_ptr<Channel> channel, std::uint64_t serial, float duration,
                         std::stop_token sourceLife) {
    auto fading = FadeTo(channel, serial, 0, duration, sourceLife);
    const bool isFaded = co_await std::move(fading);
    if (!isFaded) {
        co_return false;
    }
    if (channel->source) {
        channel->source->Stop();
    }
    // Restored after the source has stopped, so the full volume is not heard but is ready for the
    // next sound.
    channel->fade = 1;
    channel->Apply();
    co_return true;
}

}  // namespace

AudioPlayerHelper::AudioPlayerHelper(Handle<Platform::AudioSource> source)
    : m_Channel(std::make_shared<Channel>()) {
    m_Channel->source = std::move(source);
    if (m_Channel->source) {
        m_Channel->volume = m_Channel->source->Volume();
    }
}

bool AudioPlayerHelper::IsPlaying() const {
    return m_Channel->source && m_Channel->source->IsPlaying();
}

// A sound from PlayOneShot sets no clip here, so a player with nothing else still counts as idle.
bool AudioPlayerHelper::IsIdle() const {
    return !m_Channel->clip || !IsPlaying();
}

Platform::AudioMixerGroup* AudioPlayerHelper::AudioMixerGroup() const {
    return m_Channel->source ? m_Channel->source->OutputAudioMixerGroup() : nullptr;
}

void AudioPlayerHelper::SetAudioMixerGroup(Handle<Platform::AudioMixerGroup> group) {
    if (m_Channel->source) {
        m_Channel->source->SetOutputAudioMixerGroup(std::move(group));
    }
}

bool AudioPlayerHelper::Loop() const {
    return m_Channel->source && m_Channel->source->Loop();
}

void AudioPlayerHelper::SetLoop(bool loop) {
    if (m_Channel->source) {
        m_Channel->source->SetLoop(loop);
    }
}

float AudioPlayerHelper::Volume() const {
    return m_Channel->volume;
}

void AudioPlayerHelper::SetVolume(float volume) {
    m_Channel->volume = std::clamp(volume, 0.0F, 1.0F);
    m_Channel->Apply();
}

bool AudioPlayerHelper::Mute() const {
    return m_Channel->source && m_Channel->source->Mute();
}

void AudioPlayerHelper::SetMute(bool mute) {
    if (m_Channel->source) {
        m_Channel->source->SetMute(mute);
    }
}

void AudioPlayerHelper::Init() {
    if (m_Channel->source) {
        m_Channel->source->SetEnabled(true);
        m_Channel->source->SetMute(false);
    }
}

void AudioPlayerHelper::Reset() {
    ++m_Channel->fadeSerial;
    m_Channel->fade = 1;
    if (auto* source = m_Channel->source.Get()) {
        source->Stop();
        // A player that never had a clip stays enabled. The source lets go of the clip here,
        // before it is unloaded below.
        if (m_Channel->clip || source->Clip()) {
            source->SetEnabled(false);
            source->SetClip(nullptr);
        }
        m_Channel->Apply();
    }
    m_Channel->HandBackClip();
}

// Does not stop the source, only lets go of it. AudioManager calls Reset first when it releases
// its players.
void AudioPlayerHelper::Clear() {
    ++m_Channel->fadeSerial;
    m_Channel->HandBackClip();
    m_Channel->source = nullptr;
}

void AudioPlayerHelper::PlayOneShot(Handle<AudioClip> clip) {
    if (m_Channel->source && clip) {
        m_Channel->source->PlayOneShot(*clip);
    }
}

void AudioPlayerHelper::Play(Handle<AudioClip> clip, float fadeInTime) {
    if (!clip) {
        throw FrameworkException("Invalid param: audioClip");
    }
    ++m_Channel->fadeSerial;
    m_Channel->HandBackClip();
    // Kept even without a source, so that the use is still handed back later.
    m_Channel->clip = clip;
    m_Channel->fade = 1;
    if (auto* source = m_Channel->source.Get()) {
        source->SetClip(clip);
        m_Channel->Apply();
        source->Play();
    }
    if (fadeInTime > 0) {
        FadeIn(fadeInTime);
    }
}

// Raises the serial even without a fade, which ends a running one. The clip stays until Reset,
// Clear or the next Play hands it back.
Task<bool> AudioPlayerHelper::Stop(float fadeOutTime) {
    const std::uint64_t serial = ++m_Channel->fadeSerial;
    if (fadeOutTime > 0 && CanFade()) {
        return StopAfterFade(m_Channel, serial, fadeOutTime,
                             m_Channel->source->Owner().DestroyToken());
    }
    if (m_Channel->source) {
        m_Channel->source->Stop();
    }
    m_Channel->fade = 1;
    m_Channel->Apply();
    return Done(true);
}

void AudioPlayerHelper::Pause() {
    if (m_Channel->source) {
        m_Channel->source->Pause();
    }
}

void AudioPlayerHelper::Resume(float fadeInTime) {
    if (!m_Channel->source) {
        return;
    }
    m_Channel->source->UnPause();
    // A resume without a fade leaves the serial alone, so a fade that was running goes on.
    if (fadeInTime > 0 && CanFade()) {
        ++m_Channel->fadeSerial;
        FadeIn(fadeInTime);
    }
}

// Uses the current serial, so the caller must have raised it, or an earlier fade would go on
// writing too. If the source cannot fade, the factor stays as it is, and after Play that means
// full volume.
void AudioPlayerHelper::FadeIn(float fadeInTime) {
    if (!CanFade()) {
        return;
    }
    m_Channel->fade = 0;
    m_Channel->Apply();
    FadeTo(m_Channel, m_Channel->fadeSerial, 1, fadeInTime,
           m_Channel->source->Owner().DestroyToken())
        .Forget();
}

// Callers also rely on this for a source that is not null, as they go on to take the token from
// its owner.
bool AudioPlayerHelper::CanFade() const {
    const auto* source = m_Channel->source.Get();
    return source && source->Enabled() && source->Owner().ActiveInHierarchy();
}

}  // namespace QL::Audio
