/*
 * Tests the audio manager by what can be heard and by which assets it still holds. The fixture
 * mixes into a loopback device whose samples are measured, and a fake resource module lets each
 * test decide when and in what order loads end. A play call therefore takes three steps: the call
 * itself, a frame in which the load is requested, and Answer or Fail. Time moves only through
 * Frames, so fades and sweeps are counted in frames of 0.05 s. Readings of Level drain the device,
 * which is why many are thrown away before a measurement.
 */
#include "audio/audio_manager.h"

#include <cmath>
#include <list>
#include <map>
#include <numeric>

#include "desktop/audio_service.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/text_asset.h"
#include "platform/services/service.h"
#include "resource/res.h"
#include "support/settings_fixture.h"

namespace QL::Audio {
namespace {

using namespace Testing;
using Platform::AudioClip;
using Platform::Handle;
using Platform::Object;
using Resource::AssetHandle;

// Shared by the device and the clips. One frame of 0.05 s is 2400 samples per channel.
constexpr int Frequency = 48000;
constexpr float Frame = 0.05F;

/// A resource module whose loads the test answers, one by one, and which counts the uses of
/// every asset. A name that ends in ".txt.wav" gives a text.
class Resources final : public Platform::Tracked, public Resource::IResourceManager {
public:
    /// Answers the oldest load of that name with a clip of so many seconds: a square wave at half
    /// of full scale, which keeps its level through any gain.
    void Answer(std::string_view name, float seconds = 10) {
        // A name with no pending load fails the test and returns without calling back.
        const auto found = std::ranges::find(m_Pending, name, &Pending::name);
        ASSERT_NE(found, m_Pending.end()) << name;
        std::list<Pending> taken;
        // The load leaves the list before its callback runs, so the callback may request further
        // loads and the same name is not answered twice. Splicing moves the node without copying
        // it.
        taken.splice(taken.begin(), m_Pending, found);
        const Pending& pending = taken.front();
        auto& asset = m_Assets[pending.name];
        // An asset is made once per name and then kept, so a later answer gives the same object
        // and its length is ignored.
        if (!asset) {
            if (pending.name.ends_with(".txt.wav")) {
                asset = std::make_unique<Platform::TextAsset>(pending.name, Bytes{});
            } else {
                std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * Frequency));
                for (std::size_t i = 0; i < samples.size(); ++i) {
                    // The sign flips every 24 samples, which makes a period of 48 and a tone of
                    // 1000 Hz.
                    samples[i] = (i / 24) % 2 ? 16384 : -16384;
                }
                asset = std::make_unique<AudioClip>(pending.name, 1, Frequency, std::move(samples));
            }
        }
        // Counted before the callback, which may hand the asset back at once and would then fail
        // the check in UnloadAsset.
        ++m_Uses[asset.get()];
        pending.callbacks.LoadAssetSuccessCallback(pending.name, asset.get(), 0, pending.userData);
    }

    void Fail(std::string_view name) {
        const auto found = std::ranges::find(m_Pending, name, &Pending::name);
        ASSERT_NE(found, m_Pending.end()) << name;
        std::list<Pending> taken;
        taken.splice(taken.begin(), m_Pending, found);
        const Pending& pending = taken.front();
        // No use is counted for a failed load, so there is nothing to hand back.
        pending.callbacks.LoadAssetFailureCallback(
            pending.name, Resource::LoadResourceStatus::NotExist, "Not there.", pending.userData);
    }

    /// Of every asset that has been loaded.
    [[nodiscard]] int UsesOf(std::string_view name) const {
        const auto found = m_Assets.find(std::string(name));
        return found != m_Assets.end() ? m_Uses.at(found->second.get()) : 0;
    }

    [[nodiscard]] int Uses() const {
        return std::accumulate(m_Uses.begin(), m_Uses.end(), 0,
                               [](int sum, const auto& entry) { return sum + entry.second; });
    }

    // One line for each requested load, its name and its priority, in the order of the requests.
    Trace priorities;

