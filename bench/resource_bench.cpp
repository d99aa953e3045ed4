/*
 * Measures the resource code: reading and writing a container, parsing a manifest, building and
 * comparing resource tables, and applying an update. Inputs are synthetic and built ahead of the
 * timed loops, apart from the container that each write iteration fills. The two read benchmarks
 * share one filled container, while the others make their own data. Most of the rest run at two
 * sizes, and the targets at the end pair up results, so that what counts is a ratio between two
 * benchmarks and not a time on one machine.
 */
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include "core/framework_entry.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/memory_stream.h"
#include "resource/file_system/common_file_system_stream.h"
#include "resource/file_system/container.h"
#include "resource/manifest/manifest_file.h"
#include "resource/manifest/resource_manifest_serializer.h"
#include "resource/patcher/patch_plan.h"
#include "resource/storage/sandbox.h"
#include "support/temp_directory.h"
#include "targets.h"

namespace QL::Bench {
namespace {

using FileSystem::FileSystemAccess;
using Platform::Format;
using Resource::ResourceManifest;

std::unique_ptr<FileSystem::IFileSystem> CreateContainer(const std::string& path) {
    return FileSystem::FileSystem::Create(path, FileSystemAccess::ReadWrite,
                                          std::make_unique<FileSystem::CommonFileSystemStream>(
                                              path, FileSystemAccess::ReadWrite, true),
                                          16384, 262144);
}

/// 2,000 files of 4 to 64 KiB.
struct FilledContainer {
    // The members' initializers have all run by now, so `container` and `buffer` are ready
    // although `buffer` is declared last. The fixed seed repeats the same lengths on each run.
    FilledContainer() {
        std::mt19937 random(1);
        for (int i = 0; i < 2000; ++i) {
            const std::string name = Format("characters/hero_{0}.ab", i);
            // From 4,096 to 65,535 bytes, so that any file also fits in `buffer` when it is read
            // back.
            const std::size_t length = 4096 + random() % (buffer.size() - 4096);
            std::ignore = container->WriteFile(name, ByteView(buffer).first(length));
            files.push_back(container->GetFileInfo(name));
        }
        // Reads then jump about the container instead of following the order of writing.
        std::ranges::shuffle(files, random);
    }

    // Filled on the first call, which both read benchmarks make before their timed loop, so
    // neither is charged for it and both read the same files in the same order.
    static FilledContainer& Get() {
        static FilledContainer s_Filled;
        return s_Filled;
    }

