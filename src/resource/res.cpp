/*
 * Forwards loads, unloads and queries to the one resource manager that Init sets, with
 * GetAssetPath turning short names into full paths. The task forms of LoadAsset and LoadBinary
 * pass a task source along as user data, and the DefaultOnLoad callbacks take it from there and
 * complete it. Overlapping binary loads of one name share a source through loadBinaryTcs.
 */
#include "resource/res.h"

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "platform/runtime/string_map.h"

namespace QL::Res {
namespace {

using namespace Resource;
using Platform::Task;
using Utility::Text::Format;

template <class T>
void Fail(const TaskSourceRef<T>& record, std::string_view format, const std::string& name,
          LoadResourceStatus status, const std::string& errorMessage) {
    record.Utcs->SetException(
        std::make_exception_ptr(FrameworkException(Format(format, name, status, errorMessage))));
}

struct State {
    Platform::Handle<IResourceManager> impl;
    // Weak, so that the map does not keep a load's record alive; the strong reference travels in
    // the user data.
    Platform::StringMap<std::weak_ptr<TaskSourceRef<Bytes>>> loadBinaryTcs;
};

State& TheState() {
    // Never freed, so that it is still there for calls made while other statics are destroyed at
    // exit.
    static auto& s_State = *new State;
    return s_State;
}

IResourceManager& Impl(const char* otherwise = "Res is not initialized.") {
    return TheState().impl ? *TheState().impl : throw FrameworkException(otherwise);
}

/// First, so that whoever is resumed and asks again starts a new load.
TaskSourceRef<Bytes>* EndBinaryLoad(const std::any& userData) {
    auto* record = TaskSourceRef<Bytes>::Of(userData);
    if (record) {
        TheState().loadBinaryTcs.erase(record->Key);
    }
    // Still valid after the erase, because the map held only a weak reference and userData holds
    // the record. Null when userData carries no such record, and the callers then do nothing.
    return record;
}

Task<AssetHandle> StartAssetLoad(const std::string& assetName, int priority) {
    IResourceManager& impl = Impl("Default LoadAssetCallbacks is not initialized.");
    // Unlike a binary load, each call gets a record of its own, even for a name that is already
    // loading.
    const auto record = TaskSourceRef<AssetHandle>::Create(assetName, {});
    impl.LoadAsset(GetAssetPath(assetName),
                   LoadAssetCallbacks(DefaultOnLoadAssetSucceed, DefaultOnLoadAssetFailed),
                   {.priority = priority, .userData = record});
    return record->Utcs->GetTask();
}

Task<Bytes> StartBinaryLoad(const std::string& binaryName) {
    IResourceManager& impl = Impl("Default LoadBinaryCallbacks is not initialized.");
    // The key is the name as it was passed, before GetAssetPath. A name seen for the first time
    // gets an empty entry, whose lock() gives null and so starts a load.
    auto& inFlight = TheState().loadBinaryTcs[binaryName];
    auto record = inFlight.lock();
    if (!record) {
        // Stored before LoadBinary is called, so that a callback that runs at once finds the entry
        // to erase. After that call inFlight may refer to an erased entry, so only the local
        // record is used. The record's Key must equal the map's key, as EndBinaryLoad erases by
        // it.
        inFlight = record = TaskSourceRef<Bytes>::Create(binaryName, {});
        impl.LoadBinary(GetAssetPath(binaryName),
                        LoadBinaryCallbacks(DefaultOnLoadBinarySucceed, DefaultOnLoadBinaryFailed),
                        record);
    }
    return record->Utcs->GetTask();
}

}  // namespace

void DefaultOnLoadAssetSucceed(const std::string& /*assetName*/, const AssetHandle& asset,
                               float /*duration*/, const std::any& userData) {
    // User data of another kind gives null here, and the result is then dropped.
    if (auto* record = TaskSourceRef<AssetHandle>::Of(userData)) {
        record->Utcs->SetResult(asset);
    }
}

void DefaultOnLoadAssetFailed(const std::string& assetName, LoadResourceStatus status,
                              const std::string& errorMessage, const std::any& userData) {
    if (auto* record = TaskSourceRef<AssetHandle>::Of(userData)) {
        Fail(*record, "Load Asset-{0} failed. {1}-{2}", assetName, status, errorMessage);
    }
}

void DefaultOnLoadBinarySucceed(const std::string& /*binaryName*/, Bytes bytes, float /*duration*/,
                                const std::any& userData) {
    if (auto* record = EndBinaryLoad(userData)) {
        record->Utcs->SetResult(std::move(bytes));
    }
}

void DefaultOnLoadBinaryFailed(const std::string& binaryName, LoadResourceStatus status,
                               const std::string& errMsg, const std::any& userData) {
    if (auto* record = EndBinaryLoad(userData)) {
        Fail(*record, "Load Binary-{0} failed. {1}-{2}", binaryName, status, errMsg);
    }
}

void Init(Platform::Handle<IResourceManager> impl) {
    TheState().impl = std::move(impl);
}

std::string GetAssetPath(std::string_view assetName) {
    // "Assets/UI/a.png" stays as it is, while "UI/a.png" becomes AssetRootPath + "/UI/a.png". The
    // test is case-sensitive.
    return assetName.starts_with("Assets/") ? std::string(assetName)
                                            : Format("{0}/{1}", AssetRootPath, assetName);
}

Task<AssetHandle> LoadAsset(std::string assetName, int priority) {
    // The name is taken by value so that the coroutine owns it across the wait.
    co_return co_await StartAssetLoad(assetName, priority);
}

Task<Bytes> LoadBinary(std::string binaryName) {
    co_return co_await StartBinaryLoad(binaryName);
}

void LoadAsset(std::string_view assetName, LoadAssetSuccessCallback onSucc,
               LoadAssetOptions options) {
    LoadAsset(assetName, LoadAssetCallbacks(std::move(onSucc)), std::move(options));
}

HasAssetResult HasAsset(std::string_view assetName) {
    return Impl().HasAsset(GetAssetPath(assetName));
}

void LoadAsset(std::string_view assetName, const LoadAssetCallbacks& callbacks,
               LoadAssetOptions options) {
    Impl().LoadAsset(GetAssetPath(assetName), callbacks, std::move(options));
}

void UnloadAsset(const AssetHandle& asset) {
    // A handle that tests false but still has an identity makes this a no-op, so handles released
    // late do not throw. With no identity either, Impl() throws as it does for the other calls.
    if (const auto& impl = TheState().impl; impl || !impl.Identity()) {
        Impl().UnloadAsset(asset);
    }
}

void LoadScene(std::string_view sceneAssetName, const LoadSceneCallbacks& callbacks,
               LoadSceneOptions options) {
    Impl().LoadScene(GetAssetPath(sceneAssetName), callbacks, std::move(options));
}

void UnloadScene(std::string_view sceneName, const UnloadSceneCallbacks& callbacks,
                 std::any userData) {
    Impl().UnloadScene(sceneName, callbacks, std::move(userData));
}

std::optional<std::string> GetBinaryPath(std::string_view binaryAssetName) {
    return Impl().GetBinaryPath(GetAssetPath(binaryAssetName));
}

std::optional<BinaryStorage> GetBinaryStorage(std::string_view binaryAssetName) {
    return Impl().GetBinaryStorage(GetAssetPath(binaryAssetName));
}

int GetBinaryLength(std::string_view binaryAssetName) {
    return Impl().GetBinaryLength(GetAssetPath(binaryAssetName));
}

void LoadBinary(std::string_view binaryAssetName, const LoadBinaryCallbacks& callbacks,
                std::any userData) {
    Impl().LoadBinary(GetAssetPath(binaryAssetName), callbacks, std::move(userData));
}

}  // namespace QL::Res
