#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace QL::Platform {

/// Samples that the sound device holds, for any number of voices to play.
class IAudioBuffer {
public:
    virtual ~IAudioBuffer() = default;
};

/// One sound at a time, played from a buffer. Main thread only.
class IAudioVoice {
public:
    virtual ~IAudioVoice() = default;

    /// Stops the voice first. Null leaves it with nothing to play.
    virtual void SetBuffer(std::shared_ptr<IAudioBuffer> buffer) = 0;

    /// A factor of the samples, from 0 up.
    virtual void SetGain(float gain) = 0;
    virtual void SetLooping(bool isLooping) = 0;

    /// From the start, or on from where a pause left it.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    /// Back to the start.
    virtual void Stop() = 0;

    /// Neither paused, stopped nor at the end of a buffer that does not loop.
    [[nodiscard]] virtual bool IsPlaying() const = 0;
};

/// The sound device. Main thread only; the device may mix on a thread of its own.
class IAudioService {
public:
    virtual ~IAudioService() = default;

    /// 16-bit samples of one or two interleaved channels, copied. Throws std::invalid_argument for
    /// any other count of channels or a frequency of 0 or less.
    [[nodiscard]] virtual std::shared_ptr<IAudioBuffer> CreateBuffer(
        std::span<const std::int16_t> samples, int channels, int frequency) = 0;

    [[nodiscard]] virtual std::unique_ptr<IAudioVoice> CreateVoice() = 0;

    /// At the start of every frame, with the length of the frame before. A device that keeps its
    /// own time ignores it; one without a clock of its own plays that much.
    virtual void Advance(float realSeconds) = 0;
};

}  // namespace QL::Platform
