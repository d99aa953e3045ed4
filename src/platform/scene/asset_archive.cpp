#include "platform/scene/asset_archive.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/async/thread_pool.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"
#include "platform/scene/audio_clip.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/text_asset.h"
#include "platform/scene/world.h"
#include "platform/services/image_decoder.h"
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

/// The assets that a ".mat" or a ".renderer" names: a material its shader, and a renderer every
/// text of its features that ends like the name of a shader, material, render texture or picture.
std::vector<std::string> DependenciesOf(std::string_view assetName, const Json& json) {
    std::vector<std::string> names;
    if (assetName.ends_with(".mat")) {
        if (json.is_object() && json.contains("shader") && json["shader"].is_string()) {
            names.push_back(json["shader"].get<std::string>());
        }
    } else if (assetName.ends_with(".renderer")) {
        const std::function<void(const Json&)> walk = [&](const Json& value) {
            if (value.is_string()) {
                const auto& text = value.get_ref<const std::string&>();
                for (const char* extension : {".glsl", ".mat", ".rendertexture", ".png"}) {
                    if (text.ends_with(extension) &&
                        std::ranges::find(names, text) == names.end()) {
                        names.push_back(text);
                    }
                }
            } else if (value.is_structured()) {
                for (const Json& item : value) {
                    walk(item);
                }
            }
        };
        walk(json);
    }
    return names;
}

std::unique_ptr<Object> DecodePicture(const std::string& name, ByteView bytes) {
    IImageDecoder* decoder = FindService<IImageDecoder>();
    if (!decoder) {
        throw std::runtime_error("No image decoder is installed, so no PNG can be read.");
    }
    DecodedImage image = decoder->DecodePng(bytes);
    return std::make_unique<Texture2D>(name, image.width, image.height, std::move(image.pixels));
}

void ExpectKeys(const Json& json, std::initializer_list<std::string_view> keys) {
    if (!json.is_object()) {
        throw JsonError("The asset must be a JSON object.");
    }
    for (const auto& [key, value] : json.items()) {
        if (std::ranges::find(keys, key) == keys.end()) {
            throw JsonError(Format("'{0}' is no key of this kind of asset.", key));
        }
    }
}

float NumberAt(const Json& json, std::string_view key) {
    if (!json.contains(key) || !json[key].is_number()) {
        throw JsonError(Format("'{0}' must be a number.", key));
    }
    return json[key].get<float>();
}

/// The member, or an empty object or array when there is none.
const Json& MemberOf(const Json& json, const char* key, bool isArray) {
    static const Json s_Object = Json::object();
    static const Json s_Array = Json::array();
    if (json.contains(key)) {
        const Json& member = json[key];
        if (member.is_array() != isArray || member.is_object() == isArray) {
            throw JsonError(Format("'{0}' must be {1}.", key, isArray ? "an array" : "an object"));
        }
        return member;
    }
    return isArray ? s_Array : s_Object;
}

std::unique_ptr<Material> MaterialFrom(const Json& json, const Shader& shader) {
    ExpectKeys(json, {"shader", "floats", "colors", "keywords"});
    auto material = std::make_unique<Material>(shader);
    for (const auto& [name, value] : MemberOf(json, "floats", false).items()) {
        if (!value.is_number()) {
            throw JsonError(Format("floats: '{0}' must be a number.", name));
        }
        material->SetFloat(PropertyToId(name), value.get<float>());
    }
    for (const auto& [name, value] : MemberOf(json, "colors", false).items()) {
        ExpectKeys(value, {"r", "g", "b", "a"});
        material->SetColor(PropertyToId(name),
                           {NumberAt(value, "r"), NumberAt(value, "g"), NumberAt(value, "b"),
                            value.contains("a") ? NumberAt(value, "a") : 1.0F});
    }
    for (const Json& keyword : MemberOf(json, "keywords", true)) {
        if (!keyword.is_string()) {
            throw JsonError("keywords: every keyword must be a text.");
        }
        material->EnableKeyword(keyword.get<std::string>());
    }
    return material;
}

std::unique_ptr<RenderTexture> RenderTextureFrom(const std::string& name, const Json& json) {
    ExpectKeys(json, {"width", "height"});
    constexpr int Largest = 8192;
    const auto side = [&](std::string_view key) {
        const float value = NumberAt(json, key);
        if (value < 1 || value > Largest || value != std::floor(value)) {
            throw JsonError(Format("'{0}' must be a whole number from 1 to {1}.", key, Largest));
        }
        return static_cast<int>(value);
    };
    return std::make_unique<RenderTexture>(name, side("width"), side("height"));
}

