/*
 * Turns a resource's record into an open archive, and an archive into assets and scenes, through
 * coroutines that throw LoadError when a step yields nothing. LoadArchive describes the stored
 * bytes in a shared Source, and hands the archive a function that opens them in place, through an
 * unmasking stream or from memory. LoadSceneAsync and UnloadScene both derive the scene's name
 * with GetSceneName, so a scene is unloaded under the name that it was loaded by.
 */
#include "resource/loader/load_resource_api.h"

#include "base/utility/path.h"
#include "base/utility/text.h"
#include "platform/runtime/memory_stream.h"
#include "platform/runtime/slice_stream.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/http.h"
#include "platform/services/service.h"
#include "resource/loader/resource_mask.h"

namespace QL::Resource::LoadResourceApi {
namespace {

using Platform::AssetArchive;
using Platform::Handle;
using Platform::Stream;
using Platform::Task;
using Utility::Text::Format;
using enum LoadResourceStatus;

/// Where a resource's stored bytes are, for a worker to fetch.
struct Source {
    // Without a container the whole file is the resource. With one, the stream is narrowed to the
    // entry, so that position 0 is the resource's first byte. EncryptFileStream relies on this,
    // because it unmasks by position.
    [[nodiscard]] std::unique_ptr<Stream> OpenInPlace() const {
        auto file = Platform::GetService<Platform::IArchiveService>().OpenFile(path);
        if (!container) {
            return file;
        }
        const FileSystem::FileInfo entry = container->GetFileInfo(info.ResourceId.FullName());
        if (!entry.IsValid()) {
            FailAsMissing();
        }
        return std::make_unique<Platform::SliceStream>(std::move(file), entry.Offset(),
                                                       entry.Length());
    }

    // A container's entry is read only now, when the stream is opened, while LoadArchive must
    // already have filled in the bytes of a loose file. They are unmasked in place and then moved
    // into the stream, so the source does not keep them.
    [[nodiscard]] std::unique_ptr<Stream> OpenInMemory() {
        if (container) {
            bytes = container->ReadFile(info.ResourceId.FullName());
        }
        if (!bytes) {
            FailAsMissing();
        }
        DecryptResource(*bytes, info);
        return std::make_unique<Platform::MemoryStream>(std::move(*bytes));
    }

    [[noreturn]] void FailAsMissing() const {
        throw FrameworkException(Format("'{0}' has no such entry.", path));
    }

    ResourceInfo info;
    std::string path;
    /// Null for a loose file.
    std::shared_ptr<FileSystem::IFileSystem> container;
    /// A loose file's, once they are read.
    std::optional<Bytes> bytes;
};

}  // namespace

std::string GetSceneName(std::string_view sceneAssetName) {
    // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole string is kept.
    const std::string_view name = sceneAssetName.substr(sceneAssetName.rfind('/') + 1);
    const std::size_t extension = name.rfind(".orvex");
    // A name without the extension gives npos, which is also greater than 0, and substr then keeps
    // all of it.
    return std::string(extension > 0 ? name.substr(0, extension) : name);
}

Task<Bytes> LoadBytes(std::string path, std::stop_token stop) {
    auto fetching = Platform::Fetch({.url = Utility::Path::GetRemotePath(path)}, stop);
    Platform::HttpResponse response = co_await std::move(fetching);
    // Every result but Success is reported as NotExist, with the response's own error as the
    // message.
    if (response.result != Platform::HttpResult::Success) {
        throw LoadError(NotExist, response.error);
    }
    co_return std::move(response.body);
}

Task<std::shared_ptr<AssetArchive>> LoadArchive(ResourceStorage* storage, ResourceInfo info,
                                                std::stop_token stop) {
    // Shared with the opening function below, so it lasts as long as that function does, whatever
    // becomes of this coroutine.
    const auto source = std::make_shared<Source>(Source{info, storage->PathOf(info)});
    if (info.UseFileSystem()) {
        try {
            source->container = storage->GetFileSystem(info.FileSystemName, info.InSandbox);
        } catch (const std::exception& error) {
            // Turned into a LoadError, so that the failure carries a status for the failure
            // callback.
            throw LoadError(NotExist, error.what());
        }
    }

    AssetArchive::OpenStream open;
    std::string from;
    if (info.LoadType == LoadType::LoadFromFile) {
        from = source->path;
        open = [source] { return source->OpenInPlace(); };
    } else if (info.LoadType == LoadType::LoadFromStreamAndDecrypt) {
        from = "stream";
        open = [source] {
            return std::make_unique<EncryptFileStream>(source->OpenInPlace(),
                                                       source->info.HashCode);
        };
    } else {
        // A loose file is fetched here, where the coroutine can wait for it. The other cases need
        // no bytes until the stream is opened.
        if (!source->container) {
            source->bytes = co_await LoadBytes(source->path, stop);
        }
        from = "memory";
        open = [source] { return source->OpenInMemory(); };
    }

    auto archive = co_await AssetArchive::Open(info.ResourceId.FullName(), std::move(open));
    if (!archive) {
        throw LoadError(NotExist, Format("Failed to load ab from {0}", from));
    }
    co_return archive;
}

LoadError AssetFailure(std::string_view assetName) {
    return {AssetError, Format("Failed to load asset {0}", assetName)};
}

Task<AssetHandle> LoadAssetAsync(Handle<AssetArchive> archive, std::string assetName,
                                 Platform::LoadProgress progress) {
    const AssetHandle asset = co_await archive->LoadAsset(assetName, std::move(progress));
    if (!asset) {
        throw AssetFailure(assetName);
    }
    co_return asset;
}

Task<Handle<Platform::Scene>> LoadSceneAsync(Handle<AssetArchive> archive,
                                             std::string sceneAssetName,
                                             Platform::LoadProgress progress,
                                             std::stop_token stop) {
    const std::string sceneName = GetSceneName(sceneAssetName);
    // "Scenes/" has nothing after its slash, for example, and is refused before the archive is
    // asked.
    if (sceneName.empty()) {
        throw LoadError(AssetError, Format("Scene name '{0}' is invalid.", sceneAssetName));
    }
    const auto scene =
        co_await archive->LoadScene(sceneAssetName, sceneName, std::move(progress), stop);
    if (!scene) {
        throw LoadError(AssetError, Format("Can not load scene asset '{0}' from asset bundle.",
                                           sceneAssetName));
    }
    co_return scene;
}

// The arguments are taken by value because they are used after the coroutine has been suspended,
// when the caller's own may be gone.
Task<> UnloadScene(std::string sceneAssetName, UnloadSceneCallbacks callbacks, std::any userData,
                   std::stop_token /*stop*/) {
    const bool isUnloaded = co_await Platform::UnloadScene(GetSceneName(sceneAssetName));
    if (isUnloaded) {
        callbacks.UnloadSceneSuccessCallback(sceneAssetName, userData);
    } else if (callbacks.UnloadSceneFailureCallback) {
        callbacks.UnloadSceneFailureCallback(sceneAssetName, userData);
    }
}

}  // namespace QL::Resource::LoadResourceApi
