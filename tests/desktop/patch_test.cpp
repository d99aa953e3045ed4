/*
 * Patches an installed game from a test CDN and checks what it then loads, downloads, reports and
 * keeps on disk, also when a download, a system call, a write or the whole process fails midway.
 * Install sets the package, Publish the CDN's version, and Launch, Patch and Load act as the game
 * does. Downloads gather in data/TempDownload, and a worker applies them to data/Sandbox, where
 * the manifest is replaced last. The contents end in their version's number, so a load tells which
 * version served it. Hooks on container writes, HTTP calls and system calls hold the patch at a
 * chosen point.
 */
#include <atomic>
#include <semaphore>
#include <thread>

#include "core/event_manager.h"
#include "desktop/http_client.h"
#include "platform/runtime/memory_stream.h"
#include "platform/scene/application.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_object.h"
#include "platform/services/service.h"
#include "resource/download/download_manager.h"
#include "resource/file_system/common_file_system_stream.h"
#include "resource/file_system/file_system_manager.h"
#include "resource/manifest/manifest_file.h"
#include "resource/manifest/resource_manifest_serializer.h"
#include "support/device.h"
#include "support/system_calls.h"

namespace QL::Resource {
namespace {

using namespace Testing;
using Platform::Format;
using testing::UnorderedElementsAre;
using enum LoadType;
namespace fs = std::filesystem;

/// Calls a hook on the worker before each write to a container, such as the patch's.
class WatchedHelper final : public FileSystem::FileSystemHelperBase {
public:
    // Makes the streams through which containers are written. Each holds a plain pointer to this
    // helper, which therefore has to outlive them.
    std::unique_ptr<FileSystem::FileSystemStream> CreateFileSystemStream(
        const std::string& fullPath, FileSystem::FileSystemAccess access, bool createNew) override {
        struct Watched final : FileSystem::CommonFileSystemStream {
            using CommonFileSystemStream::CommonFileSystemStream;

            void Write(ByteView bytes) override {
                // Runs before the bytes are written, so a hook that throws stands for a write that
                // failed, and one that blocks holds the worker with the container as it was.
                helper->beforeWrite();
                CommonFileSystemStream::Write(bytes);
            }

            WatchedHelper* helper = nullptr;
        };
        auto stream = std::make_unique<Watched>(fullPath, access, createNew);
        // The inherited constructors know nothing of the helper, so the pointer is null until
        // here, and no write may happen earlier.
        stream->helper = this;
        return stream;
    }

    // Has to be set before the first write, since calling an empty std::function throws.
    std::function<void()> beforeWrite;
};

Bytes ManifestFile(const ResourceManifest::Contents& contents) {
    Platform::MemoryStream stream;
    EXPECT_TRUE(ResourceManifestSerializer().Serialize(stream, ResourceManifest(contents)));
    return stream.Contents();
}

class Patching : public Device {
protected:
    // The resources without the OnDemand tag that change with the version, by the names of their
    // assets. "text@CN" holds "textcn" and the number.
    static constexpr std::array Prerequisites = {"screen", "code", "packed", "table", "text@CN"};

    Patching() { Install(VersionOf(1)); }

    /// All but "same" change with the number, and most of them keep their length and their place.
    static Version VersionOf(int number, const char* nativeVersion = "1.0") {
        // Puts name, variant and number together: "code 2" for the code of version 2, "textcn 2"
        // for the Chinese text.
        const auto holding = [&](const Source& source) {
            return Holding(Format("{0}{1} {2}", source.name, source.variant, number), source);
        };
        // The tests reach into this list by position: 0 is screen, 1 code, 2 packed, 3 table, 4
        // and 5 the two texts, 6 later, 7 extra and 8 same. A new entry belongs at the end, or
        // their edits hit the wrong resource.
        return {
            .nativeVersion = nativeVersion,
            .resourceVersion = number,
            .resources = {
                holding({.name = "screen",
                         .loadType = LoadFromMemoryAndDecrypt,
                         .dependencies = {"same.res"}}),
                holding({.name = "code", .loadType = LoadFromBinaryAndDecrypt}),
                holding({.name = "packed",
                         .loadType = LoadFromStreamAndDecrypt,
                         .fileSystemName = "pack"}),
                holding({.name = "table",
                         .loadType = LoadFromBinaryAndDecrypt,
                         .fileSystemName = "pack"}),
                holding({.name = "text", .variant = "cn", .loadType = LoadFromBinaryAndDecrypt}),
                holding({.name = "text", .variant = "tw", .loadType = LoadFromBinaryAndDecrypt}),
                holding(
                    {.name = "later", .loadType = LoadFromMemoryAndDecrypt, .updateTag = OnDemand}),
                holding({.name = "extra",
                         .loadType = LoadFromBinaryAndDecrypt,
                         .fileSystemName = "pack",
                         .updateTag = OnDemand}),
                Holding("same", {.name = "same"})}};
    }

    // Publishes before it launches and patches. "Skipped" is as good as "Completed" here, because
    // a device that has the version already has nothing to do.
    void LaunchAndPatchTo(int number) {
        Publish(VersionOf(number));
        Launch();
        ASSERT_THAT(Patch(), testing::AnyOf("Completed", "Skipped"));
    }

    // More than a check: loading "later" and "extra" fetches them into the sandbox, so they are
    // present in what a test does next. A load of "later" waits for its download. "extra" is a
    // binary in a container, so the first Load only starts the fetch, and the text is read once
    // the asset is ready.
    void ExpectVersion(int number) {
        for (const std::string name : Prerequisites) {
            EXPECT_EQ(Load(name), Format("{0} {1}", name == "text@CN" ? "textcn" : name, number));
        }
        EXPECT_EQ(Load("later"), Format("later {0}", number));
        Load("extra");
        FramesUntil([&] { return Res::HasAsset("Assets/extra") != HasAssetResult::NotReady; });
        EXPECT_EQ(Load("extra"), Format("extra {0}", number));
    }

    /// From now on, for the sandbox's container.
    void BeforeEachContainerWrite(std::function<void()> hook) {
        // Containers that are open already write through streams of the earlier helper. They are
        // closed here, so that the next use opens them through the new one.
        auto& fileSystems = FrameworkEntry::GetModule<FileSystem::IFileSystemManager>();
        for (const auto& open : fileSystems.GetAllFileSystems()) {
            fileSystems.DestroyFileSystem(*open, false);
        }
        auto& helper = Platform::SceneObject::Create().AddComponent<WatchedHelper>();
        helper.beforeWrite = std::move(hook);
        fileSystems.SetFileSystemHelper(&helper);
    }

