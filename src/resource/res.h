#pragma once

#include "base/reference_pool.h"
#include "platform/async/completion_source.h"
#include "resource/resource_manager_interface.h"

/// The short way to the resource module. A name that does not begin with "Assets/" is taken from
/// AssetRootPath. Before Init every call fails with FrameworkException. Main thread only.
namespace QL::Res {

using Resource::AssetHandle;

inline constexpr std::string_view AssetRootPath = "Assets/Works/Resource";

void Init(Platform::Handle<Resource::IResourceManager> impl);

[[nodiscard]] std::string GetAssetPath(std::string_view assetName);

/// A failed load throws FrameworkException, and one that the module gives up ends cancelled.
Platform::Task<AssetHandle> LoadAsset(std::string assetName, int priority = 0);

/// Loads of one name share their result while they overlap.
Platform::Task<Bytes> LoadBinary(std::string binaryName);

/// A failure is not reported.
void LoadAsset(std::string_view assetName, Resource::LoadAssetSuccessCallback onSucc,
               Resource::LoadAssetOptions options = {});

// The rest is as IResourceManager has it.
[[nodiscard]] Resource::HasAssetResult HasAsset(std::string_view assetName);
void LoadAsset(std::string_view assetName, const Resource::LoadAssetCallbacks& callbacks,
               Resource::LoadAssetOptions options = {});

/// Does nothing once the module is gone.
void UnloadAsset(const AssetHandle& asset);

void LoadScene(std::string_view sceneAssetName, const Resource::LoadSceneCallbacks& callbacks,
               Resource::LoadSceneOptions options = {});

/// The name is taken as it is.
void UnloadScene(std::string_view sceneName, const Resource::UnloadSceneCallbacks& callbacks,
                 std::any userData = {});

[[nodiscard]] std::optional<std::string> GetBinaryPath(std::string_view binaryAssetName);
[[nodiscard]] std::optional<Resource::BinaryStorage> GetBinaryStorage(
    std::string_view binaryAssetName);
[[nodiscard]] int GetBinaryLength(std::string_view binaryAssetName);
void LoadBinary(std::string_view binaryAssetName, const Resource::LoadBinaryCallbacks& callbacks,
                std::any userData = {});

/// The user data of an awaited load, as the callbacks below read it: a shared pointer to the
/// record, which returns to the reference pool when the last copy goes. When the module lets go of
/// it without a report, its task is cancelled. `Key` names the binary of a shared binary load.
template <class T>
struct TaskSourceRef final : IReference {
    using Shared = std::shared_ptr<TaskSourceRef>;

    [[nodiscard]] static Shared Create(std::string key, Platform::CompletionSource<T> utcs) {
        Shared record = ReferencePool::Acquire<TaskSourceRef>();
        record->Key = std::move(key);
        record->Utcs = std::move(utcs);
        return record;
    }

    /// Null when the user data is no such record.
    [[nodiscard]] static TaskSourceRef* Of(const std::any& userData) {
        const auto* record = std::any_cast<Shared>(&userData);
        return record ? record->get() : nullptr;
    }

    void Clear() override { Utcs.reset(); }

    std::string Key;
    std::optional<Platform::CompletionSource<T>> Utcs;
};

/// The callbacks of the awaited loads, which the game may put in holders of its own. Each acts on
/// the user data of an awaited load alone, a TaskSourceRef of AssetHandle or of Bytes, and leaves
/// any other as it is.
void DefaultOnLoadAssetSucceed(const std::string& assetName, const AssetHandle& asset,
                               float duration, const std::any& userData);
void DefaultOnLoadAssetFailed(const std::string& assetName, Resource::LoadResourceStatus status,
                              const std::string& errorMessage, const std::any& userData);
void DefaultOnLoadBinarySucceed(const std::string& binaryName, Bytes bytes, float duration,
                                const std::any& userData);
void DefaultOnLoadBinaryFailed(const std::string& binaryName, Resource::LoadResourceStatus status,
                               const std::string& errMsg, const std::any& userData);

/// For awaitable wrappers of the game's own.
template <class T>
struct AwaitDataWrap final : IReference {
    [[nodiscard]] static Pooled<AwaitDataWrap> Create(std::any userData,
                                                      Platform::CompletionSource<T> source) {
        auto wrap = ReferencePool::Acquire<AwaitDataWrap>();
        wrap->UserData = std::move(userData);
        wrap->Source = std::move(source);
        return wrap;
    }

    void Clear() override {
        UserData.reset();
        Source.reset();
    }

    std::any UserData;
    std::optional<Platform::CompletionSource<T>> Source;
};

}  // namespace QL::Res
