/*
 * Keeps a game's code-signing key and the number of its last published version as two files in one
 * folder. The constructor makes that folder, so it is there before the other methods use it. The
 * version is read from disk on every call and not cached.
 */
#include "sample/packer/key_store.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"

namespace QL::Sample {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view KeyFileName = "code-signing-key.pem";
constexpr std::string_view VersionFileName = "published-version";

// An unset variable becomes an empty string, so DefaultRoot passes over unset and empty ones
// alike.
std::string Environment(const char* name) {
    // The packer runs on one thread.
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
    return value ? value : "";
}

}  // namespace

fs::path KeyStore::DefaultRoot() {
    if (const std::string store = Environment("QL_KEY_STORE"); !store.empty()) {
        return store;
    }
    if (const std::string config = Environment("XDG_CONFIG_HOME"); !config.empty()) {
        return fs::path(config) / "ql" / "keys";
    }
    if (const std::string home = Environment("HOME"); !home.empty()) {
        return fs::path(home) / ".config" / "ql" / "keys";
    }
    throw std::runtime_error(
        "Neither QL_KEY_STORE, XDG_CONFIG_HOME nor HOME is set: name the key "
        "store with --keys.");
}

KeyStore::KeyStore(const fs::path& root, std::string_view identifier)
    : m_Folder(root / identifier) {
    fs::create_directories(m_Folder);
    // Applied to a folder that exists already as well, but not to the folders above it.
    fs::permissions(m_Folder, fs::perms::owner_all);
}

CodeSigningKey KeyStore::SigningKey() const {
    return CodeSigningKey::LoadOrCreate(m_Folder / KeyFileName);
}

int KeyStore::PublishedVersion() const {
    const fs::path file = m_Folder / VersionFileName;
    const auto bytes = Platform::ReadFile(file.string());
    if (!bytes) {
        return 0;
    }
    const std::string_view text = AsText(*bytes);
    int version = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    // Accepts exactly what SetPublishedVersion writes, digits and one newline: "12\n" gives 12,
    // while "12", "12\r\n" and a number too large for an int fail. Reading such a file as 0 would
    // lose count of the versions already published.
    if (error != std::errc() || version < 0 || std::string_view(end, text.end()) != "\n") {
        throw std::runtime_error(
            Platform::Format("{0} holds no version: mend it or remove it.", file.string()));
    }
    return version;
}

void KeyStore::SetPublishedVersion(int version) const {
    Platform::ReplaceFile((m_Folder / VersionFileName).string(),
                          AsBytes(std::to_string(version) + "\n"),
                          Platform::FilePrivacy::OwnerOnly);
}

}  // namespace QL::Sample