    /// Starts a patch, and returns while its worker waits at its first write to the container.
    void PatchUntilApplying() {
        // Only the first write finds the flag unset and waits, and those after it pass. The test
        // must release `goOn` once for every call of this, or the worker stays blocked. The old
        // events are dropped, so that the patch's own are all there is.
        isApplying = false;
        BeforeEachContainerWrite([this] {
            if (!isApplying.exchange(true)) {
                goOn.acquire();
            }
        });
        events.clear();
        resources->StartPatch(cdn.Url());
        FramesUntil([&] { return isApplying.load(); });
    }

    /// `call` has to wait for the worker, which is let go once it is plain that it does.
    void GoOnDuring(const std::function<void()>& call) {
        // The wait of half a second has to run out, which shows that `call` has not returned while
        // the worker is held. The release comes either way, so a failed expectation leaves no
        // worker hanging. The thread is joined before the semaphore it uses is destroyed, since it
        // is declared after it.
        std::binary_semaphore hasReturned(0);
        const std::jthread releaser([&] {
            EXPECT_FALSE(hasReturned.try_acquire_for(std::chrono::milliseconds(500)));
            goOn.release();
        });
        call();
        hasReturned.release();
    }

    // Empties the CDN's record and gives the file names without the "/Android/" before them. A
    // resumed download keeps its range, as in "table.res bytes=100-". Requests for the manifest
    // are left out, so an empty result means that no resource was asked for.
    Trace TakeDownloads() {
        Trace names = cdn.TakeRequests();
        for (std::string& name : names) {
            name.erase(0, std::string_view("/Android/").size());
        }
        std::erase(names, "ResManifest.dat");
        return names;
    }

    // Set by the worker and read by the test between frames, hence atomic.
    std::atomic<bool> isApplying = false;
    // Starts at 0, so that the first acquire blocks. It holds either the worker at a container
    // write or the CDN's answer to a request, as the test chooses.
    std::counting_semaphore<> goOn{0};
};

TEST_F(Patching, DownloadsWhatChangedReportsItsStepsAndIsSkippedTheNextTime) {
    Version version = VersionOf(1);
    // Lower than the package's 1: the patch follows what is published, not the higher number.
    version.resourceVersion = 0;
    version.resources[1].assets.begin()->second = Noise(3000);
    version.resources.push_back({.name = "new",
                                 .loadType = LoadFromBinary,
                                 .fileSystemName = "pack",
                                 .assets = {{"Assets/new", Noise(3000)}}});
    version.resources.erase(version.resources.begin() + 2);
    Publish(version);
    const Sample::Files published = Sample::Content(version).CdnFiles();
    // A complete download of the right version is used as it is, so only code.res is requested
    // below. A manifest in the cache is not believed: it is requested again although both of its
    // files are there.
    directory.Write("data/TempDownload/new.res", published.at("new.res"));
    directory.Write("data/TempDownload/ResManifest.dat", AsBytes("stale"));
    directory.Write("data/TempDownload/ResManifest.dat.download", AsBytes("stale"));

    Launch();
    EXPECT_THAT(events, ElementsAre("Package"));
    Patch();
    // Two files of 3,000 bytes each. The second pair of numbers matches whole kilobytes: 3,000 /
    // 1,024 gives 2, and 6,000 / 1,024 gives 5.
    EXPECT_THAT(events, ElementsAre("Listed", "got 1/2 2/5", "got 2/2 5/5", "apply 1/2",
                                    "apply 2/2", "Completed"));
    EXPECT_THAT(cdn.TakeRequests(), ElementsAre("/Android/ResManifest.dat", "/Android/code.res"));
    EXPECT_THAT(DataFiles(),
                ElementsAre("Sandbox/ResManifest.dat", "Sandbox/code.res", "Sandbox/pack.pak"));
    EXPECT_EQ(directory.Read("data/Sandbox/code.res"), published.at("code.res"));
    EXPECT_EQ(
        resources->GetResVersion() + resources->ResourceVersion() + resources->UpdateListCount(),
        0);
    EXPECT_EQ(Patch(), "Skipped");

    Launch();
    EXPECT_THAT(events, ElementsAre("Sandbox"));
    // What the published version no longer has is gone, although the package still holds it. What
    // did not change, as the table, is still served from the package.
    EXPECT_EQ(Res::HasAsset("Assets/packed"), HasAssetResult::NotExist);
    EXPECT_FALSE(resources->GetResourceInfo("Assets/table")->InSandbox);
    EXPECT_EQ(resources->LoadBinaryFromFileSystem("Assets/new"), Noise(3000));
    Patch();
    EXPECT_THAT(events, ElementsAre("Skipped"));
    EXPECT_THAT(TakeDownloads(), IsEmpty());
    EXPECT_EQ(DataFiles().size(), 3);
}

TEST_F(Patching, AFailureIsToldOnceAndLeavesTheOldVersionWorking) {
    LaunchAndPatchTo(2);
    ExpectVersion(2);
    // Serialises a manifest that is well formed but for one change, so the check of its content
    // has to catch it and not that of its format.
    const auto hostile = [](const std::function<void(ResourceManifest::Contents&)>& change) {
        auto contents = Sample::Content(VersionOf(3)).Manifest().GetContents();
        change(contents);
        Platform::MemoryStream stream;
        EXPECT_TRUE(ResourceManifestSerializer().Serialize(stream, ResourceManifest(contents)));
        return stream.Contents();
    };
    Bytes bomb;
    // Gzip members in a row unpack as one stream, so 33 copies of a packed megabyte unpack to 33
    // MB from a small download. The size has to be checked while unpacking.
    for (const Bytes member = Gzip(Bytes(1 << 20)); bomb.size() < 33 * member.size();) {
        bomb.insert(bomb.end(), member.begin(), member.end());
    }
    Bytes longer = Sample::Content(VersionOf(3)).CdnFiles().at("table.res");
    // The halved and the random answer are made before a byte is added to `longer`, so their
    // lengths come from the file's true one.
    const Bytes shorter(longer.begin(), longer.begin() + std::ssize(longer) / 2);
    const Bytes wrong = Noise(longer.size());
    longer.push_back('!');
    // `file` is the end of the address, so ".res" fails every resource. Without an answer the CDN
    // replies 500. The list that VersionOf gives has nine resources, so a dependency index of 9 is
    // the first one out of range.
    const struct {
        const char* file;
        std::optional<Bytes> answer;
        const char* reason;
    } cases[] = {
        {"ResManifest.dat", std::nullopt, "HTTP 500"},
        {".res", std::nullopt, "HTTP 500"},
        {"table.res", wrong, "Failed to verify"},
        {"table.res", longer, "table.res: The server sent more than the file's length"},
        {"table.res", shorter, "table.res: The server sent"},
        {"ResManifest.dat", ToBytes("<html>"), "Header is invalid"},
        {"ResManifest.dat", Bytes(33 << 20), "too large"},
        {"ResManifest.dat", bomb, "Failed to decompress update manifest."},
        {"ResManifest.dat", hostile([](auto& m) { m.Resources[0].Name = "../a"; }),
         "Manifest name"},
        {"ResManifest.dat", hostile([](auto& m) { m.Resources[5].DependencyIndexes = {9}; }),
         "Invalid resource"},
        {"ResManifest.dat", hostile([](auto& m) { m.Resources[5].FileSystemIndex = 2; }),
         "Invalid resource"},
        {"ResManifest.dat", hostile([](auto& m) { m.Resources[5].LoadType = LoadType{8}; }),
         "Invalid resource"},
        {"ResManifest.dat", hostile([](auto& m) { m.Resources[5].UpdateTag = UpdateTag{2}; }),
         "Invalid resource"},
        {"ResManifest.dat", hostile([](auto& m) { m.Assets[0].ResourceIndex = -1; }),
         "Invalid asset"},
        {"ResManifest.dat", hostile([](auto& m) { m.Assets.push_back(m.Assets[0]); }),
         "Duplicated asset"},
        {"ResManifest.dat", hostile([](auto& m) { m.Resources[1].Name = "screen"; }),
         "Duplicated screen.res in update"},
        {"ResManifest.dat", hostile([](auto& m) { m.Resources[1].Name = "screen.res/a"; }),
         "Duplicated screen.res"},
        {"ResManifest.dat",
         hostile([](auto& m) { m.Resources[1] = {.Name = "pack", .Extension = "pak"}; }),
         "Duplicated pack.pak"},
        {"ResManifest.dat", hostile([](auto& m) { m.Resources[1].Name = "./screen"; }),
         "Invalid file name"},
        {"ResManifest.dat",
         hostile([](auto& m) { m.Resources[1] = {.Name = "ResManifest", .Extension = "dat"}; }),
         "Invalid file name"}};

    Publish(VersionOf(3));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.reason);
        // The row is copied, because the hook is kept by the CDN. Its result says whether the call
        // has been answered; with false the CDN serves the file as usual.
        Intercept([row](HttpCall& call) {
            if (call.target.ends_with(row.file)) {
                row.answer ? call.Reply(200, AsText(*row.answer)) : call.Reply(500, "Sorry");
            }
            return call.target.ends_with(row.file);
        });
        EXPECT_EQ(Patch(), "Failed");
        // After every failure the game still runs on version 2, and the next row starts from the
        // same state.
        ExpectVersion(2);
        EXPECT_EQ(std::ranges::count(events, "Failed"), 1);
        // Named by its address.
        EXPECT_THAT(TakeErrors(),
                    ElementsAre(testing::AllOf(HasSubstr(row.reason), HasSubstr(row.file))));
    }
    // The same patch succeeds once the CDN answers truly, so none of the failures left anything
    // behind that would stop it.
    Intercept(nullptr);
    EXPECT_EQ(Patch(), "Completed");
    ExpectVersion(3);