    [[nodiscard]] Resource::HasAssetResult HasAsset(std::string_view) const override {
        return Resource::HasAssetResult::AssetOnDisk;
    }
    void LoadAsset(std::string_view assetName, const Resource::LoadAssetCallbacks& callbacks,
                   Resource::LoadAssetOptions options) override {
        priorities.push_back(Platform::Format("{0} {1}", assetName, options.priority));
        // The load is only noted here. It stays open until the test answers it, so tests can end
        // loads late or out of order.
        m_Pending.push_back({std::string(assetName), callbacks, std::move(options.userData)});
    }
    void UnloadAsset(const AssetHandle& asset) override {
        const auto found = m_Uses.find(asset.Get());
        ASSERT_NE(found, m_Uses.end());
        // The count is compared before it is lowered, so handing back an asset that has no use
        // left fails the test.
        EXPECT_GT(found->second--, 0) << asset->Name();
    }
    void LoadScene(std::string_view, const Resource::LoadSceneCallbacks&,
                   Resource::LoadSceneOptions) override {}
    void UnloadScene(std::string_view, const Resource::UnloadSceneCallbacks&, std::any) override {}
    [[nodiscard]] std::optional<std::string> GetBinaryPath(std::string_view) const override {
        return std::nullopt;
    }
    [[nodiscard]] std::optional<Resource::BinaryStorage> GetBinaryStorage(
        std::string_view) const override {
        return std::nullopt;
    }
    [[nodiscard]] int GetBinaryLength(std::string_view) const override { return -1; }
    void LoadBinary(std::string_view, const Resource::LoadBinaryCallbacks&, std::any) override {}
    [[nodiscard]] std::optional<Bytes> LoadBinaryFromFileSystem(std::string_view) override {
        return {};
    }
    int LoadBinaryFromFileSystem(std::string_view, ByteSpan, FileSystem::BufferRange) override {
        return 0;
    }
    void SetVariantRules(const std::vector<Resource::VariantRule>&) override {}
    [[nodiscard]] int GetResVersion() const override { return 0; }

private:
    struct Pending {
        std::string name;
        Resource::LoadAssetCallbacks callbacks;
        std::any userData;
    };

    std::list<Pending> m_Pending;
    std::map<std::string, std::unique_ptr<Object>> m_Assets;
    std::map<const Object*, int> m_Uses;
};

std::string Bgm(std::string_view name) {
    return Platform::Format("Assets/Works/Resource/Audio/BGM/{0}.wav", name);
}

std::string Sfx(std::string_view name) {
    return Platform::Format("Assets/Works/Resource/Audio/SFX/{0}.wav", name);
}

class AudioModule : public SettingsFixture {
protected:
    AudioModule() {
        auto loopback = Desktop::MakeLoopbackAudioService(Frequency);
        // The service is moved away in the next line, so the plain pointer has to be taken first.
        // It stays valid until TearDown installs null.
        sound = loopback.get();
        Platform::InstallService<Platform::IAudioService>(std::move(loopback));
        Res::Init({&resources, &resources});
        auto& mixerObject = Platform::SceneObject::Create("Mixer");
        mixer = &mixerObject.AddComponent<Platform::AudioMixer>();
        // The mixer gets a group for each volume parameter, named as the manager names it, so that
        // routing by group name finds one.
        for (const auto& [group, parameter] : AudioManager::GroupVolumeParameters()) {
            mixer->ExposeParameter(parameter, mixer->AddGroup(std::string(GroupName(group))));
        }
        pool = &Platform::SceneObject::Create("AudioSourcePool");
        UseHelper();
        Create();
    }

    void TearDown() override {
        FrameworkEntry::Shutdown();
        // The device closes with the last of its sources.
        pool->Destroy();
        // Destroyed objects linger until a frame has run, and their sources must be gone before
        // the service is.
        Frames(1);
        Platform::InstallService<Platform::IAudioService>(nullptr);
    }

