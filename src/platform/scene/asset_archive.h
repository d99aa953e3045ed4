#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>

#include "platform/async/task.h"
#include "platform/scene/scene_object.h"
#include "platform/services/archive.h"

namespace QL::Platform {

/// How much of an entry a worker has read, from 0 to 1.
using LoadProgress = std::shared_ptr<std::atomic<float>>;

/// An open archive whose entries are assets, by their full names. It owns the assets loaded from
/// it, which go at the end of the frame in which it is destroyed. Reading and parsing happen on
/// workers; what fails gives an empty result, and its reason is logged as a warning. Main thread
/// only.
class AssetArchive final : public Object {
public:
    /// Called on a worker. It may throw.
    using OpenStream = std::function<std::unique_ptr<Stream>()>;

    static Task<std::shared_ptr<AssetArchive>> Open(std::string name, OpenStream openStream);

    /// Unloads the assets of all archives that no handle refers to.
    static void UnloadUnusedAssets();

    AssetArchive(std::string name, std::shared_ptr<IArchive> entries);
    ~AssetArchive() override;

    /// A ".prefab" becomes a template SceneObject, a ".wav" an AudioClip, a ".png" a Texture2D
    /// (through the IImageDecoder service), a ".glsl" a Shader, a ".mat" a Material, a
    /// ".rendertexture" a RenderTexture, a ".renderer" a ScriptableRenderer and anything else a
    /// TextAsset (docs/formats.md). The assets that a material or a renderer names are loaded
    /// first, and one that fails fails it. An asset that is loaded already is given again.
    Task<Handle<Object>> LoadAsset(std::string assetName, LoadProgress progress);

    /// Loads the entry as a scene, beside those that are there. The scene outlasts the archive.
    Task<Handle<Scene>> LoadScene(std::string assetName, std::string sceneName,
                                  LoadProgress progress, std::stop_token stop);

    /// At the end of the frame. Does nothing for an object that is no asset of this archive.
    void UnloadAsset(const Object& asset);

private:
    /// An entry as a worker has read it.
    struct Entry;

    /// What a worker makes of an entry's bytes.
    enum class Kind { Bytes, Document, Picture, Program };

    [[nodiscard]] static Kind KindOf(std::string_view assetName);

    /// A prefab belongs to the world, every other asset to its record.
    struct Asset {
        Handle<Object> handle;
        std::unique_ptr<Object> owned;
    };

    Task<std::shared_ptr<Entry>> Read(std::string assetName, Kind kind, LoadProgress progress);

    template <class Predicate>
    void UnloadIf(Predicate isToGo);

    std::shared_ptr<IArchive> m_Entries;
    std::map<std::string, Asset> m_Assets;
};

}  // namespace QL::Platform
