#pragma once

#include <memory>

#include "platform/services/android_assets.h"
#include "resource/file_system/file_system.h"
#include "resource/file_system/file_system_stream.h"

namespace QL::FileSystem {

/// A container's stream over a file inside the Android application package. It only reads, and does
/// not tell its position; all else throws FrameworkException.
class AndroidFileSystemStream final : public FileSystemStream {
public:
    /// `fullPath` is a "jar:" address that leads through "!/assets/".
    AndroidFileSystemStream(const std::string& fullPath, FileSystemAccess access, bool createNew);

    [[nodiscard]] std::size_t Read(ByteSpan buffer) override;
    [[nodiscard]] std::int64_t Length() const override { return m_Length; }

    /// From the current position it only goes forwards.
    void Seek(std::int64_t offset, SeekOrigin origin) override;

    [[nodiscard]] std::int64_t Position() const override;
    void SetLength(std::int64_t length) override;
    void WriteByte(std::uint8_t value) override;
    void Write(ByteView bytes) override;
    [[nodiscard]] bool CanWrite() const override { return false; }
    void Flush() override;

private:
    void Skip(std::int64_t count);

    std::unique_ptr<Platform::IAndroidInputStream> m_Input;
    std::int64_t m_Length = 0;
};

}  // namespace QL::FileSystem
