/*
 * Plays sound through OpenAL, either on the default sound device or on a loopback device that
 * mixes only when told to. A Service creates buffers, which hold samples, and voices, which play
 * them; all share one Core that owns the device and its context. Each of them calls Use before it
 * talks to OpenAL, because calls go to whichever context is current. With a loopback device,
 * Advance must be called regularly, since the sound moves on only as frames are rendered.
 */
#include "desktop/audio_service.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "platform/runtime/console.h"

namespace QL::Desktop {
namespace {

using Platform::IAudioBuffer;
using Platform::IAudioVoice;

/// The device and its one context. Buffers and voices keep it, so that it closes after them.
class Core {
public:
    Core(ALCdevice* device, bool isLoopback, int frequency, bool keepsSamples)
        : m_Device(device),
          m_IsLoopback(isLoopback),
          m_KeepsSamples(keepsSamples),
          m_Frequency(frequency) {
        // A loopback context has to be told the format it renders, here stereo floats, in a list
        // of pairs ended by 0. HRTF and the limiter are turned off so that they don't alter the
        // mix. A real device gets no list and picks its own settings.
        const ALCint loopback[] = {ALC_FORMAT_CHANNELS_SOFT,
                                   ALC_STEREO_SOFT,
                                   ALC_FORMAT_TYPE_SOFT,
                                   ALC_FLOAT_SOFT,
                                   ALC_FREQUENCY,
                                   frequency,
                                   ALC_HRTF_SOFT,
                                   ALC_FALSE,
                                   ALC_OUTPUT_LIMITER_SOFT,
                                   ALC_FALSE,
                                   0};
        m_Context = alcCreateContext(device, isLoopback ? loopback : nullptr);
        // The Core owns the device from the start, but its destructor doesn't run when the
        // constructor throws, so the device is closed here.
        if (!m_Context) {
            alcCloseDevice(device);
            throw std::runtime_error("OpenAL can not make a context.");
        }
    }

    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    ~Core() {
        // A context must not be current when it is destroyed. Clearing the pointer also matters
        // because a later Core could get the same address and would then be taken for current.
        if (s_Current == this) {
            alcMakeContextCurrent(nullptr);
            s_Current = nullptr;
        }
        alcDestroyContext(m_Context);
        alcCloseDevice(m_Device);
    }

    /// Makes its context the one that the calls that follow go to.
    void Use() {
        // Skips the switch when nothing changed. This holds only as long as no other code changes
        // the current context.
        if (s_Current != this) {
            alcMakeContextCurrent(m_Context);
            s_Current = this;
        }
    }

    void Render(float seconds) {
        // Written as a negated comparison so that NaN is turned away along with zero and negative
        // times.
        if (!m_IsLoopback || !(seconds > 0)) {
            return;
        }
        // The fraction of a frame is carried over, so short steps don't lose time. At 48000 Hz,
        // 0.0001 seconds are 4.8 frames: 4 are rendered and 0.8 stays; the next such step makes
        // 5.6, so 5 are rendered and 0.6 stays.
        m_PendingFrames += static_cast<double>(seconds) * m_Frequency;
        auto frames = static_cast<std::int64_t>(std::floor(m_PendingFrames));
        m_PendingFrames -= static_cast<double>(frames);
        // Long times are rendered in pieces: 10000 frames go as 4096, 4096 and 1808.
        constexpr std::int64_t Piece = 4096;
        while (frames > 0) {
            const std::int64_t count = std::min(frames, Piece);
            // Kept samples are appended. Otherwise each piece overwrites the one before, and the
            // vector never holds more than 8192 floats.
            const std::size_t at = m_KeepsSamples ? m_Samples.size() : 0;
            m_Samples.resize(at + static_cast<std::size_t>(count) * 2);
            alcRenderSamplesSOFT(m_Device, m_Samples.data() + at, static_cast<ALCsizei>(count));
            frames -= count;
        }
    }

