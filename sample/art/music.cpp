#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "sample/art/art.h"

namespace QL::Sample::Art {
namespace {

constexpr int Rate = 22050;
constexpr float Beat = 60.0F / 96;
constexpr int Bars = 4;
constexpr int BeatsPerBar = 4;
constexpr float TwoPi = 2 * std::numbers::pi_v<float>;

float Frequency(int midiNote) {
    return 440.0F * std::exp2(static_cast<float>(midiNote - 69) / 12);
}

/// A loop of samples: what is written past its end sounds again at its start, so that the tails
/// of the last notes ring into the first bar and the loop has no seam.
class Loop {
public:
    explicit Loop(std::size_t length) : m_Samples(length, 0) {}

    void Add(std::size_t at, float value) { m_Samples[at % m_Samples.size()] += value; }

    [[nodiscard]] std::size_t Length() const { return m_Samples.size(); }
    [[nodiscard]] float At(std::size_t at) const { return m_Samples[at % m_Samples.size()]; }
    std::vector<float>& Samples() { return m_Samples; }

private:
    std::vector<float> m_Samples;
};

std::size_t ToSample(float seconds) {
    return static_cast<std::size_t>(std::lround(seconds * Rate));
}

/// A soft string pad: three slightly detuned voices of a rounded saw, swelling in and out.
void Pad(Loop& loop, float start, float length, int note, float level) {
    constexpr float Attack = 0.35F;
    constexpr float Release = 0.8F;
    const float base = Frequency(note);
    const std::size_t count = ToSample(length + Release);
    const std::size_t first = ToSample(start);
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / Rate;
        float envelope = std::min(t / Attack, 1.0F);
        if (t > length) {
            envelope *= std::exp(-(t - length) / (Release / 4));
        }
        float value = 0;
        for (const float detune : {-0.004F, 0.0F, 0.005F}) {
            const float phase = TwoPi * base * (1 + detune) * t;
            for (int harmonic = 1; harmonic <= 5; ++harmonic) {
                const auto k = static_cast<float>(harmonic);
                value += std::sin(phase * k) / std::pow(k, 1.8F);
            }
        }
        const float shimmer = 1 + 0.08F * std::sin(TwoPi * 0.25F * t + static_cast<float>(note));
        loop.Add(first + i, level * envelope * shimmer * value / 3);
    }
}

/// A plucked tone that dies away: the bass and the arpeggio.
void Pluck(Loop& loop, float start, float length, int note, float level, float decay) {
    const float frequency = Frequency(note);
    const std::size_t count = ToSample(length + 0.4F);
    const std::size_t first = ToSample(start);
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / Rate;
        float envelope = std::min(t / 0.006F, 1.0F) * std::exp(-t / decay);
        if (t > length) {
            envelope *= std::exp(-(t - length) / 0.05F);
        }
        const float phase = TwoPi * frequency * t;
        const float value = std::sin(phase) + 0.3F * std::sin(2 * phase) * std::exp(-t / 0.15F);
        loop.Add(first + i, level * envelope * value);
    }
}

/// A bell for the melody: a sine with a touch of frequency modulation that fades as it rings.
void Bell(Loop& loop, float start, float length, int note, float level) {
    const float frequency = Frequency(note);
    const std::size_t count = ToSample(length + 1.2F);
    const std::size_t first = ToSample(start);
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / Rate;
        float envelope = std::min(t / 0.01F, 1.0F) * std::exp(-t / 0.9F);
        if (t > length) {
            envelope *= std::exp(-(t - length) / 0.25F);
        }
        const float modulation = 1.2F * std::exp(-t / 0.2F) * std::sin(TwoPi * frequency * 2 * t);
        const float phase = TwoPi * frequency * t;
        const float value = std::sin(phase + modulation) + 0.15F * std::sin(3 * phase);
        loop.Add(first + i, level * envelope * value);
    }
}

/// A brush on the off-beats, from noise that the same seed always repeats.
void Brush(Loop& loop, float start, float level, std::uint32_t& seed) {
    const std::size_t count = ToSample(0.09F);
    const std::size_t first = ToSample(start);
    float last = 0;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1664525U + 1013904223U;
        const float noise = static_cast<float>(seed >> 8) / static_cast<float>(1U << 23) - 1;
        const float t = static_cast<float>(i) / Rate;
        loop.Add(first + i, level * std::exp(-t / 0.025F) * (noise - last));
        last = noise;
    }
}

struct Note {
    float beat;
    float length;
    int note;
};

