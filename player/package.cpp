/*
 * Turns a folder or a zip into a checked Package. ReadPackage first settles where the package lies
 * and of which kind it is, then parses its manifest and takes the fields one after another, so the
 * first bad field is the one that gets reported. Files hides the difference between folder and zip
 * from it, and Fields puts the file and the key into each refusal.
 */
#include "player/package.h"

#include <array>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "desktop/zip_reader.h"
#include "platform/runtime/base64.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/json.h"
#include "platform/runtime/signed_image.h"

namespace QL::Player {
namespace {

namespace fs = std::filesystem;
using Platform::Format;
using Platform::Json;
using Platform::Application::RuntimePlatform;

constexpr std::string_view Manifest = "player.json";

constexpr std::array Platforms = {RuntimePlatform::Android,       RuntimePlatform::IPhonePlayer,
                                  RuntimePlatform::WindowsPlayer, RuntimePlatform::WindowsEditor,
                                  RuntimePlatform::OSXPlayer,     RuntimePlatform::OSXEditor,
                                  RuntimePlatform::LinuxPlayer,   RuntimePlatform::WebGLPlayer};

/// The fields of player.json, each checked as it is read.
class Fields {
public:
    Fields(const Json& json, std::string file) : m_Json(json), m_File(std::move(file)) {}

    [[nodiscard]] const Json& Get(std::string_view key) const {
        const auto found = m_Json.find(key);
        if (found == m_Json.end()) {
            Fail(key, "is missing");
        }
        return *found;
    }

    [[nodiscard]] std::string Text(std::string_view key) const {
        const Json& value = Get(key);
        if (!value.is_string()) {
            Fail(key, "is not a text");
        }
        auto text = value.get<std::string>();
        if (text.empty()) {
            Fail(key, "is empty");
        }
        return text;
    }

