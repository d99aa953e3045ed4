#include "resource/file_system/file_system_stream.h"

#include <algorithm>
#include <array>

namespace QL::FileSystem {

void FileSystemStream::Copy(Platform::Stream& from, Platform::Stream& to, int length) {
    // Large enough that the system calls cost little beside the copying.
    constexpr int CachedBytesLength = 64 << 10;
    std::array<std::uint8_t, CachedBytesLength> buffer;
    for (int left = length; left > 0; left -= CachedBytesLength) {
        const ByteSpan chunk = ByteSpan(buffer).first(std::min(left, CachedBytesLength));
        from.ReadExactly(chunk);
        to.Write(chunk);
    }
}

}  // namespace QL::FileSystem
