#pragma once

#include <optional>

#include "platform/runtime/bytes.h"

/// A code image is the code followed by the 64-byte Ed25519 signature of it. Any thread may call.
namespace QL::Platform::SignedImage {

inline constexpr std::size_t SignatureLength = 64;
inline constexpr std::size_t PublicKeyLength = 32;

/// The code, when the image is signed with the key; nothing for any other image or key.
[[nodiscard]] std::optional<ByteView> Open(ByteView image, ByteView publicKey);

}  // namespace QL::Platform::SignedImage
