#include <zip.h>

#include "desktop/image_decoder.h"
#include "desktop/zip_archive_service.h"
#include "frames.h"
#include "fuzzer.h"
#include "platform/runtime/memory_stream.h"
#include "platform/scene/asset_archive.h"
#include "platform/scene/audio_clip.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_object.h"
#include "platform/services/service.h"

namespace QL::Platform {
namespace {

using Fuzz::Require;

/// The names in the zip's directory, as the library reads them; none when it reads no directory.
std::vector<std::string> EntryNames(ByteView zipBytes) {
    constexpr zip_int64_t MostEntries = 16;
    std::vector<std::string> names;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
        zip_source_free(source);
    } else {
        for (zip_int64_t i = 0; i < std::min(zip_get_num_entries(zip, 0), MostEntries); ++i) {
            if (const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0)) {
                names.emplace_back(name);
            }
        }
        zip_discard(zip);
    }
    zip_error_fini(&error);
    return names;
}

/// Loads the entry as its name says, and again, which gives the same asset.
void LoadAsset(AssetArchive& archive, const std::string& name) {
    const auto progress = std::make_shared<std::atomic<float>>(0.0F);
    auto loading = archive.LoadAsset(name, progress);
    const Handle<Object> asset = Fuzz::Settle(loading);
    if (!asset) {
        return;
    }
    Require(*progress >= 0 && *progress <= 1);
    if (const auto* clip = dynamic_cast<const AudioClip*>(asset.Get())) {
        Require((clip->Channels() == 1 || clip->Channels() == 2) && clip->Frequency() > 0 &&
                std::ssize(clip->Samples()) % clip->Channels() == 0);
    }
    auto again = archive.LoadAsset(name, progress);
    Require(Fuzz::Settle(again).Get() == asset.Get());
}

void LoadScene(AssetArchive& archive, const std::string& name) {
    auto loading =
        archive.LoadScene(name, "Fuzzed", std::make_shared<std::atomic<float>>(0.0F), {});
    if (Fuzz::Settle(loading)) {
        FrameLoop::Step(0.25F);
        auto unloading = UnloadScene("Fuzzed");
        Require(Fuzz::Settle(unloading));
    }
}

}  // namespace
}  // namespace QL::Platform

/// A zip whose entries are assets: each is read as its name says (a prefab, a clip, a picture, a
/// shader, a material and what it names, ...), all but prefabs and pictures also as a scene, and
/// all of them go with the archive.
void QL::Fuzz::TestInput(ByteView input) {
    using namespace Platform;
    static const bool s_Installed = [] {
        SilenceConsole();
        InstallService<IArchiveService>(Desktop::MakeZipArchiveService());
        InstallService<IImageDecoder>(Desktop::MakeImageDecoder());
        return true;
    }();
    std::ignore = s_Installed;

    Bytes zipBytes(input.begin(), input.end());
    auto opening = AssetArchive::Open(
        "fuzzed", [zipBytes] { return std::make_unique<MemoryStream>(zipBytes); });
    std::shared_ptr<AssetArchive> archive = Settle(opening);
    if (!archive) {
        return;
    }
    for (const std::string& name : EntryNames(input)) {
        LoadAsset(*archive, name);
        if (!name.ends_with(".prefab") && !name.ends_with(".wav") && !name.ends_with(".png")) {
            LoadScene(*archive, name);
        }
    }
    archive.reset();
    FrameLoop::Step(0);
}
