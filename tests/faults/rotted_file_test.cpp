// Files of the sandbox that keep their length and lose their bytes, as flash storage lets them:
// the launch that finds one has it fetched again, and needs at most one relaunch for it.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "faults/fault_support.h"
#include "platform/runtime/composite_format.h"
#include "resource/file_system/common_file_system_stream.h"
#include "resource/file_system/container.h"
#include "sample/services.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

namespace fs = std::filesystem;
using Platform::Format;

/// Bytes of a file, from `offset` on.
struct Span {
    fs::path file;
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

/// The loose file of the sandbox whose path from it begins with `prefix`, whole.
Span LooseFile(const fs::path& sandbox, std::string_view prefix) {
    for (const auto& entry : fs::recursive_directory_iterator(sandbox)) {
        if (entry.is_regular_file() &&
            entry.path().lexically_relative(sandbox).string().starts_with(prefix)) {
            return {entry.path(), 0, static_cast<std::int64_t>(entry.file_size())};
        }
    }
    throw std::logic_error(Format("The sandbox has no file {0}*.", prefix));
}

/// Where the entry of the container "<name>.pak" whose name begins with `prefix` lies in it.
Span ContainerEntry(const fs::path& sandbox, std::string_view name, std::string_view prefix) {
    const std::string path = (sandbox / Format("{0}.pak", name)).string();
    auto stream = std::make_unique<FileSystem::CommonFileSystemStream>(
        path, FileSystem::FileSystemAccess::Read, false);
    const auto container =
        FileSystem::FileSystem::Load(path, FileSystem::FileSystemAccess::Read, std::move(stream));
    for (const FileSystem::FileInfo& info : container->GetAllFileInfos()) {
        if (info.Name().starts_with(prefix)) {
            return {path, info.Offset(), info.Length()};
        }
    }
    throw std::logic_error(Format("{0} has no entry {1}*.", path, prefix));
}

enum class Fill { Zeros, Random };

/// Overwrites the span in place, so that the file keeps its length.
void Rot(const Span& span, Fill fill) {
    std::mt19937 random(static_cast<std::mt19937::result_type>(span.length));
    std::string bytes(static_cast<std::size_t>(span.length), '\0');
    if (fill == Fill::Random) {
        for (char& byte : bytes) {
            byte = static_cast<char>(random());
        }
    }
    std::fstream file(span.file, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(span.offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.flush()) << span.file;
}

struct Target {
    std::string name;
    std::function<Span(const fs::path& sandbox)> find;
};

void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

std::vector<Target> Targets() {
    return {
        {"CodeInItsContainer",
         [](const fs::path& sandbox) {
             return ContainerEntry(sandbox, "code", "code/samplegame");
         }},
        {"LooseAsset", [](const fs::path& sandbox) { return LooseFile(sandbox, "art/scene_"); }},
        {"AssetInAContainer",
         [](const fs::path& sandbox) { return ContainerEntry(sandbox, "game", "scenes/main"); }},
        {"OnDemandFile",
         [](const fs::path& sandbox) { return LooseFile(sandbox, "text/credits_"); }},
    };
}

/// How many launches one run of the player made: each hands over at most once, and each that
/// starts over says so first.
int LaunchesIn(const PlayerProcess::Finished& run) {
    int launches = 1;
    for (std::size_t at = run.err.find("fetched again by the patch of a new start");
         at != std::string::npos;
         at = run.err.find("fetched again by the patch of a new start", at + 1)) {
        ++launches;
    }
    return launches;
}

/// A device that has patched to the sample's update, and a healthy CDN.
class RottedFile : public ::testing::TestWithParam<std::tuple<Target, Fill>> {
protected:
    void SetUp() override {
        const auto first = LaunchPlayer(data, services.AccountUrl(), {}, 60, {}, "done");
        ASSERT_TRUE(HandedOverWell(first)) << first.out << first.err;
        ASSERT_EQ(SandboxDifferences(data, FirstCdn + "/Android"), "");
    }

    TempDirectory directory;
    const std::string data = directory / "data";
    const fs::path sandbox = fs::path(data) / "Sandbox";
    Sample::SampleServices services{{.cdnRoot = FirstCdn}};
};

TEST_P(RottedFile, IsFetchedAgainAndTheLaunchIsDoneWithinOneRelaunch) {
    const auto& [target, fill] = GetParam();
    Rot(target.find(sandbox), fill);
    const auto healed = LaunchPlayer(data, services.AccountUrl(), {}, 60, {}, "done");
    EXPECT_TRUE(HandedOverWell(healed)) << healed.out << healed.err;
    EXPECT_NE(healed.err.find("was damaged on this device"), std::string::npos) << healed.err;
    EXPECT_LE(LaunchesIn(healed), 2) << healed.err;
    EXPECT_EQ(SandboxDifferences(data, FirstCdn + "/Android"), "");
}

std::string RotName(const ::testing::TestParamInfo<RottedFile::ParamType>& info) {
    return std::get<0>(info.param).name +
           (std::get<1>(info.param) == Fill::Zeros ? "Zeroed" : "Randomised");
}

INSTANTIATE_TEST_SUITE_P(Faults, RottedFile,
                         ::testing::Combine(::testing::ValuesIn(Targets()),
                                            ::testing::Values(Fill::Zeros, Fill::Random)),
                         RotName);

/// The file rots again whenever it comes back: each open of it waits a while under the tracer,
/// which gives the test the time to zero it first.
TEST(RottingFile, EndsTheLaunchWithAReasonAfterOneRelaunch) {
    const TempDirectory directory;
    const std::string data = directory / "data";
    const fs::path sandbox = fs::path(data) / "Sandbox";
    const Sample::SampleServices services{{.cdnRoot = FirstCdn}};
    {
        const auto first = LaunchPlayer(data, services.AccountUrl(), {}, 60, {}, "done");
        ASSERT_TRUE(HandedOverWell(first)) << first.out << first.err;
    }
    const fs::path file = LooseFile(sandbox, "art/scene_").file;
    std::atomic<bool> isOver = false;
    std::jthread rotting([&] {
        while (!isOver) {
            std::error_code missing;
            if (const auto size = fs::file_size(file, missing); !missing) {
                std::ifstream in(file, std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(in)), {});
                if (bytes.size() == size && bytes.find_first_not_of('\0') != std::string::npos) {
                    Rot({file, 0, static_cast<std::int64_t>(size)}, Fill::Zeros);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const auto rotten = LaunchPlayer(
        data, services.AccountUrl(),
        FaultInjector(file.string(), "openat", "inject=openat:delay_enter=300000"), 20, {}, "done");
    isOver = true;
    EXPECT_EQ(FailureFaults(rotten), "") << rotten.out << rotten.err;
    EXPECT_NE(rotten.err.find("was damaged on this device again"), std::string::npos) << rotten.err;
    EXPECT_EQ(LaunchesIn(rotten), 2) << rotten.err;
}

}  // namespace
}  // namespace QL::Testing
