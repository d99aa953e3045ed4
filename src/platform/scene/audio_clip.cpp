/*
 * Turns the bytes of a WAV into a clip of 16-bit samples and hands those to the sound service.
 * FromWav walks the chunks, has ReadFormat check the format and Sample convert each value, then
 * passes the result to the constructor. Later code leans on what ReadFormat has let through:
 * Sample knows just three widths, and the frame count divides by the block alignment. What does
 * not fit throws through Broken, before a clip exists. The clip keeps its samples and caches the
 * buffer that the service makes of them.
 */
#include "platform/scene/audio_clip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "platform/services/audio.h"
#include "platform/services/service.h"

namespace QL::Platform {
namespace {

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatFloat = 3;
constexpr std::uint16_t FormatExtensible = 0xFFFE;
constexpr int HighestFrequency = 768000;

[[noreturn]] void Broken(const char* problem) {
    throw std::invalid_argument(std::string("The WAV is broken: ") + problem);
}

// Little-endian, whatever the machine's own order. The caller must see to it that four bytes are
// there.
std::uint32_t ReadU32(ByteView bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t ReadU16(ByteView bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

struct WavFormat {
    std::uint16_t tag = 0;
    int channels = 0;
    int frequency = 0;
    int blockAlign = 0;
    int bits = 0;
};

WavFormat ReadFormat(ByteView chunk) {
    if (chunk.size() < 16) {
        Broken("its format chunk is too short.");
    }
    // One past the limit stands for each frequency above it: 4000000000 would not fit an int, but
    // becomes 768001 and fails the range check below.
    WavFormat format{.tag = ReadU16(chunk, 0),
                     .channels = ReadU16(chunk, 2),
                     .frequency = static_cast<int>(
                         std::min<std::uint32_t>(ReadU32(chunk, 4), HighestFrequency + 1)),
                     .blockAlign = ReadU16(chunk, 12),
                     .bits = ReadU16(chunk, 14)};
    if (format.tag == FormatExtensible) {
        if (chunk.size() < 26) {
            Broken("its extensible format chunk is too short.");
        }
        // The extensible tag only says that the real one stands further on, so that one takes its
        // place for the checks below.
        format.tag = ReadU16(chunk, 24);
    }
    const bool isPcm = format.tag == FormatPcm && (format.bits == 8 || format.bits == 16);
    const bool isFloat = format.tag == FormatFloat && format.bits == 32;
    if (!isPcm && !isFloat) {
        Broken("only PCM of 8 or 16 bits and floats of 32 bits are read.");
    }
    if (format.channels < 1 || format.channels > 2) {
        Broken("only one or two channels are read.");
    }
    if (format.frequency < 1 || format.frequency > HighestFrequency) {
        Broken("its frequency is out of range.");
    }
    // Stereo of 16 bits needs 2 * 16 / 8 = 4. As channels and bits are checked by now, the
    // alignment is at least 1, and FromWav can divide by it.
    if (format.blockAlign != format.channels * format.bits / 8) {
        Broken("its block alignment does not match its channels and bits.");
    }
    return format;
}

std::int16_t Sample(ByteView data, std::size_t at, const WavFormat& format) {
    switch (format.bits) {
        // Unsigned, with its middle at 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        case 8: return static_cast<std::int16_t>((data[at] - 128) * 256);
        case 16: return static_cast<std::int16_t>(ReadU16(data, at));
        default: {
            const float value = std::bit_cast<float>(ReadU32(data, at));
            // Clamping does not remove a NaN, and rounding one gives no usable number, so it
            // becomes silence. 0.5 becomes 16384, and -1 becomes -32767.
            const float clamped = std::isnan(value) ? 0.0F : std::clamp(value, -1.0F, 1.0F);
            return static_cast<std::int16_t>(std::lround(clamped * 32767.0F));
        }
    }
}

}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromWav(std::string name, ByteView wav) {
    if (wav.size() < 12 || AsText(wav.first(4)) != "RIFF" || AsText(wav.subspan(8, 4)) != "WAVE") {
        Broken("it does not begin with RIFF and WAVE.");
    }
    std::optional<WavFormat> format;
    std::optional<ByteView> data;
    // Fewer than 8 bytes at the end hold no chunk header and are passed over.
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::string_view id = AsText(wav.subspan(at, 4));
        const std::uint32_t length = ReadU32(wav, at + 4);
        if (!HasRange(wav, static_cast<std::int64_t>(at) + 8, length)) {
            // What trails a whole file is no part of it.
            if (format && data) {
                break;
            }
            Broken("a chunk claims more bytes than there are.");
        }
        const ByteView chunk = wav.subspan(at + 8, length);
        if (id == "fmt ") {
            format = ReadFormat(chunk);
        } else if (id == "data") {
            data = chunk;
        }
        // Chunks begin at even offsets: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + static_cast<std::size_t>(length) + (length & 1);
    }
    if (!format || !data) {
        Broken("it lacks its format or its data chunk.");
    }
    const auto width = static_cast<std::size_t>(format->bits / 8);
    // A last frame that breaks off is left out.
    const std::size_t count =
        data->size() / static_cast<std::size_t>(format->blockAlign) * format->channels;
    // Ten bytes of 16-bit stereo hold two whole frames of 4 bytes, so 2 * 2 = 4 samples.
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = Sample(*data, i * width, *format);
    }
    return std::make_unique<AudioClip>(std::move(name), format->channels, format->frequency,
                                       std::move(samples));
}

AudioClip::AudioClip(std::string name, int channels, int frequency,
                     std::vector<std::int16_t> samples)
    : Object(std::move(name)),
      m_Channels(channels),
      m_Frequency(frequency),
      m_Samples(std::move(samples)) {
    // FrameCount and Length divide by these.
    if (channels < 1 || frequency < 1) {
        throw std::invalid_argument("A clip needs a channel and a frequency.");
    }
}

std::int64_t AudioClip::FrameCount() const {
    return std::ssize(m_Samples) / m_Channels;
}

float AudioClip::Length() const {
    return static_cast<float>(static_cast<double>(FrameCount()) / m_Frequency);
}

std::shared_ptr<IAudioBuffer> AudioClip::Buffer() const {
    // Without a service nothing is cached, so a later call tries again.
    if (!m_Buffer) {
        if (auto* service = FindService<IAudioService>()) {
            m_Buffer = service->CreateBuffer(m_Samples, m_Channels, m_Frequency);
        }
    }
    return m_Buffer;
}

}  // namespace QL::Platform
