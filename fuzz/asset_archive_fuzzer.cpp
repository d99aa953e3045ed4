#include <array>

#include <zip.h>

#include "desktop/image_decoder.h"
#include "desktop/zip_archive_service.h"
#include "desktop/zip_reader.h"
#include "frames.h"
#include "fuzzer.h"
#include "platform/render/camera.h"
#include "platform/render/render_pipeline.h"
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

/// The entry a piece at a time, without trusting the length that the zip claims for it.
Bytes ReadForwards(Stream& entry) {
    Bytes bytes;
    std::array<std::uint8_t, 4096> piece;
    while (const std::size_t count = entry.Read(piece)) {
        bytes.insert(bytes.end(), piece.begin(),
                     piece.begin() + static_cast<std::ptrdiff_t>(count));
    }
    return bytes;
}

/// A file of the package is read so, from any position: from its end back to its start, an entry
/// gives the bytes that a read from its start gave.
void ReadBackwards(ByteView zipBytes, const std::vector<std::string>& names) {
    constexpr std::size_t PieceLength = 1000;
    std::shared_ptr<Desktop::ZipReader> reader;
    if (!Fuzz::Accepts<std::runtime_error>([&] {
            reader = Desktop::ZipReader::Open(
                std::make_unique<MemoryStream>(Bytes(zipBytes.begin(), zipBytes.end())));
        })) {
        return;
    }
    for (const std::string& name : names) {
        Bytes forwards;
        if (!Fuzz::Accepts<std::runtime_error>([&] {
                if (const auto entry = reader->OpenEntry(name)) {
                    forwards = ReadForwards(*entry);
                    Require(std::ssize(forwards) == entry->Length());
                }
            })) {
            continue;
        }
        const auto entry = reader->OpenEntry(name);
        if (!entry) {
            continue;
        }
        Bytes backwards(forwards.size());
        for (std::size_t end = backwards.size(); end > 0;) {
            const std::size_t start = end - std::min(end, PieceLength);
            entry->SetPosition(static_cast<std::int64_t>(start));
            entry->ReadExactly(ByteSpan(backwards).subspan(start, end - start));
            end = start;
        }
        Require(backwards == forwards);
    }
}

/// What the player makes of a renderer: a camera's frame, recorded through its passes.
void RenderWith(ScriptableRenderer& renderer) {
    static auto& s_Camera = SceneObject::Create("Camera").AddComponent<Camera>();
    static auto& s_Pipeline = *new RenderPipeline;
    static auto& s_Context = *new ScriptableRenderContext;
    s_Camera.SetRenderer(&renderer);
    s_Pipeline.Render(s_Context, 1080, 1920);
    s_Camera.SetRenderer(nullptr);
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
    if (auto* renderer = dynamic_cast<ScriptableRenderer*>(asset.Get())) {
        RenderWith(*renderer);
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
    ReadBackwards(input, EntryNames(input));
}