    // One test calls this again to replace the players. The default fade of 0.2 s takes four
    // frames, and at most five effects play at once.
    void Create() {
        audio.OnCreate({.ConcurrentSfx = 5,
                        .ConCurrentVoice = 5,
                        .DefaultFadeTime = 0.2F,
                        .Container = pool,
                        .Mixer = mixer});
    }

    static void Frames(int count, float seconds = Frame) {
        for (int i = 0; i < count; ++i) {
            Platform::FrameLoop::Step(seconds);
            // The modules get both the scaled and the real time, after the scene has stepped.
            FrameworkEntry::Update(seconds * Platform::Time::TimeScale(), seconds);
        }
    }

    /// The root mean square of what was mixed since the last call, over both channels.
    [[nodiscard]] float Level() const {
        const std::vector<float> samples = sound->TakeSamples();
        const double sum = std::accumulate(samples.begin(), samples.end(), 0.0,
                                           [](double s, float v) { return s + v * v; });
        return samples.empty()
                   ? 0
                   : static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
    }

    // Half the reference gives about -6 dB. Both levels must be above zero for a finite result.
    [[nodiscard]] static float Decibels(float level, float reference) {
        return 20 * std::log10(level / reference);
    }

    /// The names of the players' objects and whether each plays.
    [[nodiscard]] Trace Players() const {
        Trace players;
        for (int i = 0; i < pool->ChildCount(); ++i) {
            const auto& child = pool->Child(i);
            // A destroyed player stays among the pool's children until a frame has run, and is
            // left out here.
            if (!child.IsDoomed()) {
                const auto* source = child.GetComponent<Platform::AudioSource>();
                players.push_back(child.Name() + (source->IsPlaying()
                                                      ? " playing " + source->Clip()->Name()
                                                      : ""));
            }
        }
        return players;
    }

    // The index counts all children of the pool, doomed ones too. The music player is at 0, so
    // effects start at 1.
    [[nodiscard]] Platform::AudioSource& SourceOf(int index) const {
        return *pool->Child(index).GetComponent<Platform::AudioSource>();
    }

    Desktop::LoopbackAudioService* sound = nullptr;
    Resources resources;
    Platform::AudioMixer* mixer = nullptr;
    Platform::SceneObject* pool = nullptr;
    IAudioManager& audio = FrameworkEntry::GetModule<IAudioManager>();
};

TEST(AudioVolume, ScalesMapToDecibels) {
    // The last two scales lie outside 0 to 1 and show that the curve goes on there and is not
    // clamped.
    const std::pair<float, float> cases[] = {{0, -80}, {0.25F, -26},    {0.5F, -8},   {0.75F, -2},
                                             {1, 0},   {1.5F, 0.8889F}, {-0.5F, -728}};
    for (const auto& [scale, decibels] : cases) {
        SCOPED_TRACE(scale);
        EXPECT_NEAR(AudioManager::CalculateVolume(scale), decibels, 1e-3);
    }
}

TEST_F(AudioModule, AGroupAtHalfScaleSoundsEightDecibelsQuieterAndMuteKeepsTheScale) {
    audio.PlayEffect("tone");
    Frames(1);
    resources.Answer(Sfx("tone"));
    Frames(5);
    // Drops the samples from before and during the start of the sound, so that the next reading
    // holds steady sound alone.
    std::ignore = Level();
    Frames(10);
    const float full = Level();
    ASSERT_GT(full, 0.1F);

    audio.SetGroupVolume(AudioGroup::Effect, 0.5F);
    // The mixer holds decibels while the manager keeps the scale: 0.5 is stored and -8 is set.
    EXPECT_EQ(mixer->GetFloat("SfxVol"), -8);
    EXPECT_EQ(audio.GetGroupVolume(AudioGroup::Effect), 0.5F);
    // Two frames let the change reach the mix, and the discarded reading removes what was still at
    // the old volume.
    Frames(2);
    std::ignore = Level();
    Frames(10);
    EXPECT_NEAR(Decibels(Level(), full), -8, 0.1);

    audio.Mute(AudioGroup::Effect, true);
    EXPECT_EQ(mixer->GetFloat("SfxVol"), -80);
    // Muting changes the mixer's parameter alone. The kept scale is what lets the unmuting below
    // return to -8.
    EXPECT_EQ(audio.GetGroupVolume(AudioGroup::Effect), 0.5F);
    Frames(2);
    std::ignore = Level();
    Frames(10);
    EXPECT_LT(Level(), 1e-4F);

    audio.Mute(AudioGroup::Effect, false);
    EXPECT_EQ(mixer->GetFloat("SfxVol"), -8);
    // The music group has not been touched by any of this.
    EXPECT_EQ(mixer->GetFloat("MusicVol"), 0);
}