    Platform::Application::GetEnvironment().platform =
        Platform::Application::RuntimePlatform::LinuxPlayer;
    EXPECT_EQ(FailureOf<std::logic_error>([&] { Patch(); }),
              "Platform LinuxPlayer is not supported");
}

TEST_F(Patching, WhatAnEarlierLaunchLeftInTheCacheFailsNoLaterOne) {
    // Five kinds of leftovers: a complete file of the old version, the beginning of an old one, a
    // whole file still named as a partial download, the beginning of the right one, and a partial
    // file longer than the whole.
    const Sample::Files old = Sample::Content(VersionOf(2)).CdnFiles();
    const Sample::Files current = Sample::Content(VersionOf(3)).CdnFiles();
    directory.Write("data/TempDownload/screen.res", old.at("screen.res"));
    directory.Write("data/TempDownload/code.res.download", ByteView(old.at("code.res")).first(100));
    directory.Write("data/TempDownload/packed.res.download", current.at("packed.res"));
    directory.Write("data/TempDownload/table.res.download",
                    ByteView(current.at("table.res")).first(100));
    Bytes overlong = current.at("text.cn.res");
    overlong.resize(overlong.size() + (3 << 20));
    directory.Write("data/TempDownload/text.cn.res.download", overlong);
    LaunchAndPatchTo(3);
    // Only a beginning that can be continued is resumed: the table asks for what follows its first
    // 100 bytes and for nothing else. The overlong text is asked for from its start, without a
    // range.
    EXPECT_THAT(TakeDownloads(),
                testing::AllOf(testing::Contains("table.res bytes=100-"),
                               testing::Not(testing::Contains("table.res")),
                               testing::Contains("text.cn.res"),
                               testing::Not(testing::Contains(HasSubstr("text.cn.res bytes=")))));
    ExpectVersion(3);
}

TEST_F(Patching, AKillInMidApplyIsMendedWhereverTheCdnHasGoneMeanwhile) {
    // A copy of the data directory is what a kill at that moment would leave.
    for (const int from : {1, 2}) {
        fs::remove_all(directory / "data");
        LaunchAndPatchTo(from);
        ExpectVersion(from);
        Publish(VersionOf(3));
        std::vector<std::string> kills;
        // Copies the directory before the 1st, 4th, 7th and later writes, named after the number
        // of the write, as "kill2-4". The worker makes the copy itself, so it changes nothing
        // meanwhile.
        BeforeEachContainerWrite([&, writes = 0]() mutable {
            if (writes++ % 3 == 0) {
                fs::copy(directory / "data",
                         kills.emplace_back(directory / Format("kill{0}-{1}", from, writes)),
                         fs::copy_options::recursive);
            }
        });
        ASSERT_EQ(Patch(), "Completed");
        Quit();
        ASSERT_GE(kills.size(), 4);

        for (int round = 0; const std::string& kill : kills) {
            // The CDN has by then gone back to 2, stayed at 3 or moved on to 4, in turn.
            const int next = 2 + round++ % 3;
            SCOPED_TRACE(Format("{0}, then {1}", kill, next));
            fs::remove_all(directory / "data");
            fs::rename(kill, directory / "data");
            Publish(VersionOf(next));
            Launch();
            EXPECT_THAT(Load("screen"), testing::AnyOf("screen 1", "screen 2"));
            // Either the old text or none. A file that the interrupted patch has put in place is
            // not what the old manifest names, so it counts as not ready and its text is not
            // served as the old version's.
            EXPECT_THAT(Load("code"),
                        testing::AnyOf(Format("code {0}", from), HasSubstr("NotReady")));
            ASSERT_EQ(Patch(), "Completed");
            ExpectVersion(next);
            Quit();
        }
    }
}

