/*
 * Keeps a container's names and block entries in memory and in the stream, and orders its writes
 * so that a change that breaks off leaves tables that can be read again. ReadTables builds the map
 * from name to block index, the list of free name slots and the block table, and sorts out what an
 * interrupted change left. Write puts data into clusters that no file uses and records their entry
 * as free; only Commit, by giving the entry its name index, makes it a file. The old block or name
 * slot is given up after that.
 */
#include "resource/file_system/container_directory.h"

#include <algorithm>
#include <cstddef>

#include "base/framework_exception.h"
#include "base/utility/encryption.h"
#include "base/utility/random.h"
#include "base/utility/text.h"

namespace QL::FileSystem {
namespace {

/// A write that is killed or runs out of space can break off between two pages, not inside one.
bool CouldTear(std::int64_t offset, std::int64_t length) {
    // 6 bytes at offset 4090 end at 4095, in the same page, and cannot tear; 10 bytes there end at
    // 4099, in the next page, and could.
    constexpr std::int64_t PageSize = 4096;
    return offset / PageSize != (offset + length - 1) / PageSize;
}

template <class Record>
ByteSpan BytesOf(Record* records, std::size_t count = 1) {
    return {reinterpret_cast<std::uint8_t*>(records), count * sizeof(Record)};
}

void WriteAt(FileSystemStream& stream, std::int64_t offset, ByteView bytes) {
    stream.SetPosition(offset);
    stream.Write(bytes);
}

}  // namespace

// ReadTables runs while the members are being initialised. It uses the stream and header and fills
// the name map and slot counters, so these have to be declared before m_Blocks.
ContainerDirectory::ContainerDirectory(FileSystemStream& stream, const HeaderData& header)
    : m_Stream(stream), m_Header(header), m_Blocks(ReadTables()) {}

std::optional<HeaderData> ContainerDirectory::ReadHeader(FileSystemStream& stream) {
    HeaderData header;
    stream.SetPosition(0);
    return stream.Fill(BytesOf(&header)) == sizeof header ? std::optional(header) : std::nullopt;
}

void ContainerDirectory::Format(FileSystemStream& stream, int maxFileCount, int maxBlockCount) {
    HeaderData header{.maxFileCount = maxFileCount, .maxBlockCount = maxBlockCount};
    Utility::Random::GetRandomBytes(header.encryptBytes);
    WriteAt(stream, 0, BytesOf(&header));
    stream.SetLength(header.FileDataOffset());
}

BlockTable ContainerDirectory::ReadTables() {
    const std::int64_t length = m_Stream.Length();
    if (m_Header.FileDataOffset() > length || m_Header.blockCount < 0 ||
        m_Header.blockCount > m_Header.maxBlockCount) {
        throw FrameworkException("The container is shorter than its tables.");
    }
    std::vector<BlockData> entries(m_Header.blockCount);
    m_Stream.SetPosition(HeaderData::BlockDataOffset(0));
    m_Stream.ReadExactly(BytesOf(entries.data(), entries.size()));

    std::vector<int> leftovers;
    std::map<std::int32_t, int> blocksByString;
    for (int index = 0; index < m_Header.blockCount; ++index) {
        const BlockData& entry = entries[index];
        if (!entry.Using()) {
            continue;
        }
        if (entry.stringIndex >= m_Header.maxFileCount || entry.clusterIndex < 0 ||
            entry.length < 0 || entry.length > MaxRunLength ||
            (entry.length > 0 && entry.Offset() + entry.length > length)) {
            throw FrameworkException(
                Utility::Text::Format("Block {0} of the container is invalid.", index));
        }
        // Two entries for one name are both whole, being the two sides of a replacement, unless one
        // was counted before it was written. That one is all zeros, and so the shorter.
        if (const auto [owner, isFirst] = blocksByString.emplace(entry.stringIndex, index);
            !isFirst) {
            // With entry 3 of length 0 and entry 7 of length 500 under one name index, 7 takes
            // over the name and 3 becomes a leftover. At equal lengths the first stays.
            const bool isLonger = entry.length > entries[owner->second].length;
            leftovers.push_back(isLonger ? std::exchange(owner->second, index) : index);
        }
    }

    // The map runs in order of name index, so skipped slots are found on the way: with 0, 2 and 3
    // in use, slot 1 becomes free and m_StringCount ends at 4. An entry whose name is empty is a
    // leftover, and its slot is not counted as used.
    for (const auto& [stringIndex, index] : blocksByString) {
        const std::string name = ReadName(stringIndex);
        if (name.empty()) {
            leftovers.push_back(index);
            continue;
        }
        if (!m_FileDatas.emplace(name, index).second) {
            throw FrameworkException(
                Utility::Text::Format("The container holds '{0}' twice.", name));
        }
        while (m_StringCount < stringIndex) {
            m_FreeStringIndexes.push_back(m_StringCount++);
        }
        ++m_StringCount;
    }

    // Emptied before the table is built, so that their clusters show up as gaps and not as files.
    for (const int index : leftovers) {
        entries[index] = {};
    }
    BlockTable blocks(std::move(entries), m_Header.maxBlockCount,
                      m_Header.FileDataOffset() / ClusterSize, length / ClusterSize);
    // The table received these already empty and cannot know that the stream still holds the old
    // ones. Noted here, they are written out before the next change touches anything else.
    for (const int index : leftovers) {
        blocks.NoteChange(index);
    }
    return blocks;
}

std::string ContainerDirectory::ReadName(std::int32_t stringIndex) {
    StringData slot;
    m_Stream.SetPosition(m_Header.StringDataOffset(stringIndex));
    m_Stream.ReadExactly(BytesOf(&slot));
    const ByteSpan name = ByteSpan(slot.bytes).first(slot.length);
    Utility::Encryption::XorAt(name, 0, m_Header.encryptBytes);
    return std::string(AsText(name));
}

// The pointer leads into the block table and is good only until the next change, which may move or
// alter the entries.
const BlockData* ContainerDirectory::Find(std::string_view name) const {
    const auto found = m_FileDatas.find(name);
    return found != m_FileDatas.end() ? &m_Blocks[found->second] : nullptr;
}

std::vector<FileInfo> ContainerDirectory::GetAllFileInfos() const {
    std::vector<FileInfo> infos;
    infos.reserve(m_FileDatas.size());
    for (const auto& [name, index] : m_FileDatas) {
        infos.emplace_back(name, m_Blocks[index].Offset(), m_Blocks[index].length);
    }
    return infos;
}

bool ContainerDirectory::Write(std::string_view name, int length,
                               const std::function<void()>& writeData) {
    const auto old = m_FileDatas.find(name);
    if (old == m_FileDatas.end() && FileCount() >= MaxFileCount()) {
        return false;
    }
    // A leftover entry has to be gone from the disk before its clusters are written over.
    WriteChangedBlocks();
    const std::optional<int> index = AllocBlock(length);
    if (!index) {
        return false;
    }
    if (length > 0) {
        m_Stream.SetPosition(m_Blocks[*index].Offset());
        writeData();
    }
    // The entry has no name index yet, so breaking off up to here leaves the files as they were.
    WriteChangedBlocks();

    if (old == m_FileDatas.end()) {
        Commit(*index, AllocString(name));
        m_FileDatas.emplace(name, *index);
    } else {
        // From here until the old block is freed, two entries share the name index, and ReadTables
        // would keep one of them. Freeing the old one first would leave a time with no file of
        // that name.
        Commit(*index, m_Blocks[old->second].stringIndex);
        m_Blocks.FreeBlock(std::exchange(old->second, *index));
        WriteChangedBlocks();
    }
    return true;
}

bool ContainerDirectory::Rename(std::string_view oldName, std::string_view newName) {
    const auto file = m_FileDatas.find(oldName);
    const int index = file->second;
    const std::int32_t stringIndex = m_Blocks[index].stringIndex;
    // The extra byte is the length in front of the name. Where the write could tear, overwriting
    // the slot might leave a mixture of both names, so the new one goes to another slot and Commit
    // switches over.
    const bool needsAnotherSlot =
        CouldTear(m_Header.StringDataOffset(stringIndex), 1 + std::ssize(newName));
    if (needsAnotherSlot && FileCount() >= MaxFileCount()) {
        return false;
    }
    WriteChangedBlocks();
    if (needsAnotherSlot) {
        Commit(index, AllocString(newName));
        FreeString(stringIndex);
    } else {
        WriteName(stringIndex, newName);
    }
    m_FileDatas.erase(file);
    m_FileDatas.emplace(newName, index);
    return true;
}

void ContainerDirectory::Delete(std::string_view name) {
    WriteChangedBlocks();
    // The name must be present. Its slot index is read before FreeBlock replaces the entry.
    const int index = m_FileDatas.extract(m_FileDatas.find(name)).mapped();
    const std::int32_t stringIndex = m_Blocks[index].stringIndex;
    m_Blocks.FreeBlock(index);
    WriteChangedBlocks();
    FreeString(stringIndex);
}

std::optional<int> ContainerDirectory::AllocBlock(int length) {
    if (m_Blocks.HasRunFor(length)) {
        return m_Blocks.AllocBlock(length);
    }
    // Rounded up, so a stream of 10.5 clusters grows from cluster 11, and 2 more make it 13 long.
    // The table is not touched until SetLength succeeds, so a failure can simply answer with
    // nothing.
    const std::int64_t cluster = GetUpBoundClusterCount(m_Stream.Length());
    const std::int64_t endCluster = cluster + GetUpBoundClusterCount(length);
    if (!m_Blocks.HasEmptyEntry() || endCluster > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    try {
        m_Stream.SetLength(GetClusterOffset(endCluster));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return m_Blocks.AppendBlock(static_cast<std::int32_t>(cluster), length);
}

std::int32_t ContainerDirectory::AllocString(std::string_view name) {
    if (m_FreeStringIndexes.empty()) {
        // A slot taken for the first time is written in full, with random filler; a reused one
        // gets only its length and name.
        WriteName(m_StringCount, name, true);
        return m_StringCount++;
    }
    const std::int32_t stringIndex = m_FreeStringIndexes.front();
    m_FreeStringIndexes.pop_front();
    WriteName(stringIndex, name);
    return stringIndex;
}

void ContainerDirectory::FreeString(std::int32_t stringIndex) {
    // Writes just the zero length, a single byte that cannot tear.
    WriteName(stringIndex, {});
    m_FreeStringIndexes.push_back(stringIndex);
}

void ContainerDirectory::WriteName(std::int32_t stringIndex, std::string_view name,
                                   bool withFiller) {
    // The length has to fit into one byte, so the name must have passed CheckNameLength.
    StringData slot{.length = static_cast<std::uint8_t>(name.size())};
    if (withFiller) {
        Utility::Random::GetRandomBytes(slot.bytes);
    }
    std::ranges::copy(AsBytes(name), slot.bytes.begin());
    Utility::Encryption::XorAt(ByteSpan(slot.bytes).first(name.size()), 0, m_Header.encryptBytes);
    WriteAt(m_Stream, m_Header.StringDataOffset(stringIndex),
            BytesOf(&slot).first(withFiller ? sizeof slot : 1 + name.size()));
}

// None of these entries is in use, and each says so in its first field, so they may tear.
void ContainerDirectory::WriteChangedBlocks() {
    for (const int index : m_Blocks.TakeChanges()) {
        WriteBlockData(index, m_Blocks[index].Free());
    }
    // The entry goes to disk before the count that includes it: a zeroed entry would read as a
    // file.
    if (m_Header.blockCount != m_Blocks.Count()) {
        m_Header.blockCount = m_Blocks.Count();
        WriteAt(m_Stream, offsetof(HeaderData, blockCount), BytesOf(&m_Header.blockCount));
    }
}

void ContainerDirectory::Commit(int blockIndex, std::int32_t stringIndex) {
    // The name index comes first in the entry, and must not get there before the exact length.
    if (CouldTear(HeaderData::BlockDataOffset(blockIndex), sizeof(BlockData))) {
        // Writes the exact length while the name index is still the former one, so that the second
        // write changes only the index.
        WriteBlockData(blockIndex, m_Blocks[blockIndex]);
    }
    m_Blocks.SetStringIndex(blockIndex, stringIndex);
    WriteBlockData(blockIndex, m_Blocks[blockIndex]);
}

void ContainerDirectory::WriteBlockData(int blockIndex, BlockData entry) {
    WriteAt(m_Stream, HeaderData::BlockDataOffset(blockIndex), BytesOf(&entry));
}

}  // namespace QL::FileSystem
