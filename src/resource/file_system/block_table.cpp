/*
 * Divides a container's clusters between files and free runs, in memory only. The constructor
 * rebuilds the free runs from the gaps between the files; after that a request takes the best
 * fitting run and splits it, and a freed block is merged with its neighbours. Offer and Withdraw
 * keep two indexes of the free entries in step, one by length and one by first cluster, so an
 * entry has to be withdrawn before it is changed and offered afterwards. Changed indexes pile up
 * until TakeChanges hands them over.
 */
#include "resource/file_system/block_table.h"

#include <algorithm>
#include <utility>

#include "base/framework_exception.h"

namespace QL::FileSystem {

BlockTable::BlockTable(std::vector<BlockData> entries, int maxCount, std::int64_t firstCluster,
                       std::int64_t endCluster)
    : m_Entries(std::move(entries)), m_MaxCount(maxCount) {
    auto gaps = FindGaps(firstCluster, endCluster);
    for (int index = 0; index < Count(); ++index) {
        const BlockData& entry = m_Entries[index];
        if (entry.Using()) {
            continue;
        }
        // A free entry stays as it is only when it matches a gap exactly. Its gap is then struck
        // off, so a second entry with the same claim finds none and is emptied.
        if (const auto gap = gaps.find(entry.clusterIndex);
            gap != gaps.end() && gap->second == entry.length) {
            gaps.erase(gap);
        } else if (entry.length != 0 || entry.clusterIndex < 0) {
            Set(index, {});
        }
        Offer(index);
    }
    // Once the table is full, the gaps that remain get no entry and cannot be allocated.
    for (auto gap = gaps.begin(); gap != gaps.end() && HasEmptyEntry(); ++gap) {
        Offer(AppendBlock(gap->first, gap->second));
    }
}

/// The length of each run that no file uses, by its first cluster.
std::map<std::int32_t, std::int32_t> BlockTable::FindGaps(std::int64_t firstCluster,
                                                          std::int64_t endCluster) const {
    std::vector<BlockData> files;
    std::ranges::copy_if(m_Entries, std::back_inserter(files),
                         [](const BlockData& entry) { return entry.Using() && entry.length > 0; });
    std::ranges::sort(files, {}, &BlockData::clusterIndex);

    std::map<std::int32_t, std::int32_t> gaps;
    std::int64_t cluster = firstCluster;
    const auto addGapUpTo = [&](std::int64_t end) {
        // The limit keeps cluster numbers within 32 bits, and a gap longer than MaxRunLength
        // becomes several runs, one after another.
        while (cluster < std::min<std::int64_t>(end, std::numeric_limits<std::int32_t>::max())) {
            const auto length =
                std::min<std::int64_t>(GetClusterOffset(end - cluster), MaxRunLength);
            gaps.emplace(cluster, length);
            cluster += GetUpBoundClusterCount(length);
        }
    };
    for (const BlockData& file : files) {
        if (file.clusterIndex < cluster) {
            throw FrameworkException("A file of the container overlaps another, or its tables.");
        }
        addGapUpTo(file.clusterIndex);
        cluster = file.EndCluster();
    }
    addGapUpTo(endCluster);
    return gaps;
}

bool BlockTable::HasRunFor(int length) const {
    return length == 0 || (!m_FreeEntries.empty() && m_FreeEntries.rbegin()->length >= length);
}

bool BlockTable::HasEmptyEntry() const {
    return Count() < m_MaxCount || (!m_FreeEntries.empty() && m_FreeEntries.begin()->length == 0);
}

std::optional<int> BlockTable::AllocBlock(int length) {
    if (length == 0) {
        return HasEmptyEntry() ? std::optional(TakeEmptyEntry()) : std::nullopt;
    }
    const auto need = static_cast<std::int32_t>(GetUpBoundClusterOffset(length));
    // Serials start at 1, so a key with serial 0 finds the longest-free run of the smallest
    // sufficient length. HasRunFor has to be true beforehand, as the result is not compared with
    // the end.
    const auto best = m_FreeEntries.lower_bound({.length = need});
    const std::int32_t rest = best->length - need;
    if (rest > 0 && Count() >= m_MaxCount) {
        return std::nullopt;
    }
    const int index = Withdraw(best);
    const std::int32_t cluster = m_Entries[index].clusterIndex;
    // Shrunk before the rest is appended, so the changes are noted in that order. With a run of 5
    // clusters at 20 and a need of 2, this entry keeps 20 and 21, and the rest is 3 clusters at
    // 22.
    Set(index, {.clusterIndex = cluster, .length = length});
    if (rest > 0) {
        Offer(AppendBlock(cluster + need / ClusterSize, rest));
    }
    return index;
}

int BlockTable::AppendBlock(std::int32_t clusterIndex, int length) {
    const int index = TakeEmptyEntry();
    Set(index, {.clusterIndex = clusterIndex, .length = length});
    return index;
}

void BlockTable::SetStringIndex(int index, std::int32_t stringIndex) {
    m_Entries[index].stringIndex = stringIndex;
}

void BlockTable::FreeBlock(int index) {
    BlockData run = m_Entries[index].Free();
    if (run.length > 0) {
        // Looked up before the left neighbour is absorbed, which changes neither the run's end nor
        // this iterator. Within MaxRunLength, freeing clusters 5 and 6 between free runs 3 to 4
        // and 7 to 9 gives one run 3 to 9.
        const auto next = m_FreeRunsByCluster.find(run.EndCluster());
        const auto after = m_FreeRunsByCluster.lower_bound(run.clusterIndex);
        if (after != m_FreeRunsByCluster.begin() &&
            m_Entries[std::prev(after)->second->index].EndCluster() == run.clusterIndex) {
            Absorb(run, std::prev(after)->second);
        }
        if (next != m_FreeRunsByCluster.end()) {
            Absorb(run, next->second);
        }
    }
    // After its neighbours, so that no two entries on the disk ever claim one cluster.
    Set(index, run);
    Offer(index);
}

std::vector<int> BlockTable::TakeChanges() {
    return std::exchange(m_Changes, {});
}

int BlockTable::TakeEmptyEntry() {
    if (!m_FreeEntries.empty() && m_FreeEntries.begin()->length == 0) {
        return Withdraw(m_FreeEntries.begin());
    }
    m_Entries.emplace_back();
    NoteChange(Count() - 1);
    return Count() - 1;
}

void BlockTable::Set(int index, BlockData entry) {
    m_Entries[index] = entry;
    if (m_Changes.empty() || m_Changes.back() != index) {
        NoteChange(index);
    }
}

void BlockTable::Offer(int index) {
    const BlockData& entry = m_Entries[index];
    const auto free = m_FreeEntries.insert({entry.length, ++m_LastSerial, index}).first;
    if (entry.length > 0) {
        m_FreeRunsByCluster.emplace(entry.clusterIndex, free);
    }
}

int BlockTable::Withdraw(FreeEntries::const_iterator free) {
    const int index = free->index;
    if (free->length > 0) {
        m_FreeRunsByCluster.erase(m_Entries[index].clusterIndex);
    }
    m_FreeEntries.erase(free);
    return index;
}

void BlockTable::Absorb(BlockData& run, FreeEntries::const_iterator neighbour) {
    // Two runs that are too long together stay apart. Subtracting instead of adding keeps the
    // comparison from overflowing.
    if (neighbour->length > MaxRunLength - run.length) {
        return;
    }
    const int index = Withdraw(neighbour);
    run.clusterIndex = std::min(run.clusterIndex, m_Entries[index].clusterIndex);
    run.length += m_Entries[index].length;
    Set(index, {});
    Offer(index);
}

}  // namespace QL::FileSystem
