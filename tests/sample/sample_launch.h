#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/runtime/file_stream.h"
#include "platform/runtime/json.h"
#include "player/captured_file.h"
#include "player/player.h"
#include "player/player_process.h"
#include "sample/services.h"
#include "sample/zip_writer.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {

/// The sample's package and CDN tree, as the build packed them.
inline const std::string SamplePackage = QL_SAMPLE_BUILD_PATH "/package";
inline const std::string SampleCdn = QL_SAMPLE_BUILD_PATH "/cdn";

/// What a launch of the sample's package fetches from the sample's CDN on a new device that
/// speaks Simplified Chinese: the manifest, and each resource of the update that it lacks.
inline const Trace FirstDownloads = {
    "/Android/ResManifest.dat", "/Android/art/scene",        "/Android/audio/bgm",
    "/Android/code/samplegame", "/Android/effects/scene",    "/Android/scenes/main",
    "/Android/text/credits",    "/Android/text/greeting.cn", "/Android/text/news"};

/// "Attribution event <token>": how the desktop's stand-in for the attribution SDK logs the event
/// `name`, by the token that the sample's package gives it.
inline std::string AttributionEvent(std::string_view name) {
    const Platform::Json player =
        Platform::ParseJson(AsText(Platform::ReadFile(SamplePackage + "/player.json").value()));
    return "Attribution event " + player.at("publishSettings")
                                      .at("attribution")
                                      .at("eventTokens")
                                      .at(name)
                                      .get<std::string>();
}

/// The files of a folder, by their names inside it.
inline Sample::Files ReadFolder(const std::filesystem::path& folder) {
    Sample::Files files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().lexically_relative(folder).string()] =
                Platform::ReadFile(entry.path().string()).value();
        }
    }
    return files;
}

/// Launches of the sample's package by ql-player against the sample's services, as ./dev run
/// does. Each test has a new device, whose data is "data" in `directory`.
class SampleLaunch : public ::testing::Test {
public:
    struct Launch {
        std::string package = SamplePackage;
        /// "done" or "handover".
        std::string until = "done";
        /// Long for a launch that is meant to reach its goal, so that one that hangs fails.
        std::string timeout = "60";
        /// The fixture's own when null.
        Sample::SampleServices* services = nullptr;
    };

protected:
    [[nodiscard]] PlayerProcess::Finished Run(const Launch& launch) {
        const Sample::SampleServices& against = launch.services ? *launch.services : services;
        return RunPlayer({"--package", launch.package, "--data", directory / "data",
                          "--account-url", against.AccountUrl(), "--headless", "--until",
                          launch.until, "--timeout", launch.timeout, "--frame-rate", "0"});
    }

    [[nodiscard]] PlayerProcess::Finished Run() { return Run(Launch{}); }

    /// The CDN's files that were asked for since the last call, without the hashes in their
    /// names, sorted.
    [[nodiscard]] static Trace Downloads(Sample::SampleServices& from) {
        Trace files;
        for (const std::string& request : from.TakeCdnRequests()) {
            files.push_back(request.substr(0, request.find('_')));
        }
        std::ranges::sort(files);
        return files;
    }

    [[nodiscard]] Trace Downloads() { return Downloads(services); }

    /// A copy of the sample's package as the folder `name` in `directory`, with its launch scene
    /// and its player.json as `change` leaves them. Answers its path.
    std::string CopyPackage(
        const std::string& name,
        const std::function<void(Platform::Json& scene, Platform::Json& player)>& change) const {
        const std::filesystem::path copy = directory / name;
        std::filesystem::copy(SamplePackage, copy, std::filesystem::copy_options::recursive);
        const auto read = [&](const char* file) {
            return Platform::ParseJson(AsText(Platform::ReadFile((copy / file).string()).value()));
        };
        Platform::Json scene = read("Launch.scene");
        Platform::Json player = read("player.json");
        change(scene, player);
        directory.Write(name + "/Launch.scene", AsBytes(scene.dump(2)));
        directory.Write(name + "/player.json", AsBytes(player.dump(2)));
        return copy;
    }

    /// The scene-set fields of the launch scene's entry component.
    static Platform::Json& EntryFields(Platform::Json& scene) {
        for (Platform::Json& component : scene.at("objects").at(0).at("components")) {
            if (component.at("type") == "QL.GameEntryComponent") {
                return component.at("fields");
            }
        }
        throw std::logic_error("The launch scene has no QL.GameEntryComponent.");
    }

    TempDirectory directory;
    Sample::SampleServices services{{.cdnRoot = SampleCdn}};
};

/// A launch of the sample run by the player in this process, headless, with a component of the
/// test in its launch scene, and a screenshot when one is named.
class SampleLaunchHere : public SampleLaunch {
protected:
    Player::Outcome RunHere(const std::string& componentType,
                            std::optional<std::string> screenshot = std::nullopt) {
        Player::Package package = Player::ReadPackage(SamplePackage);
        Platform::Json scene = Platform::ParseJson(package.launchScene);
        scene.at("objects").push_back(
            {{"name", "Test"}, {"components", Platform::Json::array({{{"type", componentType}}})}});
        package.launchScene = scene.dump();
        const std::string data = directory / "data";
        std::filesystem::create_directories(data);
        Player::ProgressReport report(out.File(), err.File(), false);
        return Player::Run({.package = SamplePackage,
                            .data = data,
                            .accountUrl = services.AccountUrl(),
                            .headless = true,
                            .screenshot = std::move(screenshot),
                            .frameRate = 0,
                            .timeout = 60},
                           package, report);
    }

    CapturedFile out;
    CapturedFile err;
};

}  // namespace QL::Testing
