#include "resource/file_system/file_system_stream.h"

#include <algorithm>
#include <array>

namespace QL::FileSystem {

void FileSystemStream::WriteFrom(Platform::Stream& stream, int length) {
    if (Copy(stream, *this, length) != length) {
        throw Platform::EndOfStreamError();
    }
}

int FileSystemStream::Copy(Platform::Stream& from, Platform::Stream& to, int length) {
    // Large enough that the system calls cost little beside the copying.
    constexpr int CachedBytesLength = 64 << 10;
    std::array<std::uint8_t, CachedBytesLength> buffer;
    int copied = 0;
    while (copied < length) {
        const ByteSpan chunk = ByteSpan(buffer).first(std::min(length - copied, CachedBytesLength));
        const auto count = static_cast<int>(from.Fill(chunk));
        to.Write(chunk.first(count));
        copied += count;
        if (count < std::ssize(chunk)) {
            break;
        }
    }
    return copied;
}

}  // namespace QL::FileSystem
