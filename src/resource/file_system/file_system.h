#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/stream.h"

namespace QL::FileSystem {

enum class FileSystemAccess : std::uint8_t { Unspecified, Read, Write, ReadWrite };

[[nodiscard]] std::string ToString(FileSystemAccess access);

/// Where a file lies in its container.
class FileInfo {
public:
    /// The invalid one, which stands for a file that is not there.
    FileInfo() = default;
    FileInfo(std::string name, std::int64_t offset, int length);

    [[nodiscard]] bool IsValid() const { return !m_Name.empty(); }
    [[nodiscard]] const std::string& Name() const { return m_Name; }

    /// From the start of the container file.
    [[nodiscard]] std::int64_t Offset() const { return m_Offset; }
    [[nodiscard]] int Length() const { return m_Length; }

private:
    std::string m_Name;
    std::int64_t m_Offset = 0;
    int m_Length = 0;
};

/// The part of a buffer that a call uses. Without a length it runs to the buffer's end.
struct BufferRange {
    int startIndex = 0;
    std::optional<int> length;
};

/// An open container: many named files in one (docs/formats.md). Any thread may call; each call has
/// the container to itself.
///
/// A file that is not there gives nothing, 0 or false. Bad arguments and the wrong access throw
/// FrameworkException and change nothing. What the disk fails at throws too, and so does a file
/// that is cut short. However a change ends, even with the process killed, the container still
/// loads, and the file concerned is whole in its old form or its new.
class IFileSystem {
public:
    virtual ~IFileSystem() = default;

    [[nodiscard]] virtual const std::string& FullPath() const = 0;
    [[nodiscard]] virtual FileSystemAccess Access() const = 0;
    [[nodiscard]] virtual int FileCount() const = 0;
    [[nodiscard]] virtual int MaxFileCount() const = 0;

    /// These three need no read access.
    [[nodiscard]] virtual FileInfo GetFileInfo(std::string_view name) const = 0;
    [[nodiscard]] virtual std::vector<FileInfo> GetAllFileInfos() const = 0;
    [[nodiscard]] virtual bool HasFile(std::string_view name) const = 0;

    /// The forms with a buffer or a stream answer how many bytes they put there.
    [[nodiscard]] std::optional<Bytes> ReadFile(std::string_view name) const;
    int ReadFile(std::string_view name, ByteSpan buffer, BufferRange range = {}) const;
    int ReadFile(std::string_view name, Platform::Stream& stream) const;

    /// What the file has of that many bytes from `offset`.
    [[nodiscard]] virtual std::optional<Bytes> ReadFileSegment(std::string_view name, int offset,
                                                               int length) const = 0;
    virtual int ReadFileSegment(std::string_view name, int offset, ByteSpan buffer,
                                BufferRange range = {}) const = 0;
    virtual int ReadFileSegment(std::string_view name, int offset, Platform::Stream& stream,
                                int length) const = 0;

    /// Adds or replaces a file. False when the container is full or cannot grow, and when the
    /// source is missing or has fewer bytes than it said. A stream is taken from its position.
    [[nodiscard]] virtual bool WriteFile(std::string_view name, ByteView buffer,
                                         BufferRange range = {}) = 0;
    [[nodiscard]] virtual bool WriteFile(std::string_view name, Platform::Stream& stream) = 0;
    [[nodiscard]] bool WriteFile(std::string_view name, const std::filesystem::path& filePath);

    /// Copies a file out to an ordinary file. False also when it is cut short.
    [[nodiscard]] virtual bool SaveAsFile(std::string_view name,
                                          const std::filesystem::path& filePath) const = 0;

    /// False also when the new name is taken, and for the odd name that a container with no free
    /// slot could not change safely.
    virtual bool RenameFile(std::string_view oldName, std::string_view newName) = 0;
    virtual bool DeleteFile(std::string_view name) = 0;

    /// Returns once the changes so far would also survive a loss of power.
    virtual void Sync() = 0;
};

}  // namespace QL::FileSystem
