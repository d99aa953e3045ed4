#include "resource/load_callbacks.h"

#include <array>
#include <stdexcept>

namespace QL::Resource {
namespace {

template <class Callback>
Callback Required(Callback success, const std::string& operation) {
    return success ? std::move(success)
                   : throw std::invalid_argument(operation + " success callback is invalid.");
}

}  // namespace

std::string_view ToString(LoadResourceStatus status) {
    constexpr std::array Names = {"Success",         "NotExist",  "NotReady",
                                  "DependencyError", "TypeError", "AssetError"};
    return Names.at(static_cast<std::size_t>(status));
}

LoadAssetCallbacks::LoadAssetCallbacks(Resource::LoadAssetSuccessCallback success,
                                       Resource::LoadAssetFailureCallback failure,
                                       Resource::LoadAssetUpdateCallback update,
                                       Resource::LoadAssetDependencyAssetCallback dependencyAsset)
    : LoadAssetSuccessCallback(Required(std::move(success), "Load asset")),
      LoadAssetFailureCallback(std::move(failure)),
      LoadAssetUpdateCallback(std::move(update)),
      LoadAssetDependencyAssetCallback(std::move(dependencyAsset)) {}

LoadSceneCallbacks::LoadSceneCallbacks(Resource::LoadSceneSuccessCallback success,
                                       Resource::LoadSceneFailureCallback failure,
                                       Resource::LoadSceneUpdateCallback update,
                                       Resource::LoadSceneDependencyAssetCallback dependencyAsset)
    : LoadSceneSuccessCallback(Required(std::move(success), "Load scene")),
      LoadSceneFailureCallback(std::move(failure)),
      LoadSceneUpdateCallback(std::move(update)),
      LoadSceneDependencyAssetCallback(std::move(dependencyAsset)) {}

UnloadSceneCallbacks::UnloadSceneCallbacks(Resource::UnloadSceneSuccessCallback success,
                                           Resource::UnloadSceneFailureCallback failure)
    : UnloadSceneSuccessCallback(Required(std::move(success), "Unload scene")),
      UnloadSceneFailureCallback(std::move(failure)) {}

LoadBinaryCallbacks::LoadBinaryCallbacks(Resource::LoadBinarySuccessCallback success,
                                         Resource::LoadBinaryFailureCallback failure)
    : LoadBinarySuccessCallback(Required(std::move(success), "Load binary")),
      LoadBinaryFailureCallback(std::move(failure)) {}

LoadBytesCallbacks::LoadBytesCallbacks(Resource::LoadBytesSuccessCallback success,
                                       Resource::LoadBytesFailureCallback failure)
    : LoadBytesSuccessCallback(Required(std::move(success), "Load bytes")),
      LoadBytesFailureCallback(std::move(failure)) {}

}  // namespace QL::Resource
