/*
 * Tests the desktop audio service in three roles: it stands behind the loading of WAV entries from
 * a zip archive, it plays without a device, and it mixes into a loopback whose samples can be read
 * back. SecondOfWav supplies the sound for the first two. The last two tests install a service
 * globally, so they destroy their source and step the frames once more before they take the
 * service away.
 */
#include "desktop/audio_service.h"

#include "desktop/zip_archive_service.h"
#include "platform/runtime/memory_stream.h"
#include "platform/scene/asset_archive.h"
#include "platform/scene/audio_source.h"
#include "platform/scene/frame_loop.h"
#include "platform/services/service.h"
#include "sample/zip_writer.h"
#include "support/checks.h"

namespace QL::Desktop {
namespace {

using namespace Testing;
using Platform::AudioClip;

/// A second of a mono WAV at 8000 frames a second.
Bytes SecondOfWav() {
    Bytes wav =
        Hex("52 49 46 46 A4 3E 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 "
            "01 00 01 00 40 1F 00 00 80 3E 00 00 02 00 10 00 64 61 74 61 80 3E 00 00");
    // 16000 bytes at two bytes a frame are 8000 frames, the one second that the tests below count
    // on.
    wav.resize(wav.size() + 16000, 0x10);
    return wav;
}

TEST(AudioService, AWavEntryOfAnArchiveIsAClipAndABrokenOneFailsWithAWarning) {
    Platform::InstallService<Platform::IArchiveService>(MakeZipArchiveService());
    Bytes broken = SecondOfWav();
    // 100 bytes keep the header of 44 whole and 56 bytes of sound, far fewer than the header
    // announces.
    broken.resize(100);
    const Bytes zip = Sample::MakeZip({{"Assets/a.wav", SecondOfWav()}, {"Assets/b.wav", broken}});
    auto opening = Platform::AssetArchive::Open(
        "sounds", [zip] { return std::make_unique<Platform::MemoryStream>(zip); });
    const auto archive = Await(opening);
    ASSERT_TRUE(archive);

    auto loadingGood = archive->LoadAsset("Assets/a.wav", std::make_shared<std::atomic<float>>());
    const auto* clip = dynamic_cast<AudioClip*>(Await(loadingGood).Get());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "a");
    EXPECT_FLOAT_EQ(clip->Length(), 1);

    auto loadingBroken = archive->LoadAsset("Assets/b.wav", std::make_shared<std::atomic<float>>());
    EXPECT_EQ(Await(loadingBroken), nullptr);
    EXPECT_THAT(TakeLog(Platform::Console::Severity::Warning),
                ElementsAre(HasSubstr("'Assets/b.wav' can not be loaded")));
}

TEST(AudioService, WithoutADeviceAClipTakesItsTimeAndEnds) {
    Platform::InstallService<Platform::IAudioService>(MakeAudioService(false));
    const auto clip = AudioClip::FromWav("a", SecondOfWav());
    auto& source = Platform::SceneObject::Create().AddComponent<Platform::AudioSource>();
    source.SetClip(clip.get());
    source.Play();
    // Three steps play 0.9 s of the clip's 1 s. The four steps under Pause must not count, and the
    // one after UnPause reaches 1.2 s, past the end.
    StepFrames(3, 0.3F);
    EXPECT_TRUE(source.IsPlaying());
    source.Pause();
    StepFrames(4, 0.3F);
    EXPECT_FALSE(source.IsPlaying());
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    StepFrames(1, 0.3F);
    EXPECT_FALSE(source.IsPlaying());

    source.SetLoop(true);
    source.Play();
    // 1.5 s is past the clip's end, so it is the loop that keeps the source playing.
    StepFrames(5, 0.3F);
    EXPECT_TRUE(source.IsPlaying());
    source.Owner().Destroy();
    StepFrames();
    Platform::InstallService<Platform::IAudioService>(nullptr);
}

TEST(AudioService, TheLoopbackMixesAtTheSourcesGain) {
    auto loopback = MakeLoopbackAudioService(8000);
    // The service moves into the registry below; this pointer holds until another service is
    // installed.
    auto* sound = loopback.get();
    Platform::InstallService<Platform::IAudioService>(std::move(loopback));
    std::vector<std::int16_t> samples(8000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = i % 8 < 4 ? 16384 : -16384;
    }
    AudioClip clip("square", 1, 8000, samples);
    auto& source = Platform::SceneObject::Create().AddComponent<Platform::AudioSource>();
    source.SetClip(&clip);
    source.Play();
    const auto peak = [&] {
        float highest = 0;
        for (const float sample : sound->TakeSamples()) {
            highest = std::max(highest, std::abs(sample));
        }
        return highest;
    };
    // The first peak after a change is thrown away, since its samples may still hold the state
    // before it. The eight steps of 0.1 s in this test stay within the clip's one second.
    StepFrames(2, 0.1F);
    std::ignore = peak();
    StepFrames(2, 0.1F);
    const float full = peak();
    source.SetVolume(0.25F);
    StepFrames(2, 0.1F);
    std::ignore = peak();
    StepFrames(2, 0.1F);
    EXPECT_NEAR(peak() / full, 0.25F, 0.01F);
    EXPECT_EQ(sound->Frequency(), 8000);
    source.Owner().Destroy();
    StepFrames();
    Platform::InstallService<Platform::IAudioService>(nullptr);
}

}  // namespace
}  // namespace QL::Desktop
