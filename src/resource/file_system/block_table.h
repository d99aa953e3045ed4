#pragma once

#include <compare>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "resource/file_system/container_format.h"

namespace QL::FileSystem {

/// A container's block table in memory: which clusters are whose. It does no input or output, but
/// notes which entries it changes, in an order that is safe to write them in.
class BlockTable {
public:
    /// Takes the entries as they are stored, for a data area from `firstCluster` up to
    /// `endCluster`. Only those in use are believed, and throw FrameworkException when they overlap
    /// or lie outside. The free ones are made to describe the rest, whatever an interrupted change
    /// left.
    BlockTable(std::vector<BlockData> entries, int maxCount, std::int64_t firstCluster,
               std::int64_t endCluster);

    [[nodiscard]] int Count() const { return static_cast<int>(m_Entries.size()); }
    [[nodiscard]] const BlockData& operator[](int index) const { return m_Entries[index]; }

    /// Whether `length` bytes fit into a free run. No bytes always do.
    [[nodiscard]] bool HasRunFor(int length) const;
    [[nodiscard]] bool HasEmptyEntry() const;

    /// Both give an entry of that length which has no name yet. AllocBlock takes the smallest free
    /// run that fits, and gives nothing when the table is full. AppendBlock needs an empty entry.
    [[nodiscard]] std::optional<int> AllocBlock(int length);
    [[nodiscard]] int AppendBlock(std::int32_t clusterIndex, int length);

    /// Not noted as a change: the caller writes the entry by itself.
    void SetStringIndex(int index, std::int32_t stringIndex);

    /// Makes a free run of the entry, merged with its free neighbours.
    void FreeBlock(int index);

    /// The indexes of the entries changed since the last call.
    [[nodiscard]] std::vector<int> TakeChanges();
    void NoteChange(int index) { m_Changes.push_back(index); }

private:
    /// Ordered by length, and among equals by how long it has been free.
    struct FreeEntry {
        std::int32_t length = 0;
        std::int64_t serial = 0;
        int index = 0;

        friend auto operator<=>(const FreeEntry&, const FreeEntry&) = default;
    };

    using FreeEntries = std::set<FreeEntry>;

    [[nodiscard]] std::map<std::int32_t, std::int32_t> FindGaps(std::int64_t firstCluster,
                                                                std::int64_t endCluster) const;
    [[nodiscard]] int TakeEmptyEntry();
    void Set(int index, BlockData entry);
    void Offer(int index);
    int Withdraw(FreeEntries::const_iterator free);
    void Absorb(BlockData& run, FreeEntries::const_iterator neighbour);

    std::vector<BlockData> m_Entries;
    int m_MaxCount;
    /// Spare entries are those of length 0.
    FreeEntries m_FreeEntries;
    std::map<std::int64_t, FreeEntries::const_iterator> m_FreeRunsByCluster;
    std::int64_t m_LastSerial = 0;
    std::vector<int> m_Changes;
};

}  // namespace QL::FileSystem
