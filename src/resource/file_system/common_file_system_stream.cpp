#include "resource/file_system/common_file_system_stream.h"

#include "base/framework_exception.h"

namespace QL::FileSystem {
namespace {

using Platform::FileMode;

FileMode ModeFor(const std::string& fullPath, FileSystemAccess access, bool createNew) {
    if (fullPath.empty()) {
        throw FrameworkException("Full path is invalid.");
    }
    switch (access) {
        case FileSystemAccess::Read: return FileMode::Read;
        // Even a container that is only written has to read its tables.
        case FileSystemAccess::Write:
        case FileSystemAccess::ReadWrite:
            return createNew ? FileMode::OpenOrCreate : FileMode::ReadWrite;
        default: throw FrameworkException("Access is invalid.");
    }
}

}  // namespace

CommonFileSystemStream::CommonFileSystemStream(const std::string& fullPath, FileSystemAccess access,
                                               bool createNew)
    : m_File(fullPath, ModeFor(fullPath, access, createNew)) {
    if (access == FileSystemAccess::Read) {
        m_File.ClaimForReading();
        return;
    }
    // Claimed before it is emptied, so that a file that another writer has open stays as it is.
    m_File.ClaimForWriting();
    if (createNew) {
        m_File.SetLength(0);
    }
}

void CommonFileSystemStream::Seek(std::int64_t offset, SeekOrigin origin) {
    m_File.SetPosition(PositionOf(offset, origin));
}

}  // namespace QL::FileSystem
