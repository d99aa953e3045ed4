#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/runtime/bytes.h"
#include "platform/scene/application.h"
#include "varo/publish_settings.h"

namespace QL::Player {

/// What a package holds beside its streaming files (docs/formats.md, "The package").
struct Package {
    /// As given, for messages.
    std::string path;
    /// Absolute.
    std::string location;
    bool isZip = false;

    Platform::Application::RuntimePlatform platform{};
    std::string identifier;
    std::string version;
    /// The name of the launch scene beside player.json, and its text.
    std::string launchSceneName;
    std::string launchScene;
    VARO::PublishSettings publishSettings;
    Bytes codeSigningKey;

    /// How the system reaches "assets/": a directory, or a "jar:file://" address into the zip.
    [[nodiscard]] std::string StreamingAssetsPath() const;

    /// How a message names one of the package's files.
    [[nodiscard]] std::string Describe(std::string_view name) const;
};

/// A package that cannot be run. The message is one line that names the file, and the field.
class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads player.json and the launch scene's text, and checks every field. Throws PackageError.
[[nodiscard]] Package ReadPackage(const std::string& path);

}  // namespace QL::Player
