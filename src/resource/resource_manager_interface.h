#pragma once

#include <optional>
#include <vector>

#include "resource/file_system/file_system.h"
#include "resource/load_callbacks.h"
#include "resource/manifest/variant_collector.h"

namespace QL::Resource {

enum class HasAssetResult : std::uint8_t {
    NotExist,
    NotReady,
    AssetOnDisk,
    AssetOnFileSystem,
    BinaryOnDisk,
    BinaryOnFileSystem,
};

/// Where a binary is stored.
struct BinaryStorage {
    bool storageInReadOnly = false;
    bool storageInFileSystem = false;
    /// Of the loose file or the container, from the package's root or the sandbox's.
    std::string relativePath;
    /// Of the entry in the container; empty for a loose file.
    std::string fileName;
};

/// Assets, scenes and binaries by their full names. An empty name throws FrameworkException; a load
/// that fails reports to its callbacks. Main thread only.
class IResourceManager {
public:
    virtual ~IResourceManager() = default;

    /// The variant rules rewrite the name first, here and in LoadAsset, GetBinaryPath,
    /// GetBinaryStorage and LoadBinary.
    [[nodiscard]] virtual HasAssetResult HasAsset(std::string_view assetName) const = 0;

    /// Each success is a use of the asset, to be ended with UnloadAsset. A load of an on-demand
    /// resource waits for its download, and goes on waiting when that fails.
    virtual void LoadAsset(std::string_view assetName, const LoadAssetCallbacks& callbacks,
                           LoadAssetOptions options = {}) = 0;

    /// Does nothing once the asset or the pools are gone.
    virtual void UnloadAsset(const AssetHandle& asset) = 0;

    /// Beside the scenes that are there. One that is loaded already succeeds without a second copy.
    virtual void LoadScene(std::string_view sceneAssetName, const LoadSceneCallbacks& callbacks,
                           LoadSceneOptions options = {}) = 0;

    /// Throws FrameworkException for a scene that is not loaded. The last one cannot be unloaded.
    virtual void UnloadScene(std::string_view sceneName, const UnloadSceneCallbacks& callbacks,
                             std::any userData = {}) = 0;

    /// Nothing, or -1, unless it is a binary that is ready. Only a loose one has a path.
    [[nodiscard]] virtual std::optional<std::string> GetBinaryPath(
        std::string_view binaryAssetName) const = 0;
    [[nodiscard]] virtual std::optional<BinaryStorage> GetBinaryStorage(
        std::string_view binaryAssetName) const = 0;
    [[nodiscard]] virtual int GetBinaryLength(std::string_view binaryAssetName) const = 0;

    /// One in a container reports before the call returns. One that is on demand and not there yet
    /// fails as NotReady, and its download starts. A failure without a callback is logged.
    virtual void LoadBinary(std::string_view binaryAssetName, const LoadBinaryCallbacks& callbacks,
                            std::any userData = {}) = 0;

    /// For a binary in a container; anything else throws FrameworkException. The second form reads
    /// as much of its beginning as fits, and answers how much. A container that lacks the entry
    /// gives nothing, and 0.
    [[nodiscard]] virtual std::optional<Bytes> LoadBinaryFromFileSystem(
        std::string_view binaryAssetName) = 0;
    virtual int LoadBinaryFromFileSystem(std::string_view binaryAssetName, ByteSpan buffer,
                                         FileSystem::BufferRange range = {}) = 0;

    /// Replaces the rules. Which resources exist follows them when the tables are next built.
    virtual void SetVariantRules(const std::vector<VariantRule>& rules) = 0;

    /// Of the newest manifest that has been read: the CDN's, the sandbox's or the package's.
    [[nodiscard]] virtual int GetResVersion() const = 0;
};

}  // namespace QL::Resource