TEST_F(Patching, WhicheverCallFailsTheNextLaunchEndsWithWhatIsPublished) {
    // The sandbox of an older application, which has to go before the new one is patched.
    LaunchAndPatchTo(2);
    ExpectVersion(2);
    Quit();
    fs::rename(directory / "data", directory / "start");
    Install(VersionOf(5, "2.0"));
    // Versions 6 and 7 of the new application that differ only in their number and their code, so
    // the second patch has just one resource to replace.
    const auto onlyCodeOf = [](int number) {
        Version version = VersionOf(6, "2.0");
        version.resources[1] = VersionOf(version.resourceVersion = number).resources[1];
        return version;
    };

    // Runs the whole scenario once for each system call it makes, with that one call failing, and
    // each run starts from a fresh copy of the same directory.
    for (int failing = 0;; ++failing) {
        fs::remove_all(directory / "data");
        fs::copy(directory / "start", directory / "data", fs::copy_options::recursive);
        std::string failed;
        {
            // With `failing` at 2 the first two calls pass, the third is noted and fails, and
            // `left` is negative for all later ones, which pass. Quitting happens within the
            // hook's scope, so its calls are covered as well.
            const SystemCallHook hook([&, left = failing](const std::string& call) mutable {
                failed = left == 0 ? call : failed;
                return left-- == 0;
            });
            Launch();
            EXPECT_EQ(Res::HasAsset("Assets/extra"), HasAssetResult::NotReady);
            for (const int number : {6, 7}) {
                Publish(onlyCodeOf(number));
                const bool isCompleted = Patch() == "Completed";
                const auto stored = directory.Read("data/Sandbox/ResManifest.dat");
                // Holds in both directions: a patch reports "Completed" exactly when its manifest
                // is the one in the sandbox.
                EXPECT_EQ(stored && ReadManifest(*stored, "").ResourceVersion() == number,
                          isCompleted);
                EXPECT_TRUE(!isCompleted || Load("code") == Format("code {0}", number));
                EXPECT_THAT(Load("table"),
                            testing::AnyOf("table 5", "table 6", HasSubstr("NotReady")));
            }
            Quit();
        }
        // No call was left to fail, so all have had their turn. The lower limit guards against a
        // hook that sees hardly any calls and would end the test early.
        if (failed.empty()) {
            ASSERT_GT(failing, 30);
            break;
        }
        SCOPED_TRACE(failed);
        std::ignore = TakeErrors();
        Publish(onlyCodeOf(6));
        Launch();
        // A "Skipped" is right too, if the run that failed had got as far as version 6.
        ASSERT_NE(Patch(), "Failed");
        ExpectVersion(6);
        Quit();
    }
}

TEST_F(Patching, TheDataAreOnTheDiskBeforeTheManifestThatNamesThem) {
    Publish(VersionOf(2));
    Launch();
    Trace calls;
    const SystemCallHook hook([&](const std::string& call) {
        // Keeps the name of the call and the path from "Sandbox" on, so that "fsync
        // /x/data/Sandbox/code.res" becomes "fsync Sandbox/code.res". Calls on paths outside the
        // sandbox are not recorded.
        if (const auto name = call.find("/Sandbox"); name != call.npos) {
            calls.push_back(call.substr(0, call.find(' ') + 1) + call.substr(name + 1));
        }
        // As on a file system without hard links.
        return call.starts_with("link");
    });
    ASSERT_EQ(Patch(), "Completed");
    const auto last = [&](const char* call) {
        // The base of a reverse iterator lies one past its element, so this is the position of the
        // last such call counted from 1, and 0 if there was none.
        return std::find(calls.rbegin(), calls.rend(), call).base() - calls.begin();
    };
    const auto commit = last("rename Sandbox/ResManifest.dat");
    // The data are flushed after the files are in place and before the manifest is renamed. The
    // other way round, a power cut could leave a manifest that names data not yet on the disk.
    for (const char* call : {"fsync Sandbox/code.res", "fsync Sandbox/pack.pak"}) {
        EXPECT_GT(last(call), last("rename Sandbox/text.cn.res")) << call;
        EXPECT_LT(last(call), commit) << call;
    }
    // The journal stands before the first file is replaced and goes only after the new manifest is
    // in place, so at every moment between the two it tells of an unfinished patch.
    EXPECT_LT(last("rename Sandbox/ResManifest.dat.journal"), last("rename Sandbox/screen.res"));
    EXPECT_GT(last("remove Sandbox/ResManifest.dat.journal"), commit);
}

TEST_F(Patching, TheLaunchScreenLoadsWhateverItsLastVersionDependsOn) {
    Version onDemand = VersionOf(2);
    onDemand.resources[0].dependencies = {"later.res"};
    Version withoutVariant = VersionOf(3);
    withoutVariant.resources.push_back(Holding("", {.name = "font", .variant = "tw"}));
    withoutVariant.resources[0].dependencies = {"font.tw.res"};
    // Launches again after the patch, because only then does the sandbox's version meet the launch
    // screen. Its screen lacks a dependency in both versions, so the package's "screen 1" is shown
    // instead.
    const auto relaunch = [&](const Version& version) {
        Publish(version);
        Launch();
        ASSERT_EQ(Patch(), "Completed");
        Launch();
        EXPECT_EQ(Load("screen"), "screen 1");
        // The game's code is told what the launch screen did without.
        resources->HandOver();
    };
    relaunch(withoutVariant);
    EXPECT_FAILS(Res::LoadAsset("Assets/screen", LoadAssetCallbacks([](const auto&...) {})),
                 "cannot find resource font.cn.res");
    relaunch(onDemand);
    // After the hand-over the newest version is the one that counts, so the load waits for its
    // on-demand dependency. No patch has run since the launch, so there is no address to fetch it
    // from.
    const auto waiting = BeginLoad("screen");
    for (int frame = 0; frame < 10; ++frame) {
        Frame();
    }
    EXPECT_FALSE(waiting.IsDone());
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("later.res. No patch has named the CDN")));
    // Nothing is to be updated, but the patch has now named the CDN, and that is what lets the
    // waiting load finish.
    EXPECT_EQ(Patch(), "Skipped");
    EXPECT_EQ(Finish(waiting), "screen 2");
    EXPECT_EQ(Load("screen"), "screen 2");

    // Only the dependency changes, under an asset that is in use.
    const AssetHandle held = Finish(Res::LoadAsset("Assets/screen"));
    Load("extra");
    FramesUntil([&] { return Res::GetBinaryLength("Assets/extra") > 0; });
    onDemand.resourceVersion = 4;
    onDemand.resources[6] = VersionOf(4).resources[6];
    Publish(onDemand);
    ASSERT_EQ(Patch(), "Completed");
    // The screen itself is unchanged and in use, so the load gives the same handle, whatever
    // became of its dependency. "extra" did not change either and keeps its downloaded text.
    EXPECT_EQ(Finish(Res::LoadAsset("Assets/screen")), held);
    EXPECT_EQ(Load("extra"), "extra 2");
}