    [[nodiscard]] int Frequency() const { return m_Frequency; }
    // Leaves an empty vector behind, so each sample is handed out once.
    std::vector<float> TakeSamples() { return std::exchange(m_Samples, {}); }

private:
    // Shared by all Cores, as OpenAL's current context is shared by the whole process.
    static inline Core* s_Current = nullptr;

    ALCdevice* m_Device;
    ALCcontext* m_Context = nullptr;
    bool m_IsLoopback;
    bool m_KeepsSamples;
    int m_Frequency;
    // Below one frame between calls to Render.
    double m_PendingFrames = 0;
    std::vector<float> m_Samples;
};

// Reading the error also clears it. Callers therefore call alGetError once before their own work,
// or an older error would be blamed on it.
void ThrowOnError(const char* what) {
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        throw std::runtime_error(std::string("OpenAL can not ") + what + ": error " +
                                 std::to_string(error) + ".");
    }
}

class Buffer final : public IAudioBuffer {
public:
    Buffer(std::shared_ptr<Core> core, std::span<const std::int16_t> samples, int channels,
           int frequency)
        : m_Core(std::move(core)) {
        if ((channels != 1 && channels != 2) || frequency < 1) {
            throw std::invalid_argument("A buffer takes one or two channels and a frequency.");
        }
        // OpenAL takes the size in bytes as a signed int, so a larger one would not survive the
        // cast below.
        if (samples.size_bytes() > static_cast<std::size_t>(INT_MAX)) {
            throw std::invalid_argument("The samples do not fit in a buffer.");
        }
        m_Core->Use();
        alGetError();
        alGenBuffers(1, &m_Name);
        ThrowOnError("make a buffer");
        alBufferData(m_Name, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                     static_cast<ALsizei>(samples.size_bytes()), frequency);
        // The destructor won't run after a throw from here, so the new buffer is deleted by hand
        // before the exception leaves.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &m_Name);
            throw std::runtime_error("OpenAL can not fill a buffer.");
        }
    }

    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    ~Buffer() override {
        m_Core->Use();
        alDeleteBuffers(1, &m_Name);
    }

    [[nodiscard]] ALuint Name() const { return m_Name; }

private:
    std::shared_ptr<Core> m_Core;
    ALuint m_Name = 0;
};

class Voice final : public IAudioVoice {
public:
    explicit Voice(std::shared_ptr<Core> core) : m_Core(std::move(core)) {
        m_Core->Use();
        alGetError();
        alGenSources(1, &m_Name);
        ThrowOnError("make a source");
        // The sound is not placed in space: it plays as it is, whatever the listener does.
        alSourcei(m_Name, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(m_Name, AL_POSITION, 0, 0, 0);
        alSourcef(m_Name, AL_ROLLOFF_FACTOR, 0);
        // OpenAL clamps a source's gain to this limit, which is 1 by default. Raising it lets
        // SetGain amplify a sound up to four times.
        alSourcef(m_Name, AL_MAX_GAIN, 4);
    }

    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // The source goes first and m_Buffer is released after this body, because OpenAL refuses to
    // delete a buffer that a source still uses.
    ~Voice() override {
        m_Core->Use();
        alDeleteSources(1, &m_Name);
    }

    void SetBuffer(std::shared_ptr<IAudioBuffer> buffer) override {
        m_Core->Use();
        // OpenAL refuses to change the buffer of a source that is playing or paused.
        alSourceStop(m_Name);
        // Null and buffers of another class both end up as no buffer, after which Play does
        // nothing.
        const auto* ours = dynamic_cast<const Buffer*>(buffer.get());
        alSourcei(m_Name, AL_BUFFER, ours ? static_cast<ALint>(ours->Name()) : 0);
        // Only once the source has let go of the old one.
        m_Buffer = ours ? std::move(buffer) : nullptr;
    }

    void SetGain(float gain) override {
        m_Core->Use();
        // Negative, infinite and NaN gains become silence, as OpenAL accepts none of them.
        alSourcef(m_Name, AL_GAIN, std::isfinite(gain) && gain > 0 ? gain : 0.0F);
    }

    void SetLooping(bool isLooping) override {
        m_Core->Use();
        alSourcei(m_Name, AL_LOOPING, isLooping ? AL_TRUE : AL_FALSE);
    }

    void Play() override {
        // Playing a source that already plays would start it over, so that case is left alone; a
        // paused one resumes where it was. State has also made the context current for the call
        // below.
        if (!m_Buffer || State() == AL_PLAYING) {
            return;
        }
        alSourcePlay(m_Name);
    }

    void Pause() override {
        if (State() == AL_PLAYING) {
            alSourcePause(m_Name);
        }
    }

    void Stop() override {
        m_Core->Use();
        alSourceStop(m_Name);
        // Rewinding puts the source back to its initial state, so the next Play starts from the
        // beginning.
        alSourceRewind(m_Name);
    }

    [[nodiscard]] bool IsPlaying() const override { return State() == AL_PLAYING; }

private:
    [[nodiscard]] ALint State() const {
        m_Core->Use();
        ALint state = AL_INITIAL;
        alGetSourcei(m_Name, AL_SOURCE_STATE, &state);
        return state;
    }

    std::shared_ptr<Core> m_Core;
    // Keeps the samples alive while the source refers to them, even if the caller has let go of
    // the buffer.
    std::shared_ptr<IAudioBuffer> m_Buffer;
    ALuint m_Name = 0;
};

class Service final : public LoopbackAudioService {
public:
    explicit Service(std::shared_ptr<Core> core) : m_Core(std::move(core)) {}

