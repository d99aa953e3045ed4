#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/bytes.h"
#include "platform/scene/object.h"

namespace QL::Platform {

class IAudioBuffer;

/// The asset that holds a sound: 16-bit samples, the channels of a frame interleaved. Main thread
/// only.
class AudioClip final : public Object {
public:
    /// From the bytes of a WAV file: PCM of 8 or 16 bits, or floats of 32 bits, in one or two
    /// channels. Anything else, and a chunk that claims more than is there, throws
    /// std::invalid_argument. Any thread may call.
    [[nodiscard]] static std::unique_ptr<AudioClip> FromWav(std::string name, ByteView wav);

    AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples);

    [[nodiscard]] int Channels() const { return m_Channels; }
    [[nodiscard]] int Frequency() const { return m_Frequency; }
    [[nodiscard]] const std::vector<std::int16_t>& Samples() const { return m_Samples; }

    /// Frames, each with one sample per channel.
    [[nodiscard]] std::int64_t FrameCount() const;

    /// Seconds.
    [[nodiscard]] float Length() const;

    /// The sound service's copy, made on first use; null when no service is installed.
    [[nodiscard]] std::shared_ptr<IAudioBuffer> Buffer() const;

private:
    int m_Channels;
    int m_Frequency;
    std::vector<std::int16_t> m_Samples;
    mutable std::shared_ptr<IAudioBuffer> m_Buffer;
};

}  // namespace QL::Platform
