/*
 * Reads a window of another stream by translating the slice's own position, which starts at 0,
 * into a position in the whole.
 */
#include "platform/runtime/slice_stream.h"

#include <algorithm>

namespace QL::Platform {

SliceStream::SliceStream(std::unique_ptr<Stream> whole, std::int64_t offset, std::int64_t length)
    : m_Whole(std::move(whole)), m_Offset(offset), m_Length(length) {
    // Subtracting avoids the overflow that offset + length could cause. `whole` is already moved
    // from, hence m_Whole.
    if (offset < 0 || length < 0 || length > m_Whole->Length() - offset) {
        throw EndOfStreamError();
    }
}

std::size_t SliceStream::Read(ByteSpan buffer) {
    const auto wanted =
        static_cast<std::size_t>(std::min<std::int64_t>(Remaining(), std::ssize(buffer)));
    if (wanted == 0) {
        return 0;
    }
    // Set anew before each read, so the whole's own position is not relied upon.
    m_Whole->SetPosition(m_Offset + Position());
    const std::size_t count = m_Whole->Read(buffer.first(wanted));
    Advance(count);
    return count;
}

void SliceStream::Write(ByteView /*bytes*/) {
    throw std::logic_error("A slice of a stream can not be written.");
}

}  // namespace QL::Platform
