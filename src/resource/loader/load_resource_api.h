#pragma once

#include "base/framework_exception.h"
#include "platform/scene/asset_archive.h"
#include "resource/load_callbacks.h"
#include "resource/storage/resource_storage.h"

namespace QL::Resource {

/// A load's failure, on its way to the failure callback.
class LoadError : public FrameworkException {
public:
    LoadError(LoadResourceStatus status, const std::string& message)
        : FrameworkException(message), m_Status(status) {}

    [[nodiscard]] LoadResourceStatus Status() const { return m_Status; }

private:
    LoadResourceStatus m_Status;
};

/// The platform's side of loading. Failures are LoadErrors. Main thread only.
namespace LoadResourceApi {

/// "Main" for "Scenes/Main.orvex" and for "Main". Empty when there is no name.
[[nodiscard]] std::string GetSceneName(std::string_view sceneAssetName);

/// Reads a whole file of the package or the sandbox.
Platform::Task<Bytes> LoadBytes(std::string path, std::stop_token stop);

/// Opens the resource's archive in the way that its load type says.
Platform::Task<std::shared_ptr<Platform::AssetArchive>> LoadArchive(ResourceStorage* storage,
                                                                    ResourceInfo info,
                                                                    std::stop_token stop);

[[nodiscard]] LoadError AssetFailure(std::string_view assetName);

Platform::Task<AssetHandle> LoadAssetAsync(Platform::Handle<Platform::AssetArchive> archive,
                                           std::string assetName, Platform::LoadProgress progress);

Platform::Task<Platform::Handle<Platform::Scene>> LoadSceneAsync(
    Platform::Handle<Platform::AssetArchive> archive, std::string sceneAssetName,
    Platform::LoadProgress progress, std::stop_token stop);

/// Reports through the callbacks instead.
Platform::Task<> UnloadScene(std::string sceneAssetName, UnloadSceneCallbacks callbacks,
                             std::any userData, std::stop_token stop);

}  // namespace LoadResourceApi
}  // namespace QL::Resource
