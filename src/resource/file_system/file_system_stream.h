#pragma once

#include "platform/runtime/stream.h"

namespace QL::FileSystem {

enum class SeekOrigin { Begin, Current, End };

/// Carries all of a container's input and output. Destroying it closes it.
class FileSystemStream : public Platform::Stream {
public:
    virtual void SetLength(std::int64_t length) = 0;
    virtual void Seek(std::int64_t offset, SeekOrigin origin) = 0;

    /// Hands what was written to the operating system. A container's safety against a kill rests on
    /// its writes arriving there in their order.
    virtual void Flush() = 0;

    /// Returns once what was written is on the disk.
    virtual void Sync() { Flush(); }

    void SetPosition(std::int64_t position) final { Seek(position, SeekOrigin::Begin); }

    /// Copies `length` bytes, fewer where this stream ends first, and answers how many.
    int ReadInto(Platform::Stream& stream, int length) { return Copy(*this, stream, length); }

    /// Copies `length` bytes, or throws Platform::EndOfStreamError.
    void WriteFrom(Platform::Stream& stream, int length);

protected:
    /// From the beginning.
    [[nodiscard]] std::int64_t PositionOf(std::int64_t offset, SeekOrigin origin) const {
        return offset + (origin == SeekOrigin::Begin     ? 0
                         : origin == SeekOrigin::Current ? Position()
                                                         : Length());
    }

private:
    static int Copy(Platform::Stream& from, Platform::Stream& to, int length);
};

}  // namespace QL::FileSystem