/// The bars' chords, lowest note first: the bass, then the pad's voices.
constexpr int Chords[Bars][5] = {
    {36, 60, 64, 67, 71},  // C major seventh
    {45, 60, 64, 67, 69},  // A minor seventh
    {41, 60, 64, 65, 69},  // F major seventh
    {43, 59, 62, 67, 69},  // G with an added ninth
};

constexpr Note Melody[] = {
    {0, 1, 76},        {1, 0.5F, 79},    {1.5F, 0.5F, 81}, {2, 1.5F, 79},     {3.5F, 0.5F, 76},
    {4, 1.5F, 72},     {5.5F, 0.5F, 74}, {6, 1, 76},       {7, 1, 69},        {8, 1, 77},
    {9, 0.5F, 76},     {9.5F, 0.5F, 72}, {10, 1.5F, 76},   {11.5F, 0.5F, 79}, {12, 1.5F, 79},
    {13.5F, 0.5F, 74}, {14, 1, 71},      {15, 1, 74},
};

/// The loop, before it is scaled to 16 bits.
std::vector<float> Compose() {
    const float bar = Beat * BeatsPerBar;
    Loop mix(ToSample(bar * Bars));
    Loop melody(mix.Length());
    std::uint32_t seed = 7;
    for (int index = 0; index < Bars; ++index) {
        const float start = bar * static_cast<float>(index);
        const auto& chord = Chords[index];
        for (int voice = 1; voice < 5; ++voice) {
            Pad(mix, start, bar, chord[voice], 0.055F);
        }
        Pluck(mix, start, Beat * 2, chord[0], 0.28F, 0.6F);
        Pluck(mix, start + Beat * 2, Beat * 1.5F, chord[0], 0.22F, 0.5F);
        Pluck(mix, start + Beat * 3.5F, Beat * 0.5F, chord[0] + 12, 0.12F, 0.3F);
        constexpr int Pattern[8] = {1, 2, 3, 4, 3, 2, 3, 4};
        for (int step = 0; step < 8; ++step) {
            Pluck(mix, start + Beat * 0.5F * static_cast<float>(step), Beat * 0.45F,
                  chord[Pattern[step]] + 12, 0.045F, 0.25F);
        }
        for (int off = 0; off < BeatsPerBar; ++off) {
            Brush(mix, start + Beat * (static_cast<float>(off) + 0.5F), 0.05F, seed);
        }
    }
    for (const Note& note : Melody) {
        Bell(melody, note.beat * Beat, note.length * Beat, note.note, 0.24F);
    }

    // An echo of the melody three eighths later, going round the loop so that it too has no seam.
    const std::size_t delay = ToSample(Beat * 1.5F);
    std::vector<float> echoed = melody.Samples();
    for (int repeat = 1; repeat <= 3; ++repeat) {
        const float gain = std::pow(0.35F, static_cast<float>(repeat));
        for (std::size_t i = 0; i < echoed.size(); ++i) {
            echoed[i] +=
                gain * melody.At(i + echoed.size() * 4 - delay * static_cast<std::size_t>(repeat));
        }
    }
    std::vector<float>& samples = mix.Samples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] += echoed[i];
    }

    // A gentle low pass, run round twice so that its start follows on from the loop's end.
    float state = 0;
    for (int round = 0; round < 2; ++round) {
        for (float& sample : samples) {
            state += 0.45F * (sample - state);
            if (round == 1) {
                sample = state;
            }
        }
    }
    return samples;
}

void PutLittle(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
    }
}

void PutTag(Bytes& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

Bytes Theme() {
    const std::vector<float> samples = Compose();
    float peak = 0;
    for (const float sample : samples) {
        peak = std::max(peak, std::abs(sample));
    }
    const float scale = peak > 0 ? 0.7F * 32767 / peak : 0;
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    Bytes wav;
    wav.reserve(44 + dataSize);
    PutTag(wav, "RIFF");
    PutLittle(wav, 36 + dataSize, 4);
    PutTag(wav, "WAVE");
    PutTag(wav, "fmt ");
    PutLittle(wav, 16, 4);
    PutLittle(wav, 1, 2);  // PCM
    PutLittle(wav, 1, 2);  // mono
    PutLittle(wav, Rate, 4);
    PutLittle(wav, Rate * 2, 4);
    PutLittle(wav, 2, 2);
    PutLittle(wav, 16, 2);
    PutTag(wav, "data");
    PutLittle(wav, dataSize, 4);
    for (const float sample : samples) {
        const auto value = static_cast<std::int16_t>(std::lround(sample * scale));
        PutLittle(wav, static_cast<std::uint16_t>(value), 2);
    }
    return wav;
}

}  // namespace QL::Sample::Art
