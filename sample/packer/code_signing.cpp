#include "sample/packer/code_signing.h"

#include <cstdio>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/signed_image.h"

namespace QL::Sample {
namespace {

using Platform::SignedImage::PublicKeyLength;
using Platform::SignedImage::SignatureLength;

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

File Open(const std::filesystem::path& path, const char* mode) {
    return {std::fopen(path.c_str(), mode), &std::fclose};
}

[[noreturn]] void Fail(std::string_view what, const std::filesystem::path& file) {
    throw std::runtime_error(
        Platform::Format("{0} the code-signing key {1}.", what, file.string()));
}

}  // namespace

struct CodeSigningKey::Key {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, &EVP_PKEY_free};
};

CodeSigningKey::CodeSigningKey(std::unique_ptr<Key> key) : m_Key(std::move(key)) {}
CodeSigningKey::CodeSigningKey(CodeSigningKey&&) noexcept = default;
CodeSigningKey::~CodeSigningKey() = default;

CodeSigningKey CodeSigningKey::LoadOrCreate(const std::filesystem::path& file) {
    auto key = std::make_unique<Key>();
    if (const File existing = Open(file, "r")) {
        key->key.reset(PEM_read_PrivateKey(existing.get(), nullptr, nullptr, nullptr));
        if (!key->key || EVP_PKEY_get_id(key->key.get()) != EVP_PKEY_ED25519) {
            Fail("Cannot read", file);
        }
        return CodeSigningKey(std::move(key));
    }
    key->key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    std::filesystem::create_directories(file.parent_path());
    const File created = Open(file, "w");
    if (!key->key || !created) {
        Fail("Cannot make", file);
    }
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    if (PEM_write_PrivateKey(created.get(), key->key.get(), nullptr, nullptr, 0, nullptr,
                             nullptr) != 1) {
        Fail("Cannot write", file);
    }
    return CodeSigningKey(std::move(key));
}

Bytes CodeSigningKey::PublicKey() const {
    Bytes bytes(PublicKeyLength);
    std::size_t length = bytes.size();
    if (EVP_PKEY_get_raw_public_key(m_Key->key.get(), bytes.data(), &length) != 1 ||
        length != bytes.size()) {
        throw std::runtime_error("The code-signing key has no public key of 32 bytes.");
    }
    return bytes;
}

Bytes CodeSigningKey::Sign(ByteView code) const {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    Bytes image(code.begin(), code.end());
    image.resize(code.size() + SignatureLength);
    std::size_t length = SignatureLength;
    if (!context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_Key->key.get()) != 1 ||
        EVP_DigestSign(context.get(), image.data() + code.size(), &length, code.data(),
                       code.size()) != 1 ||
        length != SignatureLength) {
        throw std::runtime_error("The code could not be signed.");
    }
    return image;
}

}  // namespace QL::Sample
