#pragma once

#include <filesystem>
#include <string_view>

#include "sample/packer/code_signing.h"

namespace QL::Sample {

/// What a game keeps outside any build folder and any clone: the private code-signing key, which
/// the devices in the field trust, and the last version that it published. It is the folder
/// <root>/<identifier>/, readable by its owner alone. Failures throw std::runtime_error.
class KeyStore {
public:
    /// $QL_KEY_STORE, or else ${XDG_CONFIG_HOME:-$HOME/.config}/ql/keys.
    [[nodiscard]] static std::filesystem::path DefaultRoot();

    KeyStore(const std::filesystem::path& root, std::string_view identifier);

    [[nodiscard]] const std::filesystem::path& Folder() const { return m_Folder; }

    /// Made on the first call, and the same ever after.
    [[nodiscard]] CodeSigningKey SigningKey() const;

    /// 0 before the first publication.
    [[nodiscard]] int PublishedVersion() const;
    void SetPublishedVersion(int version) const;

private:
    std::filesystem::path m_Folder;
};

}  // namespace QL::Sample
