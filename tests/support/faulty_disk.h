#pragma once

#include <system_error>

#include "resource/file_system/common_file_system_stream.h"

namespace QL::Testing {

/// Which of a container's writes goes wrong, and how.
struct DiskFault {
    /// Counts down with each write and each change of the length. The one that meets 0 fails.
    int writesLeft = -1;
    /// Whether that write still gets as far as the end of its first page.
    bool tears = false;
    /// Whether nothing is written from then on, as after a kill.
    bool isFatal = false;
    bool hasStruck = false;
};

class FaultyStream final : public FileSystem::CommonFileSystemStream {
public:
    FaultyStream(const std::string& path, DiskFault& fault)
        : CommonFileSystemStream(path, FileSystem::FileSystemAccess::ReadWrite, false),
          m_Fault(fault) {}

    void Write(ByteView bytes) override {
        const auto restOfPage = static_cast<std::size_t>(4096 - Position() % 4096);
        if (m_Fault.writesLeft == 0 && m_Fault.tears) {
            CommonFileSystemStream::Write(bytes.first(std::min(bytes.size(), restOfPage)));
        }
        CountWrite();
        CommonFileSystemStream::Write(bytes);
    }

    void SetLength(std::int64_t length) override {
        CountWrite();
        CommonFileSystemStream::SetLength(length);
    }

private:
    void CountWrite() {
        if (m_Fault.writesLeft-- == 0 || (m_Fault.hasStruck && m_Fault.isFatal)) {
            m_Fault.hasStruck = true;
            throw std::system_error(std::make_error_code(std::errc::io_error));
        }
    }

    DiskFault& m_Fault;
};

}  // namespace QL::Testing