    // Being noreturn, it lets Get go on to dereference its iterator, and lets PlatformNamed end
    // without a value.
    [[noreturn]] void Fail(std::string_view key, std::string_view problem) const {
        throw PackageError(Format("{0}: \"{1}\" {2}", m_File, key, problem));
    }

private:
    // Refers to the caller's JSON, which must outlive this object and the references that Get
    // hands out.
    const Json& m_Json;
    std::string m_File;
};

// Compares the text with the name of each entry in Platforms and gathers the names it passes over,
// so that a refusal can list all that would have been accepted.
RuntimePlatform PlatformNamed(const Fields& fields) {
    const std::string name = fields.Text("platform");
    std::string names;
    for (const RuntimePlatform platform : Platforms) {
        if (Platform::Application::ToString(platform) == name) {
            return platform;
        }
        names +=
            (names.empty() ? "" : ", ") + std::string(Platform::Application::ToString(platform));
    }
    fields.Fail("platform", Format("is none of {0}: {1}", names, name));
}

/// The scene lies beside player.json, and a name must not lead out of the package.
bool IsInside(const std::string& name) {
    const fs::path path(name);
    // A backslash is an ordinary character in a POSIX path and would not split it into parts, so
    // the loop below could not see a ".." written with one.
    if (path.empty() || !path.is_relative() || path.has_root_name() ||
        name.find('\\') != std::string::npos) {
        return false;
    }
    // Whole parts are compared: "a/../b.json" is refused, while "scene..json" passes.
    for (const fs::path& part : path) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

/// The files of a folder or of a zip, read whole.
class Files {
public:
    // Fills in the location and isZip of the package it is given, so it has to be made before
    // Describe or StreamingAssetsPath is called on that package.
    explicit Files(Package& package) : m_Package(package) {
        std::error_code error;
        // With an error code given, a failed lookup throws nothing and leaves a status that does
        // not count as existing.
        const fs::file_status status = fs::status(package.path, error);
        if (!fs::exists(status)) {
            throw PackageError(Format("{0}: there is no such folder or zip", package.path));
        }
        package.location = fs::absolute(package.path).lexically_normal().string();
        // Normalising keeps a slash at the end, so "/games/pack/" is cut to "/games/pack" and a
        // name can be joined with exactly one. The root "/" stays as it is.
        if (package.location.size() > 1 && package.location.ends_with('/')) {
            package.location.pop_back();
        }
        package.isZip = !fs::is_directory(status);
        if (!package.isZip) {
            return;
        }
        try {
            m_Zip = Desktop::ZipReader::Open(package.location);
        } catch (const std::exception& failure) {
            throw PackageError(
                Format("{0}: is no folder, and no zip: {1}", package.path, failure.what()));
        }
    }

    /// Nothing when there is no such file.
    [[nodiscard]] std::optional<std::string> Read(const std::string& name) const try {
        if (m_Zip) {
            const auto entry = m_Zip->OpenEntry(name);
            return entry ? std::optional(std::string(AsText(entry->ReadToEnd()))) : std::nullopt;
        }
        const std::string path = m_Package.location + "/" + name;
        // A directory of that name counts as no file, not as a failed read.
        if (fs::is_directory(path)) {
            return std::nullopt;
        }
        const auto bytes = Platform::ReadFile(path);
        return bytes ? std::optional(std::string(AsText(*bytes))) : std::nullopt;
    } catch (const std::exception& failure) {
        throw PackageError(
            Format("{0}: can not be read: {1}", m_Package.Describe(name), failure.what()));
    }

private:
    const Package& m_Package;
    // Null for a folder, which is how Read tells the two kinds apart.
    std::shared_ptr<Desktop::ZipReader> m_Zip;
};

}  // namespace

std::string Package::StreamingAssetsPath() const {
    return isZip ? Format("jar:file://{0}!/assets", location) : location + "/assets";
}

std::string Package::Describe(std::string_view name) const {
    return isZip ? Format("{0}!/{1}", path, name) : (fs::path(path) / name).string();
}

Package ReadPackage(const std::string& path) {
    Package package{.path = path};
    const Files files(package);
    // Named only now, because Describe depends on isZip, which Files has just set.
    const std::string file = package.Describe(Manifest);
    const std::optional<std::string> text = files.Read(std::string(Manifest));
    if (!text) {
        throw PackageError(Format("{0}: is missing", file));
    }
    Json json;
    try {
        json = Platform::ParseJson(*text);
    } catch (const Platform::JsonError& error) {
        throw PackageError(Format("{0}: is not JSON: {1}", file, error.what()));
    }
    if (!json.is_object()) {
        throw PackageError(Format("{0}: holds no JSON object", file));
    }
    const Fields fields(json, file);

    package.platform = PlatformNamed(fields);
    package.identifier = fields.Text("identifier");
    package.version = fields.Text("version");

    package.launchSceneName = fields.Text("launchScene");
    // Tested before the file is read, so a name such as "../other.json" never gets as far as being
    // opened.
    if (!IsInside(package.launchSceneName)) {
        fields.Fail("launchScene",
                    "is no file name inside the package: " + package.launchSceneName);
    }
    std::optional<std::string> scene = files.Read(package.launchSceneName);
    if (!scene) {
        fields.Fail("launchScene", "names a file that is not there: " + package.launchSceneName);
    }
    package.launchScene = std::move(*scene);

    const Json& settings = fields.Get("publishSettings");
    if (!settings.is_object()) {
        fields.Fail("publishSettings", "is not a JSON object");
    }
    try {
        // Unknown keys are refused so that a misspelt setting is reported instead of being passed
        // over.
        Platform::ReadJson(settings, Platform::ObjectRef::To(package.publishSettings),
                           {.rejectUnknownKeys = true});
    } catch (const Platform::JsonError& error) {
        fields.Fail("publishSettings", Format("does not fit: {0}", error.what()));
    }
    if (package.publishSettings.accountAnswerLimit == 0) {
        fields.Fail("publishSettings",
                    "has an accountAnswerLimit of 0, which refuses every answer");
    }

    std::optional<Bytes> key = Platform::FromBase64(fields.Text("codeSigningKey"));
    // Text that does not decode and a key of the wrong length get the same message.
    if (!key || key->size() != Platform::SignedImage::PublicKeyLength) {
        fields.Fail("codeSigningKey",
                    Format("is not Base64 of {0} bytes", Platform::SignedImage::PublicKeyLength));
    }
    package.codeSigningKey = std::move(*key);
    return package;
}

}  // namespace QL::Player
