/*
 * Keeps an Ed25519 key in a PEM file and signs code with it. LoadOrCreate opens the file, or makes
 * one when there is none, and returns only once it holds a key. PublicKey and Sign then work from
 * the key in memory and leave the file alone. The OpenSSL objects are held by owning pointers that
 * free them on every way out, and failures throw std::runtime_error or what the file system
 * library throws.
 */
#include "sample/packer/code_signing.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include "platform/runtime/base64.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/signed_image.h"

namespace QL::Sample {
namespace {

namespace fs = std::filesystem;
using Platform::SignedImage::PublicKeyLength;
using Platform::SignedImage::SignatureLength;

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;
using PrivateKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

[[noreturn]] void Fail(std::string_view what, const fs::path& file, std::string_view why) {
    throw std::runtime_error(
        Platform::Format("{0} the code-signing key {1}: {2}", what, file.string(), why));
}

// Takes its reason from errno, so call it before anything else can overwrite that.
[[noreturn]] void FailWithError(std::string_view what, const fs::path& file) {
    Fail(what, file, std::error_code(errno, std::generic_category()).message() + ".");
}

/// The key that the file holds. A file that holds none is never replaced: the devices in the field
/// may trust the key that it held.
PrivateKey Read(const fs::path& file, int descriptor) {
    // From here the stream owns the descriptor and closes it. Only when fdopen fails is it still
    // ours to close.
    const File stream(::fdopen(descriptor, "r"), &std::fclose);
    if (!stream) {
        ::close(descriptor);
        FailWithError("Cannot read", file);
    }
    PrivateKey key(PEM_read_PrivateKey(stream.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    // A valid key of another kind, such as RSA, is refused as well.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        Fail("Cannot read", file,
             "it holds no Ed25519 private key in PEM, or is no file. It is left as it is, since "
             "devices may trust the key that it held: restore it from your copy of the key "
             "store, or remove it to make a new key that only new packages trust.");
    }
    return key;
}

/// Makes the file whole under another name and links it into place, so that no process ever sees
/// it part written, and two first runs at once agree on one key. Null when another process put its
/// key there first.
PrivateKey Create(const fs::path& file) {
    PrivateKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    if (!key) {
        Fail("Cannot make", file, "the key could not be generated.");
    }
    const fs::path folder = file.parent_path();
    fs::create_directories(folder);
    // In the same folder, because a hard link cannot cross file systems. For "key.pem" mkstemp
    // fills in the X's in place and gives a name like ".key.pem.a1B2c3".
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    // Made readable and writable by its owner alone.
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        FailWithError("Cannot make", file);
    }
    const auto unlink = [](const char* path) { ::unlink(path); };
    // Removes the temporary name on every way out. After a successful link the file lives on under
    // its real name.
    const std::unique_ptr<const char, decltype(unlink)> removeTemporary(temporary.c_str(), unlink);
    File stream(::fdopen(descriptor, "w"), &std::fclose);
    if (!stream) {
        ::close(descriptor);
        FailWithError("Cannot write", file);
    }
    // The order matters: fflush hands the buffered text to the system and fsync puts it on the
    // disk, all before the link makes the file visible. The release leaves the closing to fclose
    // alone, so that its result can be checked and the stream is not closed twice.
    if (PEM_write_PrivateKey(stream.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        std::fflush(stream.get()) != 0 || ::fsync(descriptor) != 0 ||
        std::fclose(stream.release()) != 0) {
        FailWithError("Cannot write", file);
    }
    // Unlike a rename, link fails when the name is taken, so a key that is already there is never
    // overwritten.
    if (::link(temporary.c_str(), file.c_str()) != 0) {
        if (errno == EEXIST) {
            return {nullptr, &EVP_PKEY_free};
        }
        FailWithError("Cannot make", file);
    }
    // The new name is an entry of the folder, so the folder needs an fsync of its own to keep it
    // through a crash.
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool isKept = directory >= 0 && ::fsync(directory) == 0;
    if (directory >= 0) {
        ::close(directory);
    }
    if (!isKept) {
        FailWithError("Cannot keep", file);
    }
    return key;
}

}  // namespace

struct CodeSigningKey::Key {
    PrivateKey key{nullptr, &EVP_PKEY_free};
};

CodeSigningKey::CodeSigningKey(std::unique_ptr<Key> key) : m_Key(std::move(key)) {}
// Defined here, where Key is complete, as its unique_ptr needs for deleting it. An object that was
// moved from holds no key and must not be asked to sign.
CodeSigningKey::CodeSigningKey(CodeSigningKey&&) noexcept = default;
CodeSigningKey::~CodeSigningKey() = default;

CodeSigningKey CodeSigningKey::LoadOrCreate(const fs::path& file) {
    auto key = std::make_unique<Key>();
    // Goes round again only when Create returned null; the other failures throw and so end the
    // loop.
    while (!key->key) {
        if (const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); descriptor >= 0) {
            key->key = Read(file, descriptor);
        } else if (errno != ENOENT) {
            FailWithError("Cannot read", file);
        } else {
            // Null when another first run linked its key first: that one is read on the next turn.
            key->key = Create(file);
        }
    }
    return CodeSigningKey(std::move(key));
}

Bytes CodeSigningKey::PublicKey() const {
    Bytes bytes(PublicKeyLength);
    std::size_t length = bytes.size();
    // The length goes in as the room in the buffer and comes back as the bytes written.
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
    // The signature follows the code directly: 1000 bytes of code become 1064, with the 64 of the
    // signature from offset 1000.
    image.resize(code.size() + SignatureLength);
    std::size_t length = SignatureLength;
    // Ed25519 does its own hashing, so no digest is named and the whole code is signed in one
    // call.
    if (!context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_Key->key.get()) != 1 ||
        EVP_DigestSign(context.get(), image.data() + code.size(), &length, code.data(),
                       code.size()) != 1 ||
        length != SignatureLength) {
        throw std::runtime_error("The code could not be signed.");
    }
    return image;
}

std::string Fingerprint(ByteView publicKey) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(publicKey.data(), publicKey.size(), digest, &length, EVP_sha256(), nullptr) !=
        1) {
        throw std::runtime_error("The key's fingerprint could not be computed.");
    }
    std::string text = Platform::ToBase64(ByteView(digest, length));
    // The 32 bytes of the digest make 44 characters of Base64, the last a "=" of padding; 43
    // remain.
    text.erase(text.find_last_not_of('=') + 1);
    return "SHA256:" + text;
}

}  // namespace QL::Sample