TEST_F(Patching, FromTheHandOverOnALoadOfWhatTheSandboxLostFailsUntilAPatchMendsIt) {
    LaunchAndPatchTo(2);
    Quit();
    // As a kill in mid-apply leaves it: the manifest names a file that is gone.
    ASSERT_TRUE(fs::remove(directory / "data/Sandbox/screen.res"));
    Intercept([](HttpCall& call) {
        call.Reply(500, "Sorry");
        return true;
    });
    Launch();
    // The choice of the version falls when a load begins: this one started before the hand-over
    // and still gets the package's screen, although it finishes after a later load has failed.
    const auto launching = BeginLoad("screen");
    resources->HandOver();
    EXPECT_EQ(Load("screen"), "NotExist-Check Asset Assets/screen Failed.");
    EXPECT_EQ(Finish(launching), "screen 1");
    EXPECT_EQ(Patch(), "Failed");
    EXPECT_EQ(Load("screen"), "NotExist-Check Asset Assets/screen Failed.");
    // The resource is known and only its file is missing, so it is "not ready" rather than
    // unknown, and a patch can mend it.
    EXPECT_EQ(Res::HasAsset("Assets/screen"), HasAssetResult::NotReady);
    std::ignore = TakeErrors();

    Intercept(nullptr);
    EXPECT_EQ(Patch(), "Completed");
    EXPECT_EQ(Load("screen"), "screen 2");
}

TEST_F(Patching, ADiskThatFailsInMidApplyFailsThePatchAndServesNothingWrong) {
    LaunchAndPatchTo(2);
    Publish(VersionOf(3));
    std::atomic<int> writesLeft = 6;
    BeforeEachContainerWrite([&] {
        // Five writes pass and the sixth throws. After that the counter is negative, so the disk
        // works again for the second patch.
        if (--writesLeft == 0) {
            throw std::runtime_error("The disk is full.");
        }
    });
    EXPECT_EQ(Patch(), "Failed");
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("The disk is full.")));
    EXPECT_THAT(Load("code"), HasSubstr("NotReady"));
    // The first number is the version that the update aims at, the second the one that is in
    // place. They differ for as long as the patch has not been completed.
    EXPECT_EQ(resources->GetResVersion(), 3);
    EXPECT_EQ(resources->ResourceVersion(), 2);
    InitTables(true);
    EXPECT_EQ(resources->GetResVersion(), 3) << "Reading the lists again keeps the update's.";
    EXPECT_EQ(Load("screen"), "screen 1");

    TakeDownloads();
    EXPECT_EQ(Patch(), "Completed");
    // The files came down before the apply failed, so the second patch finishes without asking for
    // any of them.
    EXPECT_THAT(TakeDownloads(), IsEmpty());
    ExpectVersion(3);
    Quit();
}

TEST_F(Patching, ADamagedSandboxIsMendedEvenWhenTheVersionsAreEqual) {
    const auto truncate = [&](const char* name, int length) {
        // Captures by value, because the function runs long after the arguments of this call are
        // gone.
        return [=, this] { fs::resize_file(directory / "data/Sandbox/" + name, length); };
    };
    // A lost file costs itself, and a damaged container the two prerequisites in it. Without a
    // manifest nothing in the sandbox can be trusted, so all five changed prerequisites come
    // again. On-demand resources are not listed, as a patch does not fetch them.
    const struct {
        std::function<void()> damage;
        Trace downloads;
        const char* error = nullptr;
    } cases[] = {{[&] { fs::remove(directory / "data/Sandbox/screen.res"); }, {"screen.res"}},
                 {truncate("code.res", 5), {"code.res"}},
                 {truncate("pack.pak", 7348224), {"packed.res", "table.res"}},
                 {truncate("pack.pak", 0), {"packed.res", "table.res"}},
                 {truncate("ResManifest.dat", 50),
                  {"screen.res", "code.res", "packed.res", "table.res", "text.cn.res"},
                  "The stream ended"},
                 {truncate("ResManifest.dat", 0),
                  {"screen.res", "code.res", "packed.res", "table.res", "text.cn.res"},
                  "Failed to load SandboxManifest"}};
    LaunchAndPatchTo(2);
    for (const auto& [damage, downloads, error] : cases) {
        Quit();
        TakeDownloads();
        damage();
        Launch();
        if (error) {
            // An unreadable sandbox manifest does not stop the launch, which goes on with the
            // package alone.
            EXPECT_THAT(events, ElementsAre("Package"));
            EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr(error)));
        }
        EXPECT_THAT(Load("screen"), testing::StartsWith("screen"));
        EXPECT_EQ(Patch(), "Completed");
        EXPECT_THAT(TakeDownloads(), testing::UnorderedElementsAreArray(downloads));
        // Leaves the sandbox whole at version 2 with the on-demand files in it, which is where the
        // next row starts.
        ExpectVersion(2);
    }
}

TEST_F(Patching, FilesOfAnotherLanguageOrOnDemandAreNotTakenForTheirSuccessors) {
    LaunchAndPatchTo(2);
    ExpectVersion(2);
    Launch("tw");
    TakeDownloads();
    EXPECT_EQ(Patch(), "Completed");
    // The Chinese text that is already there does not pass for the Taiwanese one, and nothing else
    // is fetched again.
    EXPECT_THAT(TakeDownloads(), ElementsAre("text.tw.res"));
    EXPECT_EQ(Load("text@TW"), "texttw 2");

    LaunchAndPatchTo(3);
    Launch("tw");
    for (const char* name : {"Assets/text@CN", "Assets/later", "Assets/extra"}) {
        EXPECT_EQ(Res::HasAsset(name), HasAssetResult::NotReady) << name;
    }

    // A download that was never applied counts only when it is the right one.
    for (const int number : {2, 3}) {
        directory.Write("data/TempDownload/extra.res",
                        Sample::Content(VersionOf(number)).CdnFiles().at("extra.res"));
        Launch();
        // The sandbox's manifest is at 3, so the file of version 2 in the cache does not count,
        // while that of version 3 serves without any patch.
        EXPECT_EQ(Res::GetBinaryLength("Assets/extra") > 0, number == 3);
    }
    resources->ClearAllLocalFiles();
    directory.Write("data/TempDownload/extra.res",
                    Sample::Content(VersionOf(1)).CdnFiles().at("extra.res"));
    Launch();
    EXPECT_EQ(Load("extra"), "extra 1");
    Install(VersionOf(5, "2.0"));
    Launch();
    EXPECT_EQ(Res::HasAsset("Assets/extra"), HasAssetResult::NotReady);
}

