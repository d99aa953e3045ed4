#pragma once

#include <optional>
#include <string>

#include "platform/runtime/stream.h"

namespace QL::Platform {

enum class FileMode {
    Read,          ///< An existing file, for reading only.
    ReadWrite,     ///< An existing file.
    Create,        ///< A new file, or an existing one emptied.
    OpenOrCreate,  ///< A new file, or an existing one as it is.
};

/// Who may use a file that is created. One that exists keeps its permissions.
enum class FilePrivacy { Default, OwnerOnly };

/// An open file. Nothing is buffered: every call reaches the operating system, and a failure throws
/// a std::system_error that names the path.
class FileStream final : public PositionedStream {
public:
    FileStream(std::string path, FileMode mode, FilePrivacy privacy = FilePrivacy::Default);
    ~FileStream() override;

    [[nodiscard]] std::size_t Read(ByteSpan buffer) override;
    void Write(ByteView bytes) override;
    [[nodiscard]] std::int64_t Length() const override;
    [[nodiscard]] bool CanWrite() const override { return m_IsWritable; }

    /// Cuts the file, or grows it with zeros.
    void SetLength(std::int64_t length);

    /// Throws when another open stream, of whichever process, has claimed the file, to write or to
    /// read it. The claim ends with this stream, and keeps nobody from reading.
    void ClaimForWriting();

    /// Keeps every other stream from claiming the file to write it, until this stream ends. Others
    /// may claim it to read it too, and a stream that writes it already goes on.
    void ClaimForReading();

    /// Returns once what was written is on the disk.
    void Sync();

    /// Returns once all that anyone wrote to the file system that holds the file is on the disk.
    void SyncFileSystem();

private:
    /// Makes a system call, again when a signal interrupted it, and throws when it fails.
    template <class Call>
    auto Checked(Call call) const;

    std::string m_Path;
    int m_Descriptor = -1;
    bool m_IsWritable = false;
};

/// The whole file, or nothing when there is none. Any other failure throws.
[[nodiscard]] std::optional<Bytes> ReadFile(const std::string& path);

/// Returns once the file, or the directory's list of names, is on the disk.
void SyncPath(const std::string& path);

/// Returns once all that was written to the file system that holds the path is on the disk. For
/// many files at once this is far quicker than a SyncPath of each.
void SyncFileSystemOf(const std::string& path);

/// Gives the file new contents, creating it and its directory when missing. Whether the call
/// returns, throws or is killed, the file holds either its old contents or all of the new.
void ReplaceFile(const std::string& path, ByteView contents,
                 FilePrivacy privacy = FilePrivacy::Default);

/// As ReplaceFile, but leaves the directory's list of names to a SyncPath of it, so that many files
/// of one directory take one sync of it. Until then a crash may keep the old contents, or none for
/// a new file; the file never holds part of the new.
void ReplaceFileUnlisted(const std::string& path, ByteView contents,
                         FilePrivacy privacy = FilePrivacy::Default);

}  // namespace QL::Platform
