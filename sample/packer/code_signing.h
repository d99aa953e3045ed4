#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime/bytes.h"

namespace QL::Sample {

/// The Ed25519 key that the game's code is signed with. Its private half stays in the key store
/// and is never published; the package carries the public half. Failures throw std::runtime_error.
class CodeSigningKey {
public:
    /// Reads the PEM file, or makes a new key there, readable by its owner alone. The file appears
    /// whole or not at all, and first runs at once agree on one key. A file that holds no key
    /// fails, naming it, and is never replaced.
    [[nodiscard]] static CodeSigningKey LoadOrCreate(const std::filesystem::path& file);

    CodeSigningKey(CodeSigningKey&&) noexcept;
    ~CodeSigningKey();

    /// The 32 bytes that the package names as its "codeSigningKey".
    [[nodiscard]] Bytes PublicKey() const;

    /// The code followed by its 64-byte signature: a code file as the launch loads it.
    [[nodiscard]] Bytes Sign(ByteView code) const;

private:
    struct Key;

    explicit CodeSigningKey(std::unique_ptr<Key> key);

    std::unique_ptr<Key> m_Key;
};

/// How a person tells keys apart: "SHA256:" and the unpadded Base64 of the public key's SHA-256.
[[nodiscard]] std::string Fingerprint(ByteView publicKey);

}  // namespace QL::Sample