TEST_F(Patching, FollowsTagsNamesAndResourcesThatComeAndGo) {
    Version version = VersionOf(1);
    version.resourceVersion = 2;
    // Only the tag changes. The package holds no file for what it has on demand, so "later" has to
    // be downloaded although its text is still that of version 1.
    version.resources[6].updateTag = UpdateTag::Prerequisite;
    version.resources.erase(version.resources.begin() + 7);
    version.resources[1] = VersionOf(2).resources[1];
    Publish(version);
    Launch();
    EXPECT_EQ(Patch(), "Completed");
    EXPECT_THAT(TakeDownloads(), UnorderedElementsAre("later.res", "code.res"));
    Launch();
    EXPECT_EQ(resources->GetResourceInfo(ResourceId("extra", "", "res")), nullptr);

    // The package's files keep their names, and what is back to the package's needs no download.
    version.resources[1] = VersionOf(1).resources[1];
    version.resourceVersion = 3;
    // Gives the published files new names. "later" is fetched again under its new one, while the
    // code, back to the package's text, is served from there and leaves the sandbox.
    version.appendHash = true;
    Publish(version);
    EXPECT_EQ(Patch(), "Completed");
    EXPECT_THAT(TakeDownloads(), ElementsAre(testing::StartsWith("later_")));
    Launch();
    EXPECT_EQ(Load("later") + Load("code"), "later 1code 1");
    EXPECT_THAT(DataFiles(),
                ElementsAre("Sandbox/ResManifest.dat", testing::StartsWith("Sandbox/later_"),
                            "Sandbox/pack.pak"));
}

TEST_F(Patching, APackageManifestThatIsMissingBrokenOrRepeatsAResourceEndsTheLaunchThere) {
    Launch();
    const Bytes whole = directory.Read("package/ResManifest.dat").value();
    auto repeating = Sample::Content(VersionOf(1)).Manifest().GetContents();
    repeating.Resources[1].Name = "screen";
    const struct {
        std::optional<Bytes> manifest;
        const char* error;
        bool isListed;
    } cases[] = {{std::nullopt, "Failed to load AppManifest", false},
                 {Bytes(whole.begin(), whole.begin() + 20), "The stream ended", false},
                 {ManifestFile(repeating), "Duplicated screen.res in local manifest", true}};
    // A manifest that cannot be read logs its error and raises no event, so the launch stops
    // before the next step. One that can be read but repeats a resource is listed as usual and
    // fails only in InitResourceLoader.
    for (const auto& [manifest, error, isListed] : cases) {
        SCOPED_TRACE(error);
        if (manifest) {
            directory.Write("package/ResManifest.dat", *manifest);
        } else {
            fs::remove(directory / "package/ResManifest.dat");
        }
        events.clear();
        resources->InitVersionList(true);
        if (isListed) {
            FramesUntil([&] { return !events.empty(); });
            EXPECT_FAILS(resources->InitResourceLoader(), error);
        } else {
            Trace errors;
            FramesUntil([&] {
                std::ranges::move(TakeErrors(), std::back_inserter(errors));
                return !errors.empty();
            });
            // Gives an event that should not come a few frames in which to show itself.
            StepFrames(3);
            EXPECT_THAT(errors, ElementsAre(HasSubstr(error)));
            EXPECT_THAT(events, IsEmpty());
        }
    }
}

TEST_F(Patching, WhatDiffersOnlyInItsVerifyCodeOrItsTagIsServedFromThePackage) {
    auto contents = Sample::Content(VersionOf(1)).Manifest().GetContents();
    const auto entry = [&](std::string_view name) -> ResourceManifest::Resource& {
        return *std::ranges::find(contents.Resources, name, &ResourceManifest::Resource::Name);
    };
    // Writes a sandbox manifest without any of its files. Code and screen hold the package's own
    // bytes, so neither a differing verify code nor a differing tag may send the game to the
    // sandbox for them, and the package's tag is the one that counts.
    entry("code").VerifyCode ^= 1;
    entry("screen").UpdateTag = OnDemand;
    // The package holds no file of what it has on demand.
    entry("later").UpdateTag = UpdateTag::Prerequisite;
    directory.Write("data/Sandbox/ResManifest.dat", ManifestFile(contents));
    Launch();
    EXPECT_THAT(events, ElementsAre("Sandbox"));
    for (const char* name : {"Assets/code", "Assets/screen"}) {
        const auto info = resources->GetResourceInfo(name);
        EXPECT_TRUE(!info->InSandbox && info->IsReady) << name;
        EXPECT_EQ(info->UpdateTag, UpdateTag::Prerequisite) << name;
    }
    EXPECT_EQ(Load("code"), "code 1");
    const auto later = resources->GetResourceInfo("Assets/later");
    // The package has no file to fall back on here, so the sandbox's entry stands, without its
    // file.
    EXPECT_TRUE(later->InSandbox && !later->IsReady);
}

TEST_F(Patching, AnUpdateOfTheApplicationDropsTheSandboxWithOrWithoutItsManifest) {
    for (const int number : {1, 2}) {
        // Puts the old application back for the second round. With 1 only the on-demand files are
        // fetched into the sandbox, while with 2 a patch leaves its manifest there too.
        Install(VersionOf(1));
        LaunchAndPatchTo(number);
        ExpectVersion(number);
        Launch();
        EXPECT_EQ(Res::HasAsset("Assets/later"), HasAssetResult::AssetOnDisk);

        Install(VersionOf(5, "2.0"));
        Launch();
        EXPECT_EQ(resources->AppVersion(), "2.0");
        EXPECT_EQ(Load("code"), "code 5");
        EXPECT_EQ(Res::HasAsset("Assets/extra"), HasAssetResult::NotReady);
        EXPECT_THAT(DataFiles(), ElementsAre("Sandbox/pack.pak"));
    }
}

