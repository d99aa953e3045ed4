#pragma once

#include <nlohmann/json.hpp>

#include "platform/runtime/json.h"
#include "sample/content_builder.h"
#include "sample/zip_writer.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {

/// 32 bytes, as player.json holds them.
inline constexpr std::string_view SomeKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

/// The files of a package that can be run, which a test changes where it wants a fault.
struct PackageFiles {
    Platform::Json manifest = {
        {"platform", "Android"},
        {"identifier", "com.qv.mirefen.google"},
        {"version", "1.4.27"},
        {"launchScene", "Launch.scene"},
        {"publishSettings", {{"accountService", {{"lan", "http://127.0.0.1:1"}}}}},
        {"codeSigningKey", SomeKey}};
    /// Stands for the manifest's text when set, and for the whole file when empty.
    std::optional<std::string> manifestText;
    /// A scene in which nothing happens.
    std::string scene = R"({"objects": [{"name": "Nothing"}]})";
    Sample::Files assets = {{"hello.txt", ToBytes("hello from the package")}};

    /// By name inside the package.
    [[nodiscard]] Sample::Files Contents() const {
        const auto& sceneName = manifest.find("launchScene");
        const bool isNamed = sceneName != manifest.end() && sceneName->is_string();
        Sample::Files files = {
            {isNamed ? sceneName->get<std::string>() : "Launch.scene", ToBytes(scene)}};
        if (!manifestText || !manifestText->empty()) {
            files["player.json"] = ToBytes(manifestText.value_or(manifest.dump()));
        }
        for (const auto& [name, contents] : assets) {
            files["assets/" + name] = contents;
        }
        return files;
    }

    /// Writes the package as the folder `name` in `directory`, and answers its path.
    std::string WriteFolder(const TempDirectory& directory,
                            const std::string& name = "package") const {
        for (const auto& [file, contents] : Contents()) {
            directory.Write(Platform::Format("{0}/{1}", name, file), contents);
        }
        return directory / name;
    }

    std::string WriteZip(const TempDirectory& directory,
                         const std::string& name = "package.zip") const {
        directory.Write(name, Sample::MakeZip(Contents()));
        return directory / name;
    }
};

}  // namespace QL::Testing
