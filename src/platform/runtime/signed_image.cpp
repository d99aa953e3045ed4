/*
 * Checks the Ed25519 signature at the end of an image with OpenSSL and hands back the bytes before
 * it. A wrong length, a failed setup and a mismatch all give nullopt.
 */
#include "platform/runtime/signed_image.h"

#include <memory>

#include <openssl/evp.h>

namespace QL::Platform::SignedImage {

std::optional<ByteView> Open(ByteView image, ByteView publicKey) {
    if (image.size() < SignatureLength || publicKey.size() != PublicKeyLength) {
        return std::nullopt;
    }
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    // No digest is named, as Ed25519 hashes the message itself.
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return std::nullopt;
    }
    const ByteView code = image.first(image.size() - SignatureLength);
    const ByteView signature = image.last(SignatureLength);
    // Only 1 means a match; 0 and negative values both count as refusal.
    if (EVP_DigestVerify(context.get(), signature.data(), signature.size(), code.data(),
                         code.size()) != 1) {
        return std::nullopt;
    }
    // The result is a view into `image`, not a copy.
    return code;
}

}  // namespace QL::Platform::SignedImage