TEST_F(Patching, AnOnDemandResourceIsFetchedOnceAndItsLoadsOutwaitEverything) {
    Launch();
    // Starts before any patch has given an address. The load reports that and keeps waiting; the
    // patch below names the CDN although it has nothing to update.
    const auto early = BeginLoad("later");
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("No patch has named the CDN yet.")));
    Publish(VersionOf(1));
    Intercept([](HttpCall& call) {
        if (call.target.ends_with("later.res")) {
            call.Stall();
        }
        return call.target.ends_with("later.res");
    });
    EXPECT_EQ(Patch(), "Skipped");
    const auto second = BeginLoad("later");
    Trace downloads;
    FramesUntil([&] { return !(downloads = TakeDownloads()).empty(); });

    // Reading the tables again makes the fetch start anew. The request this brings is taken here
    // and is not part of the count below.
    InitTables(false);
    FramesUntil([&] { return !TakeDownloads().empty(); });

    // The patch replaces the record and clears the cache under the download that hangs.
    Publish(VersionOf(2));
    Intercept(nullptr);
    EXPECT_EQ(Patch(), "Completed");
    EXPECT_EQ(Finish(early) + Finish(second), "later 2later 2");
    // One request for both loads before the tables were read again, and one after the patch. Both
    // loads began under version 1 and get the text of version 2.
    EXPECT_EQ(std::ranges::count(downloads, "later.res") +
                  std::ranges::count(TakeDownloads(), "later.res"),
              2);

    // The CDN has no files now. The failed fetch is reported but not final: once the version is
    // published again, the load succeeds.
    Publish({});
    Load("extra");
    Trace errors;
    FramesUntil([&] { return !(errors = TakeErrors()).empty(); });
    EXPECT_THAT(errors, ElementsAre(HasSubstr("HTTP 404")));
    Publish(VersionOf(2));
    ExpectVersion(2);
}

// Each file's progress carries the download manager's speed at the time, in kilobytes a second.
TEST_F(Patching, EachFilesProgressCarriesTheSpeedInKilobytesASecond) {
    Publish(VersionOf(2));
    Launch();
    Intercept([this](HttpCall& call) {
        // Holds back the answer for this file, so that it is the last to arrive.
        if (call.target.ends_with("code.res")) {
            goOn.acquire();
        }
        return false;
    });
    const auto& downloads = FrameworkEntry::GetModule<Download::IDownloadManager>();
    struct Progress {
        int count = 0;
        int total = 0;
        float speed = 0;
        float managersSpeed = 0;
    };
    std::vector<Progress> progress;
    FrameworkEntry::GetModule<Event::IEventManager>().Subscribe(
        Evt_DownloadFilesProgress::s_EventId, [&](const std::any&, Event::GameEventArgs& args) {
            const auto& e = static_cast<Evt_DownloadFilesProgress&>(args);
            progress.push_back({e.CurrentDownloadCount, e.TotalDownloadCount, e.DownloadSpeed,
                                downloads.CurrentSpeed()});
        });
    events.clear();
    resources->StartPatch(cdn.Url());
    FramesUntil(
        [&] { return !progress.empty() && progress.back().count == progress.back().total - 1; });
    // No time has passed in the frames so far, and a second passes while the last file waits.
    EXPECT_EQ(progress.back().speed, 0);
    // Two frames of half a second make up the second over which the speed is measured.
    for (int frame = 0; frame < 2; ++frame) {
        Platform::FrameLoop::Step(0);
        FrameworkEntry::Update(0.5F, 0.5F);
    }
    EXPECT_GT(downloads.CurrentSpeed(), 0);
    goOn.release();
    EXPECT_EQ(AwaitPatchEnd(), "Completed");
    ASSERT_EQ(progress.back().count, progress.back().total);
    EXPECT_GT(progress.back().speed, 0);
    EXPECT_EQ(progress.back().speed, progress.back().managersSpeed / 1024);
}

TEST_F(Patching, OnDemandDownloadsKeepOutOfAPatchsWay) {
    LaunchAndPatchTo(2);
    Version version = VersionOf(3);
    version.resources[7] = VersionOf(2).resources[7];
    Publish(version);
    // Shared, because the hook has to be copyable and an atomic is not. Only the first request for
    // "extra" hangs; the one after the patch is answered.
    const auto isStalled = std::make_shared<std::atomic<bool>>();
    Intercept([this, isStalled](HttpCall& call) {
        if (call.target.ends_with("code.res")) {
            goOn.acquire();
        } else if (call.target.ends_with("extra.res") && !isStalled->exchange(true)) {
            call.Stall();
        }
        return false;
    });
    // This one hangs until the cache is cleared under it, and that one would fail its CRC.
    Load("extra");
    FramesUntil([&] { return isStalled->load(); });
    events.clear();
    resources->StartPatch(cdn.Url());
    // The first event shows that the patch has worked out its list and is now downloading, held up
    // by code.res.
    FramesUntil([&] { return !events.empty(); });
    const auto superseded = BeginLoad("later");
    auto& downloads = FrameworkEntry::GetModule<Download::IDownloadManager>();
    // The load of "later" has begun but has put no download beside the patch's own. It would fetch
    // a text that the patch is about to replace.
    EXPECT_THAT(
        downloads.GetAllDownloadInfos(),
        testing::Each(testing::Property(&TaskInfo::Description, testing::Not(HasSubstr("later")))));
    goOn.release();
    EXPECT_EQ(Finish(superseded), "later 3");
    FramesUntil([&] { return Res::GetBinaryLength("Assets/extra") > 0; });
}

TEST_F(Patching, LoadsDuringAndAfterAnApplyGetTheNewBytes) {
    LaunchAndPatchTo(2);
    // Large enough to keep assets and resources that nobody uses any more. Version 2 is thus still
    // in the pools when version 3 arrives, and would be served if the patch did not drop it.
    Pool("Asset Pool").SetCapacity(100);
    Pool("Resource Pool").SetCapacity(100);
    ExpectVersion(2);
    const AssetHandle same = Finish(Res::LoadAsset("Assets/same"));
    const AssetHandle held = Finish(Res::LoadAsset("Assets/packed"));

    Publish(VersionOf(3));
    PatchUntilApplying();
    // A second start during a patch changes nothing, not even the address.
    resources->StartPatch("ignored");
    const std::array loads = {BeginLoad("screen"), BeginLoad("code"), BeginLoad("table"),
                              BeginLoad("later")};
    // Not replaced by the patch, so it loads while the worker is held; the four loads above have
    // to wait for the new version.
    EXPECT_EQ(Load("same"), "same");
    goOn.release();
    EXPECT_EQ(Finish(loads[0]) + Finish(loads[1]) + Finish(loads[2]) + Finish(loads[3]),
              "screen 3code 3table 3later 3");
    ExpectVersion(3);
    // What did not change keeps its handle, and what was replaced while in use stays valid for
    // whoever holds it.
    EXPECT_EQ(Finish(Res::LoadAsset("Assets/same")), same);
    EXPECT_TRUE(held);
}