TEST_F(AudioModule, MusicFadesInAndAfterAFadedStopPlaysAtTheVolumeItHadBefore) {
    audio.PlayBGM("theme");
    Frames(1);
    resources.Answer(Bgm("theme"));
    std::ignore = Level();
    std::vector<float> levels;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        levels.push_back(Level());
    }
    // 0.2 s of fade in frames of 0.05 s, heard a frame later: even steps, then a plateau.
    const float step = levels[2] - levels[1];
    // 0.2 s / 0.05 s makes four steps. Each rise may differ from the first by a fifth, and
    // levels[5] must already match levels[7], which stands for full volume.
    for (int i = 2; i <= 4; ++i) {
        EXPECT_NEAR(levels[i] - levels[i - 1], step, step * 0.2F) << i;
    }
    const float full = levels[7];
    EXPECT_GT(full, levels[4] + step / 4);
    EXPECT_NEAR(levels[5], full, full * 0.01F);

    auto stopping = audio.StopBGM();
    // Six frames are 0.3 s, longer than the fade of 0.2 s, so the stop must be done and the clip
    // handed back.
    Frames(6);
    ASSERT_TRUE(stopping.IsDone());
    std::ignore = Level();
    Frames(1);
    EXPECT_LT(Level(), 1e-4F);
    EXPECT_EQ(resources.UsesOf(Bgm("theme")), 0);

    audio.PlayBGM("theme");
    Frames(1);
    resources.Answer(Bgm("theme"));
    Frames(6);
    std::ignore = Level();
    Frames(2);
    // The fade-out brought the player's volume down to silence. The new play must reach the
    // earlier level, not the one the fade left behind.
    EXPECT_NEAR(Level(), full, full * 0.02F);
}

TEST_F(AudioModule, QuickPlaysOfMusicLeaveTheLastLoadPlayingAtFullVolume) {
    audio.PlayBGM("a");
    Frames(1);
    resources.Answer(Bgm("a"));
    Frames(10);
    std::ignore = Level();
    Frames(2);
    const float full = Level();

    // Both fade the music out at once; the second ends the first's fade.
    audio.PlayBGM("b");
    // Two frames are 0.1 s, so the fade-out for "b" is only half done when "c" is asked for.
    Frames(2);
    audio.PlayBGM("c");
    Frames(1);
    // This load ends after "c" was requested but before that one is loaded, so "b" plays until
    // then.
    resources.Answer(Bgm("b"));
    Frames(1);
    // B's play ends the second fade-out, which must not stop it now.
    Frames(10);
    EXPECT_THAT(Players(), ElementsAre("BGM Player playing " + Bgm("b")));
    resources.Answer(Bgm("c"));
    Frames(10);
    EXPECT_THAT(Players(), ElementsAre("BGM Player playing " + Bgm("c")));
    std::ignore = Level();
    Frames(2);
    EXPECT_NEAR(Level(), full, full * 0.02F);
    // Only the clip that plays is still held. Those of "a" and "b" went back when they were
    // replaced.
    EXPECT_EQ(resources.Uses(), 1);
}

