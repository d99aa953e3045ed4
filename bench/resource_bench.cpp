#include <filesystem>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/memory_stream.h"
#include "resource/file_system/common_file_system_stream.h"
#include "resource/file_system/container.h"
#include "resource/manifest/resource_manifest_serializer.h"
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
    FilledContainer() {
        std::mt19937 random(1);
        for (int i = 0; i < 2000; ++i) {
            const std::string name = Format("characters/hero_{0}.ab", i);
            const std::size_t length = 4096 + random() % (buffer.size() - 4096);
            std::ignore = container->WriteFile(name, ByteView(buffer).first(length));
            files.push_back(container->GetFileInfo(name));
        }
        std::ranges::shuffle(files, random);
    }

    static FilledContainer& Get() {
        static FilledContainer s_Filled;
        return s_Filled;
    }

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
        state.PauseTiming();
        std::filesystem::remove(directory / "a.pak");
        const auto container = CreateContainer(directory / "a.pak");
        state.ResumeTiming();
        for (int i = 0; container->FileCount() < state.range(0); ++i) {
            const std::string name = std::to_string(i % 3 == 2 ? i / 6 * 3 : i);
            if (!container->WriteFile(name, ByteView(contents).first(i * 7919 % contents.size()))) {
                state.SkipWithError("The container is full.");
                return;
            }
        }
    }
}

/// Ten assets to a resource, and each resource depends on the one before.
ResourceManifest ManifestOf(std::int64_t assetCount) {
    ResourceManifest::Contents contents{.AssetDirectories = {"Assets/Works/Resource/"},
                                        .FileSystemNames = {""}};
    for (int i = 0; i < assetCount; ++i) {
        contents.Assets.push_back({Format("Prefab/Character_{0}.prefab", i), i / 10});
        if (i % 10 == 0) {
            contents.Resources.push_back(
                {.Name = Format("characters/group_{0}", i),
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
        stored.SetPosition(0);
        benchmark::DoNotOptimize(serializer.Deserialize(stored));
    }
}

BENCHMARK(ContainerRead);
BENCHMARK(BarePread);
BENCHMARK(ContainerWrite)->Arg(1600)->Arg(16'000);
BENCHMARK(ManifestParse)->Arg(10'000)->Arg(100'000);

[[maybe_unused]] const Target Targets[] = {
    Target::Cost("ContainerRead", "BarePread", 1.3),
    Target::Cost("ContainerWrite/16000", "ContainerWrite/1600", 15),
    Target::Cost("ManifestParse/100000", "ManifestParse/10000", 15),
};

}  // namespace
}  // namespace QL::Bench
