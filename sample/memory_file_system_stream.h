/*
 * Passes a container's reads, writes and seeks straight to a MemoryStream, which must outlive this
 * object. The position is that stream's own, so whoever else moves it moves this one too.
 */
#pragma once

#include "platform/runtime/memory_stream.h"
#include "resource/file_system/file_system_stream.h"

namespace QL::Sample {

/// Lets a container work on bytes in memory, which it borrows. They can only grow.
class MemoryFileSystemStream final : public FileSystem::FileSystemStream {
public:
    explicit MemoryFileSystemStream(Platform::MemoryStream& bytes) : m_Bytes(bytes) {}

    [[nodiscard]] std::size_t Read(ByteSpan buffer) override { return m_Bytes.Read(buffer); }
    void Write(ByteView bytes) override { m_Bytes.Write(bytes); }
    [[nodiscard]] std::int64_t Length() const override { return m_Bytes.Length(); }
    [[nodiscard]] std::int64_t Position() const override { return m_Bytes.Position(); }
    void Flush() override {}

    void Seek(std::int64_t offset, FileSystem::SeekOrigin origin) override {
        m_Bytes.SetPosition(PositionOf(offset, origin));
    }

    void SetLength(std::int64_t length) override {
        // Growing from 4 to 10 writes one zero at offset 9, which also moves the position. A
        // length that is shorter or equal changes nothing.
        if (length > Length()) {
            SetPosition(length - 1);
            WriteByte(0);
        }
    }

private:
    Platform::MemoryStream& m_Bytes;
};

}  // namespace QL::Sample