TEST_F(AudioModule, EffectsReuseTheOldestPlayerAtTheLimitAndFinishedOnesAreSwept) {
    // Six plays against a limit of five, so the last has to take over a player.
    for (const char* name : {"1", "2", "3", "4", "5", "6"}) {
        audio.PlayEffect(name);
    }
    Frames(1);
    for (const char* name : {"1", "2", "3", "4", "5"}) {
        resources.Answer(Sfx(name), 10);
    }
    // Answered last and kept short, so that it takes over the player of "1" and is the only clip
    // to end during the test.
    resources.Answer(Sfx("6"), 0.5F);
    Frames(1);
    EXPECT_THAT(
        Players(),
        ElementsAre("BGM Player", "Effect Player playing " + Sfx("6"),
                    "Effect Player playing " + Sfx("2"), "Effect Player playing " + Sfx("3"),
                    "Effect Player playing " + Sfx("4"), "Effect Player playing " + Sfx("5")));
    // The clip that was pushed out is handed back at once, without waiting for the sweep.
    EXPECT_EQ(resources.UsesOf(Sfx("1")), 0);
    EXPECT_EQ(resources.priorities.front(), Sfx("1") + " 11");

    // The half-second clip ends, and within a second more the sweep hands it back.
    Frames(10);
    EXPECT_FALSE(SourceOf(1).IsPlaying());
    // Ten frames are 0.5 s, so the clip is over, but its asset is held until a sweep.
    EXPECT_EQ(resources.UsesOf(Sfx("6")), 1);
    Frames(20);
    EXPECT_EQ(resources.UsesOf(Sfx("6")), 0);
    EXPECT_EQ(SourceOf(1).Clip(), nullptr);
    // The clips of "2" to "5" last ten seconds and are still playing.
    EXPECT_EQ(resources.Uses(), 4);
}

TEST_F(AudioModule, WhatIsNoClipOrFailsIsHandedBackOrReported) {
    // Sfx turns this into a name that ends in ".txt.wav", which Answer gives as a text asset and
    // not a clip.
    audio.PlayEffect("note.txt");
    audio.PlayVoice("missing");
    Frames(1);
    resources.Answer(Sfx("note.txt"));
    resources.Fail("Assets/Works/Resource/Audio/Voice/missing.wav");
    Frames(1);
    EXPECT_EQ(resources.Uses(), 0);
    // Neither attempt leaves a player behind in the pool.
    EXPECT_THAT(Players(), ElementsAre("BGM Player"));
    const Trace errors = TakeErrors();
    // The failed load is the one that is reported. The text asset is handed back without an error.
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_THAT(errors[0], HasSubstr("missing.wav"));
}

TEST_F(AudioModule, APausedPlayerIsSilentAndResumesFadingInToItsVolume) {
    auto& source = Platform::SceneObject::Create().AddComponent<Platform::AudioSource>();
    AudioPlayerHelper player(&source);
    // This source is made by the test and lies outside the pool, so the test drives the player
    // itself and needs the manager only for the group.
    audio.RegisterExternalSource(player, AudioGroup::Effect);
    std::vector<std::int16_t> samples(10 * Frequency);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = (i / 24) % 2 ? 16384 : -16384;
    }
    Platform::AudioClip clip("tone", 1, Frequency, std::move(samples));
    player.SetVolume(0.5F);
    // A fade time of 0 starts at the set volume, so the level measured next is the one to return
    // to.
    player.Play(&clip, 0);
    Frames(2);
    std::ignore = Level();
    Frames(1);
    const float playing = Level();
    ASSERT_GT(playing, 0.01F);

    player.Pause();
    Frames(2);
    std::ignore = Level();
    Frames(1);
    EXPECT_LT(Level(), 1e-4F);
    // 0.2 s of fade in frames of 0.05 s, heard a frame later: rising, then at the volume again.
    player.Resume(0.2F);
    std::vector<float> levels;
    for (int i = 0; i < 7; ++i) {
        Frames(1);
        levels.push_back(Level());
    }
    // The first reading after the resume is left out of the checks, as the fade is heard a frame
    // later.
    EXPECT_LT(levels[1], levels[2]);
    EXPECT_LT(levels[2], levels[3]);
    EXPECT_LT(levels[1], playing * 0.8F);
    EXPECT_NEAR(levels[6], playing, playing * 0.01F);
    // The fade must end at the volume set before the pause, not at 1.
    EXPECT_NEAR(player.Volume(), 0.5F, 1e-6F);
    audio.UnRegisterExternalSource(player, AudioGroup::Effect);
}

