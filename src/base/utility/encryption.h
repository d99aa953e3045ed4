#pragma once

#include "platform/runtime/bytes.h"

/// XOR masking with a repeating key, `code`. Masking twice restores the bytes. It keeps casual eyes
/// out and no more. An empty key or a range outside the bytes throws FrameworkException and changes
/// nothing. Any thread may call.
namespace QL::Utility::Encryption {

/// How many leading bytes the quick forms mask; they refuse fewer.
inline constexpr int QuickEncryptLength = 220;

/// In place. The byte at index i meets the key's byte i, so a range starts in mid-key.
void GetSelfXorBytes(ByteSpan bytes, int startIndex, int length, ByteView code);
void GetSelfXorBytes(ByteSpan bytes, ByteView code);
void GetQuickSelfXorBytes(ByteSpan bytes, ByteView code);

/// The same on a copy of all of `bytes`.
[[nodiscard]] Bytes GetXorBytes(ByteView bytes, int startIndex, int length, ByteView code);
[[nodiscard]] Bytes GetXorBytes(ByteView bytes, ByteView code);
[[nodiscard]] Bytes GetQuickXorBytes(ByteView bytes, ByteView code);

/// In place, for a piece of a longer run in which `bytes` stands at `position`.
void XorAt(ByteSpan bytes, std::uint64_t position, ByteView code);

}  // namespace QL::Utility::Encryption
