/*
 * Moves records to and from byte buffers by way of one shared block. Store and Load check the
 * caller's range first, so a bad one changes nothing; CopyThroughBlock then takes the lock, grows
 * the block and copies twice. s_Mutex guards s_Block, and GrowBlock expects its caller to hold it,
 * since the mutex is not recursive.
 */
#include "base/utility/marshal.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "base/framework_exception.h"

namespace QL::Utility::Marshal {
namespace {

std::mutex s_Mutex;
Bytes s_Block;

void CheckSize(int structureSize) {
    if (structureSize < 0) {
        throw FrameworkException("Structure size is invalid.");
    }
}

void CheckRange(ByteView bytes, int startIndex, int structureSize, const char* tooShort) {
    CheckSize(structureSize);
    if (startIndex < 0) {
        throw FrameworkException("Start index is invalid.");
    }
    if (!HasRange(bytes, startIndex, structureSize)) {
        throw FrameworkException(tooShort);
    }
}

void GrowBlock(int size) {
    // The margin of one block keeps the rounding below from overflowing an int.
    if (size < 0 || size > std::numeric_limits<int>::max() - BlockSize) {
        throw FrameworkException("Ensure size is invalid.");
    }
    if (std::ssize(s_Block) < size) {
        // Rounds up to whole blocks: 5000 gives 9095 / 4096 = 2, so 8192 bytes. The old contents
        // can go, because a copy fills its part of the block before reading it.
        s_Block = Bytes((size + BlockSize - 1) / BlockSize * BlockSize);
    }
}

/// Copies what fits, and fills what is left of `target` with zeros.
void CopyPadded(ByteView source, ByteSpan target) {
    const std::size_t count = std::min(source.size(), target.size());
    std::fill(std::copy_n(source.begin(), count, target.begin()), target.end(), 0);
}

void CopyThroughBlock(ByteView source, int size, ByteSpan target) {
    const std::scoped_lock lock(s_Mutex);
    GrowBlock(size);
    const ByteSpan block = ByteSpan(s_Block).first(size);
    // The first copy cuts or pads the source to `size`, the second fits that to the target. A
    // 12-byte record loaded with size 8 gets 8 bytes and then 4 zeros.
    CopyPadded(source, block);
    CopyPadded(block, target);
}

}  // namespace

int CachedHGlobalSize() {
    const std::scoped_lock lock(s_Mutex);
    return static_cast<int>(s_Block.size());
}

void EnsureCachedHGlobalSize(int ensureSize) {
    const std::scoped_lock lock(s_Mutex);
    GrowBlock(ensureSize);
}

void FreeCachedHGlobal() {
    const std::scoped_lock lock(s_Mutex);
    s_Block = Bytes();
}

Bytes Detail::Allocate(int structureSize) {
    CheckSize(structureSize);
    return Bytes(structureSize);
}

void Detail::Store(ByteView structure, int structureSize, ByteSpan result, int startIndex) {
    CheckRange(result, startIndex, structureSize, "Result length is not enough.");
    CopyThroughBlock(structure, structureSize, result.subspan(startIndex, structureSize));
}

void Detail::Load(ByteSpan structure, int structureSize, ByteView buffer, int startIndex) {
    CheckRange(buffer, startIndex, structureSize, "Buffer length is not enough.");
    CopyThroughBlock(buffer.subspan(startIndex, structureSize), structureSize, structure);
}

}  // namespace QL::Utility::Marshal
