#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

// The records of a container file, laid out as they are stored (docs/formats.md).
namespace QL::FileSystem {

inline constexpr int ClusterSize = 4096;

/// The longest file or free run whose clusters can still be counted in bytes.
inline constexpr int MaxRunLength = std::numeric_limits<int>::max() / ClusterSize * ClusterSize;

[[nodiscard]] constexpr std::int64_t GetClusterOffset(std::int64_t clusterIndex) {
    return clusterIndex * ClusterSize;
}

[[nodiscard]] constexpr std::int64_t GetUpBoundClusterCount(std::int64_t length) {
    return (length + ClusterSize - 1) / ClusterSize;
}

[[nodiscard]] constexpr std::int64_t GetUpBoundClusterOffset(std::int64_t length) {
    return GetClusterOffset(GetUpBoundClusterCount(length));
}

/// A file's clusters, a free run, or with no length a spare entry.
struct BlockData {
    static constexpr std::int32_t NoString = -1;

    [[nodiscard]] bool Using() const { return stringIndex >= 0; }
    [[nodiscard]] std::int64_t Offset() const { return GetClusterOffset(clusterIndex); }

    [[nodiscard]] std::int64_t EndCluster() const {
        return clusterIndex + GetUpBoundClusterCount(length);
    }

    [[nodiscard]] BlockData Free() const {
        return {NoString, clusterIndex, static_cast<std::int32_t>(GetUpBoundClusterOffset(length))};
    }

    std::int32_t stringIndex = NoString;
    std::int32_t clusterIndex = 0;
    std::int32_t length = 0;
};

/// A name slot: that many masked bytes, then filler.
struct StringData {
    static constexpr std::size_t MaxLength = 255;

    std::uint8_t length = 0;
    std::array<std::uint8_t, MaxLength> bytes = {};
};

struct HeaderData {
    static constexpr std::array<std::uint8_t, 3> Header = {'G', 'F', 'F'};
    static constexpr std::uint8_t FileSystemVersion = 0;

    /// A container that has never held a file is not valid.
    [[nodiscard]] bool IsValid() const {
        return header == Header && version == FileSystemVersion && maxFileCount > 0 &&
               maxFileCount <= maxBlockCount && blockCount > 0 && blockCount <= maxBlockCount;
    }

    [[nodiscard]] static std::int64_t BlockDataOffset(std::int64_t blockIndex) {
        return std::int64_t{sizeof(HeaderData)} + blockIndex * std::int64_t{sizeof(BlockData)};
    }

    [[nodiscard]] std::int64_t StringDataOffset(std::int64_t stringIndex) const {
        return BlockDataOffset(maxBlockCount) + stringIndex * std::int64_t{sizeof(StringData)};
    }

    [[nodiscard]] std::int64_t FileDataOffset() const {
        return GetUpBoundClusterOffset(StringDataOffset(maxFileCount));
    }

    std::array<std::uint8_t, 3> header = Header;
    std::uint8_t version = FileSystemVersion;
    std::array<std::uint8_t, 4> encryptBytes = {};
    std::int32_t maxFileCount = 0;
    std::int32_t maxBlockCount = 0;
    std::int32_t blockCount = 0;
};

static_assert(sizeof(HeaderData) == 20 && sizeof(BlockData) == 12 && sizeof(StringData) == 256);
static_assert(std::endian::native == std::endian::little);

}  // namespace QL::FileSystem