// A large game's table takes the patch frames to work out and to put in. Meanwhile the loads of
// what it replaces wait for it, and the others go on.
TEST_F(Patching, LoadsOutwaitATableThatTakesFramesToPutIn) {
    const auto withBulk = [](Version version) {
        for (int index = 0; index < 50'000; ++index) {
            std::string name = Format("bulk{0}", index);
            // Made before the name is moved into the resource. The text holds no version number,
            // so the 50,000 entries weigh on the table but none of them changes.
            const std::string asset = "Assets/" + name;
            version.resources.push_back({.name = std::move(name),
                                         .loadType = LoadFromBinary,
                                         .fileSystemName = "bulk",
                                         .assets = {{asset, ToBytes(asset)}}});
        }
        return version;
    };
    Install(withBulk(VersionOf(1)));
    Publish(withBulk(VersionOf(2)));
    Launch();
    ASSERT_EQ(Patch(), "Completed");

    Publish(withBulk(VersionOf(3)));
    PatchUntilApplying();
    const std::array loads = {BeginLoad("screen"), BeginLoad("code")};
    EXPECT_EQ(Load("bulk7"), "Assets/bulk7");
    goOn.release();
    EXPECT_EQ(Finish(loads[0]) + Finish(loads[1]), "screen 3code 3");
    EXPECT_EQ(AwaitPatchEnd(), "Completed");
    ExpectVersion(3);
    EXPECT_EQ(Load("bulk49999"), "Assets/bulk49999");
}

TEST_F(Patching, ABinaryThatIsReplacedWhileItIsReadIsReadAgain) {
    /// Keeps the first read of a local file from starting.
    struct SlowDisk final : Platform::IHttpClient {
        std::unique_ptr<Platform::IHttpTransfer> Send(Platform::HttpRequest request,
                                                      Platform::IHttpReceiver& receiver) override {
            // Only the first local read is held back. Once `start` is set, all later requests go
            // straight to the real client.
            if (!Platform::IsLocalAddress(request.url) || start) {
                return client->Send(std::move(request), receiver);
            }
            // Keeps a copy of the request but only a reference to the receiver, which the waiting
            // load must keep alive until the read is started.
            start = [this, request, &receiver] { return client->Send(request, receiver); };
            return nullptr;
        }

        std::unique_ptr<Platform::IHttpClient> client = Desktop::MakeHttpClient();
        std::function<std::unique_ptr<Platform::IHttpTransfer>()> start;
    };
    LaunchAndPatchTo(2);
    Platform::InstallService<Platform::IHttpClient>(std::make_unique<SlowDisk>());
    const auto load = BeginLoad("code");
    Publish(VersionOf(3));
    ASSERT_EQ(Patch(), "Completed");
    // The read starts only now, when the patch has replaced the file it was meant for. The
    // transfer is kept until the load ends. What it brings does not fit the old record, so the
    // load reads again and gets version 3.
    const auto read = static_cast<SlowDisk&>(Platform::GetService<Platform::IHttpClient>()).start();
    EXPECT_EQ(Finish(load), "code 3");
}

// The manifests are read again once the patch has ended, which a stage that waits for it hears.
TEST_F(Patching, ReadingTheManifestsAgainWaitsForTheRunningPatchInEitherPhase) {
    LaunchAndPatchTo(2);
    const auto downloading = [&] {
        // The phase of downloading is held at the CDN, the phase of applying at the container.
        // Each takes one release of `goOn`, so the loop below can treat them alike.
        Intercept([this](HttpCall& call) {
            if (call.target.ends_with("code.res")) {
                goOn.acquire();
            }
            return false;
        });
        events.clear();
        resources->StartPatch(cdn.Url());
        FramesUntil([&] { return !events.empty(); });
    };
    const auto applying = [&] {
        Intercept(nullptr);
        PatchUntilApplying();
    };
    const std::function<void()> phases[] = {downloading, applying};
    for (int number = 3; const auto& bringToPhase : phases) {
        SCOPED_TRACE(number);
        Publish(VersionOf(number));
        bringToPhase();
        // Asks for the manifests while the patch is held. No "Sandbox" event may come before the
        // patch has ended, yet unchanged assets load as usual.
        resources->InitVersionList(false);
        EXPECT_EQ(Load("same"), "same");
        EXPECT_THAT(events, testing::Not(testing::Contains("Sandbox")));
        goOn.release();

        FramesUntil([&] { return !events.empty() && events.back() == "Sandbox"; });
        ASSERT_GE(events.size(), 2);
        EXPECT_EQ(events[events.size() - 2], "Completed");
        // Reading the lists does not yet put them to use. As in a launch, the sandbox is checked
        // next, and only then is the loader set up.
        resources->CheckAndCleanupSandbox();
        resources->InitResourceLoader();
        ExpectVersion(number++);
    }
}

TEST_F(Patching, ClearingOrQuittingWhileAWorkerAppliesIsSafe) {
    LaunchAndPatchTo(2);
    Publish(VersionOf(3));
    PatchUntilApplying();
    const auto waiting = BeginLoad("later");
    GoOnDuring([&] { resources->ClearAllLocalFiles(); });
    EXPECT_THAT(DataFiles(), IsEmpty());
    // The directory was emptied under the patch, but the patch still ends with version 3 in place,
    // and the load that was waiting gets its text.
    EXPECT_EQ(AwaitPatchEnd(), "Completed");
    EXPECT_EQ(Finish(waiting), "later 3");
    ExpectVersion(3);

    // What is fetched into a cleared sandbox belongs to a manifest that is no longer there.
    resources->ClearAllLocalFiles();
    // The file is fetched and serves this run. After the next launch no manifest names it, so it
    // no longer counts.
    EXPECT_EQ(Load("later"), "later 3");
    Launch();
    EXPECT_EQ(Res::HasAsset("Assets/later"), HasAssetResult::NotReady);

    PatchUntilApplying();
    // Quitting waits for the worker and stops its patch: there is no manifest of the new version
    // afterwards, and the next launch patches again.
    GoOnDuring([&] { Quit(); });
    EXPECT_EQ(directory.Read("data/Sandbox/ResManifest.dat"), std::nullopt)
        << "It was not stopped.";
    LaunchAndPatchTo(3);
    ExpectVersion(3);
}

}  // namespace
}  // namespace QL::Resource
