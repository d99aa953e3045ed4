#include "platform/scene/asset_archive.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/async/thread_pool.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"
#include "platform/scene/audio_clip.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/text_asset.h"
#include "platform/scene/world.h"
#include "platform/services/service.h"

namespace QL::Platform {
namespace {

std::set<AssetArchive*>& OpenArchives() {
    static auto& s_Archives = *new std::set<AssetArchive*>;
    return s_Archives;
}

/// An empty result when `load` throws.
template <class Load>
auto TryLoad(std::string_view name, Load load) -> decltype(load()) {
    try {
        return load();
    } catch (const std::exception& error) {
        Console::Warning(Format("'{0}' can not be loaded: {1}", name, error));
        return nullptr;
    }
}

/// The buffer grows with what is really there, whatever length the entry claims.
Bytes ReadAll(Stream& entry, std::atomic<float>& progress) {
    constexpr std::int64_t PieceLength = 1 << 20;
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(std::min(entry.Length(), 64 * PieceLength)));
    while (const auto count = static_cast<std::size_t>(std::min(entry.Remaining(), PieceLength))) {
        bytes.resize(bytes.size() + count);
        entry.ReadExactly(ByteSpan(bytes).last(count));
        progress = static_cast<float>(bytes.size()) / static_cast<float>(entry.Length());
    }
    return bytes;
}

}  // namespace

struct AssetArchive::Entry {
    Bytes bytes;
    Json json;
};

AssetArchive::AssetArchive(std::string name, std::shared_ptr<IArchive> entries)
    : Object(std::move(name)), m_Entries(std::move(entries)) {
    OpenArchives().insert(this);
}

AssetArchive::~AssetArchive() {
    Expire();
    OpenArchives().erase(this);
    UnloadIf([](const Object&) { return true; });
}

Task<std::shared_ptr<AssetArchive>> AssetArchive::Open(std::string name, OpenStream openStream) {
    auto opening = ThreadPool::Run([name, openStream = std::move(openStream)] {
        return TryLoad(name,
                       [&] { return GetService<IArchiveService>().OpenArchive(openStream()); });
    });
    std::shared_ptr<IArchive> entries = co_await std::move(opening);
    co_return entries ? std::make_shared<AssetArchive>(std::move(name), std::move(entries))
                      : nullptr;
}

Task<std::shared_ptr<AssetArchive::Entry>> AssetArchive::Read(std::string assetName, bool isJson,
                                                              LoadProgress progress) {
    return ThreadPool::Run(
        [entries = m_Entries, name = std::move(assetName), isJson, progress = std::move(progress)] {
            return TryLoad(name, [&] {
                const auto stream = entries->OpenEntry(name);
                if (!stream) {
                    throw std::runtime_error("Its archive has no such entry.");
                }
                auto entry = std::make_shared<Entry>();
                entry->bytes = ReadAll(*stream, *progress);
                if (isJson) {
                    entry->json = ParseJson(AsText(entry->bytes));
                }
                return entry;
            });
        });
}

Task<Handle<Object>> AssetArchive::LoadAsset(std::string assetName, LoadProgress progress) {
    const auto loaded = [&] {
        const auto found = m_Assets.find(assetName);
        return found != m_Assets.end() ? found->second.handle.Get() : nullptr;
    };
    const bool isPrefab = assetName.ends_with(".prefab");
    std::shared_ptr<Entry> entry;
    if (!loaded()) {
        entry = co_await Read(assetName, isPrefab, progress);
    }
    // Another load of it may have been quicker.
    if (!entry || loaded()) {
        co_return loaded();
    }
    Asset& asset = m_Assets[assetName];
    if (isPrefab) {
        asset.handle = TryLoad(assetName, [&] { return &LoadPrefab(entry->json); });
    } else if (assetName.ends_with(".wav")) {
        asset.owned = TryLoad(assetName, [&] {
            return AudioClip::FromWav(std::filesystem::path(assetName).stem().string(),
                                      entry->bytes);
        });
        asset.handle = asset.owned.get();
    } else {
        asset.owned = std::make_unique<TextAsset>(std::filesystem::path(assetName).stem().string(),
                                                  std::move(entry->bytes));
        asset.handle = asset.owned.get();
    }
    co_return asset.handle;
}

Task<Handle<Scene>> AssetArchive::LoadScene(std::string assetName, std::string sceneName,
                                            LoadProgress progress, std::stop_token /*stop*/) {
    const std::shared_ptr<Entry> entry = co_await Read(assetName, true, std::move(progress));
    if (!entry) {
        co_return nullptr;
    }
    co_return TryLoad(assetName, [&] { return &LoadSceneAdditively(sceneName, entry->json); });
}

template <class Predicate>
void AssetArchive::UnloadIf(Predicate isToGo) {
    for (auto next = m_Assets.begin(); next != m_Assets.end();) {
        if (const Object* object = next->second.handle.Get(); object && !isToGo(*object)) {
            ++next;
            continue;
        }
        if (Asset& asset = next->second; asset.owned) {
            World::Get().DoomAsset(std::move(asset.owned));
        } else if (asset.handle) {
            static_cast<SceneObject&>(*asset.handle).Destroy();
        }
        next = m_Assets.erase(next);
    }
}

void AssetArchive::UnloadAsset(const Object& asset) {
    UnloadIf([&](const Object& object) { return &object == &asset; });
}

void AssetArchive::UnloadUnusedAssets() {
    for (AssetArchive* archive : OpenArchives()) {
        // The one handle is the archive's own.
        archive->UnloadIf([](const Object& object) { return object.HandleCount() == 1; });
    }
}

}  // namespace QL::Platform
