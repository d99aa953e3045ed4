/*
 * Computes MD5 and SHA-1 digests with OpenSSL, and writes bytes as hexadecimal text. The overload
 * for bytes wraps them in a stream and hands it to the one for streams, which feeds the algorithm
 * block by block, so that memory use does not grow with the input.
 */
#include "platform/runtime/digest.h"

#include <array>
#include <memory>

#include <openssl/evp.h>

#include "platform/runtime/memory_stream.h"

namespace QL::Platform {
namespace {

void Check(bool succeeded) {
    if (!succeeded) {
        throw std::runtime_error("The digest can not be computed.");
    }
}

}  // namespace

Bytes Digest(DigestKind kind, ByteView bytes) {
    ViewStream stream(bytes);
    return Digest(kind, stream);
}

Bytes Digest(DigestKind kind, Stream& stream) {
    const EVP_MD* algorithm = kind == DigestKind::Md5 ? EVP_md5() : EVP_sha1();
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                     EVP_MD_CTX_free);
    Check(context && EVP_DigestInit_ex(context.get(), algorithm, nullptr) == 1);

    std::array<std::uint8_t, 16 << 10> buffer;
    // A count of zero ends the loop, so an empty input gives the digest of no bytes.
    while (const std::size_t count = stream.Read(buffer)) {
        Check(EVP_DigestUpdate(context.get(), buffer.data(), count) == 1);
    }
    Bytes digest(EVP_MD_get_size(algorithm));
    Check(EVP_DigestFinal_ex(context.get(), digest.data(), nullptr) == 1);
    return digest;
}

std::string ToHex(ByteView bytes) {
    constexpr std::string_view Digits = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        // The high half comes first: 0xAF gives the indices 10 and 15, hence "af".
        text += {Digits[byte >> 4], Digits[byte & 15]};
    }
    return text;
}

}  // namespace QL::Platform
