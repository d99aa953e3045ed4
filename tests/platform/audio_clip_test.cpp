/*
 * Builds small WAV files byte by byte and checks how AudioClip turns them into 16-bit samples or
 * refuses them, then checks lookup and volumes in AudioMixer. Wav puts the chunks together from
 * hex texts, and the format constants supply the valid headers that the broken cases vary.
 */
#include "platform/scene/audio_clip.h"

#include "platform/scene/audio_mixer.h"
#include "platform/scene/scene_object.h"
#include "support/checks.h"

namespace QL::Platform {
namespace {

using namespace Testing;

/// A WAV file with a format chunk of `format` and a data chunk of `data`.
Bytes Wav(std::string_view format, std::string_view data, std::string_view extra = "") {
    // Writes a number as four hex bytes, lowest first: 16 becomes "10 00 00 00 ". The top byte is
    // not masked, so the value must fit in 32 bits.
    const auto u32 = [](std::size_t value) {
        return Format("{0:X2} {1:X2} {2:X2} {3:X2} ", value & 0xFF, value >> 8 & 0xFF,
                      value >> 16 & 0xFF, value >> 24);
    };
    const Bytes formatBytes = Hex(format);
    const Bytes dataBytes = Hex(data);
    const Bytes extraBytes = Hex(extra);
    Bytes wav = ToBytes("RIFF");
    // Counts what follows the length field: 4 bytes for "WAVE", 8 for the header of each chunk,
    // and the contents. Mono16 with one sample gives 4 + 8 + 16 + 8 + 2 = 38.
    const Bytes length = Hex(u32(4 + 8 + formatBytes.size() + 8 + dataBytes.size()));
    wav.insert(wav.end(), length.begin(), length.end());
    const auto append = [&](std::string_view text) {
        const Bytes bytes = ToBytes(text);
        wav.insert(wav.end(), bytes.begin(), bytes.end());
    };
    append("WAVEfmt ");
    const Bytes formatLength = Hex(u32(formatBytes.size()));
    wav.insert(wav.end(), formatLength.begin(), formatLength.end());
    wav.insert(wav.end(), formatBytes.begin(), formatBytes.end());
    wav.insert(wav.end(), extraBytes.begin(), extraBytes.end());
    append("data");
    const Bytes dataLength = Hex(u32(dataBytes.size()));
    wav.insert(wav.end(), dataLength.begin(), dataLength.end());
    wav.insert(wav.end(), dataBytes.begin(), dataBytes.end());
    return wav;
}

// Tag, channels, frequency 8000, bytes per second, block alignment, bits.
constexpr std::string_view Mono16 = "01 00 01 00 40 1F 00 00 80 3E 00 00 02 00 10 00";
// Two channels of one byte each: the alignment is again 2, but the samples are unsigned with 0x80
// as silence.
constexpr std::string_view Stereo8 = "01 00 02 00 40 1F 00 00 80 3E 00 00 02 00 08 00";
// Tag 3 marks floating point samples. 4 bytes at 8000 a second make 32000, which is 00 7D 00 00.
constexpr std::string_view MonoFloat = "03 00 01 00 40 1F 00 00 00 7D 00 00 04 00 20 00";

TEST(AudioClip, WavSamplesBecomeSixteenBits) {
    const auto mono = AudioClip::FromWav("m", Wav(Mono16, "01 00 FF 7F 00 80"));
    EXPECT_THAT(mono->Samples(), ElementsAre(1, 32767, -32768));
    EXPECT_EQ(mono->Frequency(), 8000);
    EXPECT_FLOAT_EQ(mono->Length(), 3.0F / 8000);
    // Nine stray bytes behind the last chunk are ignored. Read as a chunk header they would claim
    // a length far beyond the file, which must not make the file invalid.
    Bytes trailed = Wav(Mono16, "01 00");
    trailed.resize(trailed.size() + 9, 0xEE);
    EXPECT_THAT(AudioClip::FromWav("t", trailed)->Samples(), ElementsAre(1));

    // A frame that breaks off is left out.
    const auto stereo = AudioClip::FromWav("s", Wav(Stereo8, "80 FF 00 01 7F"));
    EXPECT_EQ(stereo->Channels(), 2);
    // Each byte less 128, times 256: FF gives 127 * 256 and 00 gives -128 * 256. The fifth byte
    // has no partner for the right channel and is dropped.
    EXPECT_THAT(stereo->Samples(), ElementsAre(0, 127 * 256, -128 * 256, -127 * 256));
    EXPECT_EQ(stereo->FrameCount(), 2);

    const auto floats =
        AudioClip::FromWav("f", Wav(MonoFloat, "00 00 80 3F 00 00 00 BF 00 00 20 C0"));
    // 1.0 becomes 32767. -0.5 gives -16383.5 and is rounded away from zero, and -2.5 is first
    // limited to -1.
    EXPECT_THAT(floats->Samples(), ElementsAre(32767, -16384, -32767));
}

TEST(AudioClip, BrokenWavsAreRefused) {
    const Bytes good = Wav(Mono16, "01 00");
    Bytes overlong = good;
    // The low byte of the data chunk's length, after 12 bytes of RIFF header, 24 of format chunk
    // and the 4 of "data". It now claims 16 bytes where 2 follow.
    overlong[40] = 0x10;
    // The cut at 36 bytes keeps the RIFF header and the whole format chunk but no data chunk. The
    // 24-bit and three-channel formats have alignments that fit them, 3 and 6, while the wrong
    // alignment is 4 where one 16-bit channel needs 2.
    const std::pair<const char*, Bytes> cases[] = {
        {"not RIFF", ToBytes("RIFX")},
        {"chunk longer than the file", overlong},
        {"no data", Bytes(good.begin(), good.begin() + 36)},
        {"24 bits", Wav("01 00 01 00 40 1F 00 00 80 3E 00 00 03 00 18 00", "00 00 00")},
        {"three channels", Wav("01 00 03 00 40 1F 00 00 80 3E 00 00 06 00 10 00", "")},
        {"no frequency", Wav("01 00 01 00 00 00 00 00 80 3E 00 00 02 00 10 00", "")},
        {"wrong alignment", Wav("01 00 01 00 40 1F 00 00 80 3E 00 00 04 00 10 00", "")},
        {"short format", Wav("01 00 01 00", "")},
    };
    for (const auto& [what, wav] : cases) {
        SCOPED_TRACE(what);
        EXPECT_THROW(std::ignore = AudioClip::FromWav("x", wav), std::invalid_argument);
    }
}

TEST(AudioMixer, GroupsAreFoundByNameOrPathAndTheirVolumesMultiply) {
    auto& mixer = SceneObject::Create().AddComponent<AudioMixer>();
    AudioMixerGroup& music = mixer.AddGroup("Music");
    AudioMixerGroup& bgm = mixer.AddGroup("BGM", &music);
    mixer.ExposeParameter("MusicVol", music);
    EXPECT_THAT(mixer.FindMatchingGroups("BGM"), ElementsAre(&bgm));
    EXPECT_THAT(mixer.FindMatchingGroups("Master/Music/BGM"), ElementsAre(&bgm));
    EXPECT_THAT(mixer.FindMatchingGroups("Effect"), IsEmpty());

    EXPECT_TRUE(mixer.SetFloat("MusicVol", -20));
    // In decibels: -20 is a gain of 0.1 and -6.0206 one of 0.5, so the group under Music ends at
    // 0.05.
    bgm.SetVolume(-6.0206F);
    EXPECT_NEAR(bgm.Gain(), 0.05, 1e-4);
    EXPECT_EQ(mixer.GetFloat("MusicVol"), -20);
    EXPECT_FALSE(mixer.SetFloat("Other", 0));
    EXPECT_EQ(mixer.GetFloat("Other"), std::nullopt);
    // -80 counts as silence: the gain is exactly 0, not the tiny factor that the formula would
    // give.
    EXPECT_TRUE(mixer.SetFloat("MusicVol", -80));
    EXPECT_EQ(bgm.Gain(), 0);
}

}  // namespace
}  // namespace QL::Platform