    [[nodiscard]] std::shared_ptr<IAudioBuffer> CreateBuffer(std::span<const std::int16_t> samples,
                                                             int channels, int frequency) override {
        return std::make_shared<Buffer>(m_Core, samples, channels, frequency);
    }

    [[nodiscard]] std::unique_ptr<IAudioVoice> CreateVoice() override {
        return std::make_unique<Voice>(m_Core);
    }

    // Has no effect on a real device, which draws its sound by itself.
    void Advance(float realSeconds) override { m_Core->Render(realSeconds); }

    [[nodiscard]] int Frequency() const override { return m_Core->Frequency(); }
    [[nodiscard]] std::vector<float> TakeSamples() override { return m_Core->TakeSamples(); }

private:
    std::shared_ptr<Core> m_Core;
};

std::shared_ptr<Core> OpenLoopback(int frequency, bool keepsSamples) {
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) {
        throw std::runtime_error("OpenAL can not open a loopback device.");
    }
    if (!alcIsRenderFormatSupportedSOFT(device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        // No Core owns the device yet, so it has to be closed here.
        alcCloseDevice(device);
        throw std::runtime_error("OpenAL can not mix two channels of floats at that frequency.");
    }
    return std::make_shared<Core>(device, true, frequency, keepsSamples);
}

}  // namespace

std::unique_ptr<Platform::IAudioService> MakeAudioService(bool openDevice) {
    if (openDevice) {
        if (ALCdevice* device = alcOpenDevice(nullptr)) {
            // When the context can't be made, Core has already closed the device, and the code
            // goes on to the loopback below. A failure there is not caught and reaches the caller.
            try {
                return std::make_unique<Service>(std::make_shared<Core>(device, false, 0, false));
            } catch (const std::runtime_error& error) {
                Platform::Console::Warning(error.what());
            }
        }
        Platform::Console::Log("There is no sound device: the sound is mixed and dropped.");
    }
    constexpr int Frequency = 48000;
    return std::make_unique<Service>(OpenLoopback(Frequency, false));
}

// Keeps what it renders until TakeSamples is called, so the samples pile up if nobody takes them.
std::unique_ptr<LoopbackAudioService> MakeLoopbackAudioService(int frequency) {
    return std::make_unique<Service>(OpenLoopback(frequency, true));
}

}  // namespace QL::Desktop