    // Declared before `container`, so it is destroyed after it: the container closes before its
    // directory goes.
    Testing::TempDirectory directory;
    std::unique_ptr<FileSystem::IFileSystem> container = CreateContainer(directory / "a.pak");
    std::vector<FileSystem::FileInfo> files;
    Bytes buffer = Bytes(65536, 1);
};

void ContainerRead(benchmark::State& state) {
    FilledContainer& filled = FilledContainer::Get();
    for ([[maybe_unused]] auto iteration : state) {
        for (const auto& file : filled.files) {
            benchmark::DoNotOptimize(filled.container->ReadFile(file.Name(), filled.buffer));
        }
    }
}

// The baseline for ContainerRead: the same bytes in the same order, but with offsets and lengths
// known beforehand, so the difference is the cost of going through the container by name.
void BarePread(benchmark::State& state) {
    FilledContainer& filled = FilledContainer::Get();
    const int descriptor = ::open(filled.container->FullPath().c_str(), O_RDONLY);
    for ([[maybe_unused]] auto iteration : state) {
        for (const auto& file : filled.files) {
            benchmark::DoNotOptimize(
                ::pread(descriptor, filled.buffer.data(), file.Length(), file.Offset()));
        }
    }
    ::close(descriptor);
}

/// Every third write replaces a file, so that there are free runs to choose from.
void ContainerWrite(benchmark::State& state) {
    const Testing::TempDirectory directory;
    const Bytes contents(9000, 1);
    for ([[maybe_unused]] auto iteration : state) {
        // Removing the old file and creating an empty container stay out of the timing. The
        // previous iteration's container is already destroyed here, as it lives inside the loop.
        state.PauseTiming();
        std::filesystem::remove(directory / "a.pak");
        const auto container = CreateContainer(directory / "a.pak");
        state.ResumeTiming();
        // Bounded by the file count, as replacements add no file: two writes in three do, so 1,600
        // files take about 2,400 writes.
        for (int i = 0; container->FileCount() < state.range(0); ++i) {
            // i = 2 and 5 replace "0", 8 and 11 replace "3", 14 and 17 replace "6". The name is a
            // multiple of three no greater than i / 2, so it has been written before.
            const std::string name = std::to_string(i % 3 == 2 ? i / 6 * 3 : i);
            // Lengths run 0, 7919, 6838, 5757 and so on. 7919 shares no factor with 9000, so each
            // length below 9000 comes up once before any repeats.
            if (!container->WriteFile(name, ByteView(contents).first(i * 7919 % contents.size()))) {
                state.SkipWithError("The container is full.");
                return;
            }
        }
    }
}

/// Ten assets to a resource. Each resource depends on the one before, and every other one changes
/// with the version.
ResourceManifest ManifestOf(std::int64_t assetCount, int version = 0) {
    ResourceManifest::Contents contents{.AssetDirectories = {"Assets/Works/Resource/"},
                                        .FileSystemNames = {""}};
    for (int i = 0; i < assetCount; ++i) {
        contents.Assets.push_back({Format("Prefab/Character_{0}.prefab", i), i / 10});
        if (i % 10 == 0) {
            // i = 20 adds resource 2, which depends on resource 1 and has the version as its hash.
            // i = 30 adds resource 3, whose hash is 0 in all versions. The first resource has no
            // dependency.
            contents.Resources.push_back(
                {.Name = Format("characters/group_{0}", i),
                 .HashCode = i % 20 == 0 ? version : 0,
                 .DependencyIndexes = std::vector(i > 0 ? 1 : 0, i / 10 - 1)});
        }
    }
    return ResourceManifest(std::move(contents));
}

void ManifestParse(benchmark::State& state) {
    const Resource::ResourceManifestSerializer serializer;
    Platform::MemoryStream stored;
    std::ignore = serializer.Serialize(stored, ManifestOf(state.range(0)));
    for ([[maybe_unused]] auto iteration : state) {
        // Serializing, and each parse after it, leaves the position past the data.
        stored.SetPosition(0);
        benchmark::DoNotOptimize(serializer.Deserialize(stored));
    }
}

void TablesBuild(benchmark::State& state) {
    const ResourceManifest local = ManifestOf(state.range(0));
    const ResourceManifest sandbox = ManifestOf(state.range(0), 1);
    for ([[maybe_unused]] auto iteration : state) {
        Resource::ValidateManifest(local, "local");
        Resource::ValidateManifest(sandbox, "sandbox");
        benchmark::DoNotOptimize(Resource::ResourceTable::Route(local, sandbox, {}));
    }
}

void PatchCompare(benchmark::State& state) {
    const ResourceManifest local = ManifestOf(state.range(0));
    // Versions 0, 1 and 2 stand for the local, sandbox and update manifests, so half of the
    // resources differ between any two of them.
    const auto current = Resource::ResourceTable::Route(local, ManifestOf(state.range(0), 1), {});
    const ResourceManifest update = ManifestOf(state.range(0), 2);
    for ([[maybe_unused]] auto iteration : state) {
        const auto target = Resource::ResourceTable::Route(local, update, {});
        benchmark::DoNotOptimize(FindDiscards(current.manifest, update));
        // Compares both ways, the target's resources against the current table and then the
        // reverse. The count is there to keep the calls from being optimized away.
        int changes = 0;
        for (const auto& info : target.resourceInfos) {
            changes += IsToDownload(current, *info) ? 1 : 0;
        }
        for (const auto& info : current.resourceInfos) {
            changes += IsSuperseded(*info, target) ? 1 : 0;
        }
        benchmark::DoNotOptimize(changes);
    }
}

/// Applies a loose file and a container's of that many MiB, and reports what that allocates.
void ApplyLargeFiles(benchmark::State& state) {
    const Testing::TempDirectory directory;
    auto& fileSystems = FrameworkEntry::GetModule<FileSystem::IFileSystemManager>();
    FileSystem::DefaultFileSystemHelper helper;
    fileSystems.SetFileSystemHelper(&helper);
    Resource::ResourceStorage storage({}, directory.Path(), fileSystems);
    Resource::Sandbox::Update update;
    for (const std::string name : {"loose", "packed"}) {
        // The shift turns MiB into bytes. The downloads are written once, before the loop, which
        // goes with the single iteration set at registration.
        directory.Write("TempDownload/" + name + ".res", Bytes(state.range(0) << 20));
        update.installs.push_back({.ResourceId = {name, "", "res"},
                                   .FileSystemName = name == "packed" ? "pack" : "",
                                   .InSandbox = true});
    }
    for ([[maybe_unused]] auto iteration : state) {
        const std::int64_t before = AllocatedBytes();
        Resource::Sandbox(storage).Apply(update, [](int) {}, {});
        state.counters[MemoryCounter] = static_cast<double>(AllocatedBytes() - before);
    }
    // Closes the file systems while `helper` and the directory still exist.
    storage.CloseSandboxFileSystems();
}

BENCHMARK(ContainerRead);
BENCHMARK(BarePread);
BENCHMARK(ContainerWrite)->Arg(1600)->Arg(16'000);
BENCHMARK(ManifestParse)->Arg(10'000)->Arg(100'000);
BENCHMARK(TablesBuild)->Arg(10'000)->Arg(100'000);
BENCHMARK(PatchCompare)->Arg(10'000)->Arg(100'000);
BENCHMARK(ApplyLargeFiles)->Arg(1)->Arg(32)->Iterations(1);

// The names must match the registered ones, with the argument and, where it is fixed, the
// iteration count. For ten times the input, linear work costs about 10 times as much and quadratic
// work about 100, so 15 tells them apart. For memory, 1.1 across 1 and 32 MiB leaves no room for
// holding a whole file.
[[maybe_unused]] const Target Targets[] = {
    Target::Cost("ContainerRead", "BarePread", 1.3),
    Target::Cost("ContainerWrite/16000", "ContainerWrite/1600", 15),
    Target::Cost("ManifestParse/100000", "ManifestParse/10000", 15),
    Target::Cost("TablesBuild/100000", "TablesBuild/10000", 15),
    Target::Cost("PatchCompare/100000", "PatchCompare/10000", 15),
    Target::Memory("ApplyLargeFiles/32/iterations:1", "ApplyLargeFiles/1/iterations:1", 1.1),
};

}  // namespace
}  // namespace QL::Bench
