#pragma once

#include "platform/runtime/file_stream.h"
#include "resource/file_system/file_system.h"
#include "resource/file_system/file_system_stream.h"

namespace QL::FileSystem {

/// A container's stream over an ordinary file, in any access. Others may read the file meanwhile,
/// but opening it for writing while another stream has it open throws, in this process or another.
class CommonFileSystemStream : public FileSystemStream {
public:
    /// `createNew` replaces what is there, unless the access is Read.
    CommonFileSystemStream(const std::string& fullPath, FileSystemAccess access, bool createNew);

    [[nodiscard]] std::size_t Read(ByteSpan buffer) override { return m_File.Read(buffer); }
    void Write(ByteView bytes) override { m_File.Write(bytes); }
    [[nodiscard]] std::int64_t Length() const override { return m_File.Length(); }
    [[nodiscard]] std::int64_t Position() const override { return m_File.Position(); }
    [[nodiscard]] bool CanWrite() const override { return m_File.CanWrite(); }
    void SetLength(std::int64_t length) override { m_File.SetLength(length); }
    void Seek(std::int64_t offset, SeekOrigin origin) override;

    /// Nothing is buffered.
    void Flush() override {}
    void Sync() override { m_File.Sync(); }

private:
    Platform::FileStream m_File;
};

}  // namespace QL::FileSystem
