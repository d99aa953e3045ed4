#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/runtime/bytes.h"
#include "platform/runtime/type.h"
#include "platform/scene/object.h"

// How loads report. A load ends in exactly one success or failure, or in none when it is cancelled.
// Durations are seconds, and `userData` is the caller's own.
namespace QL::Resource {

enum class LoadResourceStatus : std::uint8_t {
    Success,
    NotExist,
    NotReady,
    DependencyError,
    TypeError,
    AssetError,
};

[[nodiscard]] std::string_view ToString(LoadResourceStatus status);

using AssetHandle = Platform::Handle<Platform::Object>;

template <class... Details>
using LoadCallback =
    std::function<void(const std::string& name, Details..., const std::any& userData)>;

/// The asset, and the duration.
using LoadAssetSuccessCallback = LoadCallback<const AssetHandle&, float>;
/// The status, and the error message.
using LoadAssetFailureCallback = LoadCallback<LoadResourceStatus, const std::string&>;
/// The progress, from 0 to 1.
using LoadAssetUpdateCallback = LoadCallback<float>;
/// The dependency's name, how many are loaded, and of how many. The system itself never calls it.
using LoadAssetDependencyAssetCallback = LoadCallback<const std::string&, int, int>;

/// The duration.
using LoadSceneSuccessCallback = LoadCallback<float>;
using LoadSceneFailureCallback = LoadAssetFailureCallback;
using LoadSceneUpdateCallback = LoadAssetUpdateCallback;
using LoadSceneDependencyAssetCallback = LoadAssetDependencyAssetCallback;

using UnloadSceneSuccessCallback = LoadCallback<>;
using UnloadSceneFailureCallback = LoadCallback<>;

/// The bytes, and the duration.
using LoadBinarySuccessCallback = LoadCallback<Bytes, float>;
using LoadBinaryFailureCallback = LoadAssetFailureCallback;

using LoadBytesSuccessCallback = LoadBinarySuccessCallback;
/// The error message.
using LoadBytesFailureCallback = LoadCallback<const std::string&>;

// Each holder throws std::invalid_argument without a success callback. The others may be empty.

struct LoadAssetCallbacks {
    explicit LoadAssetCallbacks(Resource::LoadAssetSuccessCallback success,
                                Resource::LoadAssetFailureCallback failure = {},
                                Resource::LoadAssetUpdateCallback update = {},
                                Resource::LoadAssetDependencyAssetCallback dependencyAsset = {});

    const Resource::LoadAssetSuccessCallback LoadAssetSuccessCallback;
    const Resource::LoadAssetFailureCallback LoadAssetFailureCallback;
    const Resource::LoadAssetUpdateCallback LoadAssetUpdateCallback;
    const Resource::LoadAssetDependencyAssetCallback LoadAssetDependencyAssetCallback;
};

struct LoadSceneCallbacks {
    explicit LoadSceneCallbacks(Resource::LoadSceneSuccessCallback success,
                                Resource::LoadSceneFailureCallback failure = {},
                                Resource::LoadSceneUpdateCallback update = {},
                                Resource::LoadSceneDependencyAssetCallback dependencyAsset = {});

    const Resource::LoadSceneSuccessCallback LoadSceneSuccessCallback;
    const Resource::LoadSceneFailureCallback LoadSceneFailureCallback;
    const Resource::LoadSceneUpdateCallback LoadSceneUpdateCallback;
    const Resource::LoadSceneDependencyAssetCallback LoadSceneDependencyAssetCallback;
};

struct UnloadSceneCallbacks {
    explicit UnloadSceneCallbacks(Resource::UnloadSceneSuccessCallback success,
                                  Resource::UnloadSceneFailureCallback failure = {});

    const Resource::UnloadSceneSuccessCallback UnloadSceneSuccessCallback;
    const Resource::UnloadSceneFailureCallback UnloadSceneFailureCallback;
};

struct LoadBinaryCallbacks {
    explicit LoadBinaryCallbacks(Resource::LoadBinarySuccessCallback success,
                                 Resource::LoadBinaryFailureCallback failure = {});

    const Resource::LoadBinarySuccessCallback LoadBinarySuccessCallback;
    const Resource::LoadBinaryFailureCallback LoadBinaryFailureCallback;
};

/// For the game's own use.
struct LoadBytesCallbacks {
    explicit LoadBytesCallbacks(Resource::LoadBytesSuccessCallback success,
                                Resource::LoadBytesFailureCallback failure = {});

    const Resource::LoadBytesSuccessCallback LoadBytesSuccessCallback;
    const Resource::LoadBytesFailureCallback LoadBytesFailureCallback;
};

struct LoadAssetOptions {
    /// Any when null.
    const Platform::Type* assetType = nullptr;
    /// Higher starts first.
    int priority = 0;
    std::any userData;
};

struct LoadSceneOptions {
    int priority = 0;
    std::any userData;
};

}  // namespace QL::Resource
