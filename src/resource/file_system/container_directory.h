#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/runtime/string_map.h"
#include "resource/file_system/block_table.h"
#include "resource/file_system/file_system.h"
#include "resource/file_system/file_system_stream.h"

namespace QL::FileSystem {

/// A container's tables, in memory and on the disk. Names are checked by the caller.
///
/// A file comes and goes with the write of one field, its entry's name index; all else is written
/// while no entry in use leads to it. After an exception the tables in memory may differ from those
/// on the disk, and have to be read again.
class ContainerDirectory {
public:
    /// Reads the tables. What an interrupted change left is put right in memory, and on the disk
    /// before the next change. Throws FrameworkException for tables that make no sense.
    ContainerDirectory(FileSystemStream& stream, const HeaderData& header);

    /// Nothing when the stream is too short for one.
    [[nodiscard]] static std::optional<HeaderData> ReadHeader(FileSystemStream& stream);

    /// Lays out an empty container.
    static void Format(FileSystemStream& stream, int maxFileCount, int maxBlockCount);

    [[nodiscard]] int FileCount() const { return static_cast<int>(m_FileDatas.size()); }
    [[nodiscard]] int MaxFileCount() const { return m_Header.maxFileCount; }

    /// Null when there is no such file.
    [[nodiscard]] const BlockData* Find(std::string_view name) const;
    [[nodiscard]] std::vector<FileInfo> GetAllFileInfos() const;

    /// Has `writeData` write that many bytes at the stream's position. False when there is no room.
    [[nodiscard]] bool Write(std::string_view name, int length,
                             const std::function<void()>& writeData);

    /// Both need the file to be there. False when the new name needs a free slot and there is none.
    [[nodiscard]] bool Rename(std::string_view oldName, std::string_view newName);
    void Delete(std::string_view name);

private:
    [[nodiscard]] BlockTable ReadTables();
    [[nodiscard]] std::string ReadName(std::int32_t stringIndex);

    [[nodiscard]] std::optional<int> AllocBlock(int length);
    [[nodiscard]] std::int32_t AllocString(std::string_view name);
    void FreeString(std::int32_t stringIndex);

    void WriteName(std::int32_t stringIndex, std::string_view name, bool withFiller = false);
    void WriteBlockData(int blockIndex, BlockData entry);
    void WriteChangedBlocks();
    void Commit(int blockIndex, std::int32_t stringIndex);

    FileSystemStream& m_Stream;
    HeaderData m_Header;
    /// The block index of each file.
    Platform::StringMap<int> m_FileDatas;
    std::deque<std::int32_t> m_FreeStringIndexes;
    /// Slots from here on are free too, and get new filler.
    std::int32_t m_StringCount = 0;
    /// Declared last: reading it fills the others.
    BlockTable m_Blocks;
};

}  // namespace QL::FileSystem
