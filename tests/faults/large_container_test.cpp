// A device whose container holds its files beyond 2 GiB, which a 32-bit build reaches only with
// 64-bit offsets, killed while the patch writes into it.

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "faults/fault_support.h"
#include "platform/runtime/file_stream.h"
#include "sample/services.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t TwoGiB = std::int64_t{1} << 31;

/// Moves each block of the container `file` 2 GiB up, as formats.md lays out its block table:
/// the tables stay at its start, and the clusters between take no room on the disk.
void MoveBlocksBeyondTwoGiB(const fs::path& file) {
    constexpr std::int64_t ClusterSize = 4096;
    constexpr auto Shift = static_cast<std::int32_t>(TwoGiB / ClusterSize);
    Bytes tables = Platform::ReadFile(file.string()).value();
    const auto length = static_cast<std::int64_t>(tables.size());
    const auto number = [&tables](std::size_t at) {
        std::int32_t value = 0;
        std::memcpy(&value, tables.data() + at, sizeof value);
        return value;
    };
    struct Piece {
        std::int64_t at;
        Bytes bytes;
    };
    std::vector<Piece> pieces;
    std::int64_t firstCluster = length;
    for (std::int32_t entry = 0; entry < number(12); ++entry) {
        const auto at = 20 + static_cast<std::size_t>(entry) * 12;
        const std::int32_t cluster = number(at + 4);
        const std::int32_t size = number(at + 8);
        if (size <= 0) {
            continue;
        }
        const std::int64_t offset = cluster * ClusterSize;
        firstCluster = std::min(firstCluster, offset);
        if (number(at) >= 0) {
            const auto from = tables.begin() + static_cast<std::ptrdiff_t>(offset);
            pieces.push_back({offset + TwoGiB, Bytes(from, from + size)});
        }
        const std::int32_t moved = cluster + Shift;
        std::memcpy(tables.data() + at + 4, &moved, sizeof moved);
    }
    tables.resize(static_cast<std::size_t>(firstCluster));
    {
        Platform::FileStream stream(file.string(), Platform::FileMode::Create);
        stream.Write(tables);
        for (const Piece& piece : pieces) {
            stream.SetPosition(piece.at);
            stream.Write(piece.bytes);
        }
    }
    fs::resize_file(file, static_cast<std::uintmax_t>(length + TwoGiB));
}

TEST(LargeContainer, KilledInMidPatchTheNextLaunchesHandOverWithThePublishedBytes) {
    const TempDirectory directory;
    const std::string data = directory / "data";
    const fs::path container = fs::path(data) / "Sandbox" / "game.pak";
    {
        Sample::SampleServices services{{.cdnRoot = FirstCdn}};
        const auto first = LaunchPlayer(data, services.AccountUrl());
        ASSERT_TRUE(HandedOverWell(first)) << first.out << first.err;
    }
    MoveBlocksBeyondTwoGiB(container);
    ASSERT_EQ(SandboxDifferences(data, FirstCdn + "/Android"), "");

    // The next update changes a file of the container, which the patch writes past its end.
    Sample::SampleServices services{{.cdnRoot = SecondCdn}};
    const auto killed = LaunchPlayer(
        data, services.AccountUrl(),
        FaultInjector(container.string(), "pwrite64", "inject=pwrite64:signal=SIGKILL:when=2"));
    ASSERT_EQ(killed.status, 128 + SIGKILL) << killed.out << killed.err;
    EXPECT_EQ(HealthyLaunchFaults(data, services.AccountUrl(), SecondCdn + "/Android"), "");
    EXPECT_GT(fs::file_size(container), static_cast<std::uintmax_t>(TwoGiB));
}

}  // namespace
}  // namespace QL::Testing