TEST_F(AudioModule, ExternalSourcesAreRoutedToTheirGroup) {
    auto& source = Platform::SceneObject::Create().AddComponent<Platform::AudioSource>();
    AudioPlayerHelper external(&source);
    audio.RegisterExternalSource(external, AudioGroup::Voice);
    // Registering sets the source's output to the group of that name in the mixer.
    EXPECT_EQ(source.OutputAudioMixerGroup(), mixer->FindMatchingGroups("Voice").front());
    audio.UnRegisterExternalSource(external, AudioGroup::Voice);
    // External sources do not become children of the pool.
    EXPECT_THAT(Players(), ElementsAre("BGM Player"));
}

TEST_F(AudioModule, GroupVolumesAreStoredInTheSettings) {
    // Nothing has been stored yet, so each group falls back to scale 1, which is 0 dB.
    audio.LoadSettings();
    for (const char* parameter : {"MusicVol", "SfxVol", "VoiceVol"}) {
        EXPECT_EQ(mixer->GetFloat(parameter), 0) << parameter;
    }
    audio.SetGroupVolume(AudioGroup::Voice, 0.25F);
    audio.SaveSettings();
    EXPECT_EQ(settings.GetFloat("VoiceVol"), 0.25F);
    // Saving writes the groups that were not changed too, as scales and not as decibels.
    EXPECT_EQ(settings.GetFloat("MusicVol"), 1);

    // This change is not saved, so loading must replace it with the stored 0.25, which is -26 dB.
    audio.SetGroupVolume(AudioGroup::Voice, 1);
    audio.LoadSettings();
    EXPECT_EQ(audio.GetGroupVolume(AudioGroup::Voice), 0.25F);
    EXPECT_EQ(mixer->GetFloat("VoiceVol"), -26);
}

TEST_F(AudioModule, ASecondCreationReplacesThePlayersAndQuittingWhileMusicPlaysIsClean) {
    audio.PlayBGM("theme");
    audio.PlayEffect("hit");
    Frames(1);
    resources.Answer(Bgm("theme"));
    resources.Answer(Sfx("hit"));
    Frames(2);
    // Both clips are held here, which gives the second creation something to hand back.
    ASSERT_EQ(resources.Uses(), 2);

    Create();
    Frames(1);
    EXPECT_THAT(Players(), ElementsAre("BGM Player"));
    // Replacing the players returns the assets they held, although both clips were still playing.
    EXPECT_EQ(resources.Uses(), 0);

    audio.PlayBGM("theme");
    Frames(1);
    resources.Answer(Bgm("theme"));
    Frames(2);
    // The fade-out is still running and the load of "late" still open when the shutdown comes.
    auto stopping = audio.StopBGM();
    audio.PlayEffect("late");
    Frames(1);
    // As the registry does at a quit, and a load that ends between the shutdown and the end.
    dynamic_cast<FrameworkModule&>(audio).Shutdown();
    EXPECT_EQ(resources.Uses(), 0);
    // The answer counts a new use after the shutdown, and the manager has to hand it back without
    // playing it.
    resources.Answer(Sfx("late"));
    Frames(2);
    EXPECT_EQ(resources.Uses(), 0);
    FrameworkEntry::Shutdown();
    Frames(1);
    // The stop was cut off by the shutdown, and whoever waits for it must still see it end.
    EXPECT_TRUE(stopping.IsDone());
}

}  // namespace
}  // namespace QL::Audio