/// A ".mat", ".rendertexture" or ".renderer", whose dependencies are loaded.
std::unique_ptr<Object> MakeFromJson(const std::string& assetName, const Json& json,
                                     const std::map<std::string, Handle<Object>>& dependencies) {
    const std::string stem = std::filesystem::path(assetName).stem().string();
    if (assetName.ends_with(".mat")) {
        const auto* shader = dependencies.empty()
                                 ? nullptr
                                 : dynamic_cast<const Shader*>(dependencies.begin()->second.Get());
        if (!shader) {
            throw JsonError("'shader' must name a .glsl asset of the same archive.");
        }
        auto material = MaterialFrom(json, *shader);
        material->SetName(stem);
        return material;
    }
    if (assetName.ends_with(".rendertexture")) {
        return RenderTextureFrom(stem, json);
    }
    ExpectKeys(json, {"features"});
    auto renderer = std::make_unique<ScriptableRenderer>(stem);
    const JsonOptions options{.readReference = [&](const Json& name, const Type& type) -> Tracked* {
        const auto found =
            name.is_string() ? dependencies.find(name.get<std::string>()) : dependencies.end();
        Object* object = found != dependencies.end() ? found->second.Get() : nullptr;
        return object && type.IsAssignableFrom(DynamicTypeOf(*object)) ? object : nullptr;
    }};
    renderer->LoadFeatures(MemberOf(json, "features", true), options);
    return renderer;
}
}  // namespace

AssetArchive::Kind AssetArchive::KindOf(std::string_view assetName) {
    for (const char* extension : {".prefab", ".mat", ".rendertexture", ".renderer"}) {
        if (assetName.ends_with(extension)) {
            return Kind::Document;
        }
    }
    return assetName.ends_with(".png")    ? Kind::Picture
           : assetName.ends_with(".glsl") ? Kind::Program
                                          : Kind::Bytes;
}

struct AssetArchive::Entry {
    Bytes bytes;
    Json json;
    /// A picture or a shader, made on the worker.
    std::unique_ptr<Object> made;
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

Task<std::shared_ptr<AssetArchive::Entry>> AssetArchive::Read(std::string assetName, Kind kind,
                                                              LoadProgress progress) {
    return ThreadPool::Run(
        [entries = m_Entries, name = std::move(assetName), kind, progress = std::move(progress)] {
            return TryLoad(name, [&] {
                const auto stream = entries->OpenEntry(name);
                if (!stream) {
                    throw std::runtime_error("Its archive has no such entry.");
                }
                auto entry = std::make_shared<Entry>();
                entry->bytes = ReadAll(*stream, *progress);
                const std::string stem = std::filesystem::path(name).stem().string();
                switch (kind) {
                    case Kind::Document: entry->json = ParseJson(AsText(entry->bytes)); break;
                    case Kind::Picture: entry->made = DecodePicture(stem, entry->bytes); break;
                    case Kind::Program:
                        entry->made = Shader::Parse(stem, AsText(entry->bytes));
                        break;
                    case Kind::Bytes: break;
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
    const Kind kind = KindOf(assetName);
    std::shared_ptr<Entry> entry;
    if (!loaded()) {
        entry = co_await Read(assetName, kind, progress);
    }
    // Another load of it may have been quicker.
    if (!entry || loaded()) {
        co_return loaded();
    }
    // What the asset names is loaded first; one that fails fails the asset.
    std::map<std::string, Handle<Object>> dependencies;
    if (kind == Kind::Document) {
        for (const std::string& name : DependenciesOf(assetName, entry->json)) {
            auto loading = LoadAsset(name, std::make_shared<std::atomic<float>>(0.0F));
            Handle<Object> dependency = co_await std::move(loading);
            if (!dependency) {
                Console::Warning(
                    Format("'{0}' can not be loaded: it needs '{1}'.", assetName, name));
                co_return nullptr;
            }
            dependencies.emplace(name, std::move(dependency));
        }
        if (loaded()) {
            co_return loaded();
        }
    }
    const std::string stem = std::filesystem::path(assetName).stem().string();
    std::unique_ptr<Object> made;
    if (entry->made) {
        made = std::move(entry->made);
    } else if (assetName.ends_with(".prefab")) {
        Asset& asset = m_Assets[assetName];
        asset.handle = TryLoad(assetName, [&] { return &LoadPrefab(entry->json); });
        co_return asset.handle;
    } else if (assetName.ends_with(".wav")) {
        made = TryLoad(assetName, [&] { return AudioClip::FromWav(stem, entry->bytes); });
    } else if (kind == Kind::Document) {
        made =
            TryLoad(assetName, [&] { return MakeFromJson(assetName, entry->json, dependencies); });
    } else {
        made = std::make_unique<TextAsset>(stem, std::move(entry->bytes));
    }
    if (!made) {
        co_return nullptr;
    }
    Asset& asset = m_Assets[assetName];
    asset.owned = std::move(made);
    asset.handle = asset.owned.get();
    co_return asset.handle;
}

Task<Handle<Scene>> AssetArchive::LoadScene(std::string assetName, std::string sceneName,
                                            LoadProgress progress, std::stop_token /*stop*/) {
    const std::shared_ptr<Entry> entry =
        co_await Read(assetName, Kind::Document, std::move(progress));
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
