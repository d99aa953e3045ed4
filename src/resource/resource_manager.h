#pragma once

#include <memory>

#include "core/framework_module.h"
#include "platform/async/task.h"
#include "resource/create_parameters.h"
#include "resource/manifest/manifest_file.h"
#include "resource/manifest/resource_info.h"
#include "resource/resource_events.h"
#include "resource/resource_manager_interface.h"
#include "resource/storage/resource_storage.h"

namespace QL::Resource {

class ResourceLoader;
class Patcher;
struct ResourceTable;

/// The resource module. A launch calls OnCreate, SetVariantRules and InitVersionList; then, on
/// Evt_VersionListInitialized, CheckAndCleanupSandbox and InitResourceLoader; and later StartPatch.
/// Before OnCreate the look-ups find nothing, and every other operation throws FrameworkException.
class ResourceManager final : public FrameworkModule, public IResourceManager {
public:
    /// A container named N is the file "N.pak".
    static constexpr std::string_view FileSystemExt = Resource::FileSystemExt;
    /// Of a container that the sandbox creates.
    static constexpr int FileSystemMaxFileCount = ResourceStorage::FileSystemMaxFileCount;
    static constexpr int FileSystemMaxBlockCount = ResourceStorage::FileSystemMaxBlockCount;
    /// In each root, and on the CDN.
    static constexpr std::string_view ResManifestFileName = Resource::ResManifestFileName;

    using CreateParameters = Resource::CreateParameters;
    using PatchState = Resource::PatchState;
    using LoadType = Resource::LoadType;
    using UpdateTag = Resource::UpdateTag;
    using ResourceId = Resource::ResourceId;
    using ResourceInfo = Resource::ResourceInfo;
    using AssetInfo = Resource::AssetInfo;
    using ResourceLoader = Resource::ResourceLoader;
    using Patcher = Resource::Patcher;

    ResourceManager();
    ~ResourceManager() override;

    /// Gets the modules that this one uses. A second call starts over, as a reload does.
    void OnCreate(CreateParameters createParam);

    /// Reads the package's manifest and the sandbox's. A sandbox whose manifest cannot be read is
    /// dropped; when the package's cannot, that is logged and no event follows. A reload first ends
    /// all loads and the patch, and unloads every asset; otherwise a patch that is running is let
    /// end, with its event, before anything is read.
    void InitVersionList(bool isReload);

    /// Drops a sandbox that belongs to another version of the application.
    void CheckAndCleanupSandbox();

    /// Builds the tables. Throws FrameworkException for a package whose manifest makes no sense.
    void InitResourceLoader();

    /// Ends in one Evt_PatchStateChanged of PatchCompleted, PatchSkipped or Failed.
    void StartPatch(std::string remoteVersionUri);

    /// Starts the download of an on-demand resource, from the CDN of the last patch.
    void UpdateResource(const ResourceInfo& resourceInfo);

    /// The launch hands over to the game's code. Until then an asset that needs what the sandbox
    /// lacks, and cannot fetch yet, loads from the package's older copy; the loads that start from
    /// now on fail or wait instead. Until the next OnCreate.
    void HandOver();

    /// For a binary that was read and then failed its reader's own check, such as a signature:
    /// whether its file in the sandbox is not what its manifest describes. Then it is dropped and
    /// on its way back, as a file that does not load is. Throws FrameworkException for one that
    /// rotted again after it was fetched anew.
    [[nodiscard]] Platform::Task<bool> CheckDamage(std::string_view binaryAssetName);

    /// That the binary passed its reader's check, so that a file fetched anew counts as healed.
    void NoteSound(std::string_view binaryAssetName);

    /// Deletes the sandbox and the download cache. A patch that is running starts over.
    void ClearAllLocalFiles();

    /// In the next update.
    void ForceUnloadUnusedAssets() { m_ForceUnloadUnused = true; }

    /// Of the manifest that the tables were built from.
    [[nodiscard]] std::string AppVersion() const;
    [[nodiscard]] int ResourceVersion() const;

    /// What the running patch has to download.
    [[nodiscard]] int UpdateListCount() const;
    [[nodiscard]] std::uint64_t UpdateFileLength() const;

    /// Under the package's root, the sandbox's, and the download cache's.
    [[nodiscard]] std::string MakeStreamingLoadPath(std::string_view assetPath) const;
    [[nodiscard]] std::string MakePersistentLoadPath(std::string_view assetPath) const;
    [[nodiscard]] std::string MakeDownloadCachePath(std::string_view assetPath) const;

    /// Without the variant rules. Nothing, or null, when absent or when there are no tables yet.
    [[nodiscard]] std::optional<AssetInfo> GetAssetInfo(std::string_view assetName) const;
    [[nodiscard]] std::shared_ptr<const ResourceInfo> GetResourceInfo(
        std::string_view assetName) const;
    [[nodiscard]] std::shared_ptr<const ResourceInfo> GetResourceInfo(
        const ResourceId& resourceId) const;

    /// Those of a resource of a manifest, whose resources are `resources`, each once, with the
    /// variant rules' target in place of an inactive variant.
    [[nodiscard]] std::vector<ResourceId> GetDependencyResourceIds(
        const ResourceManifest::Resource& resource,
        std::span<const ResourceManifest::Resource> resources) const;

    [[nodiscard]] static std::string GetResourceNameWithHash(const ResourceInfo& resourceInfo) {
        return resourceInfo.FileName();
    }

    /// Opens it on first use. One of the sandbox is created when it is missing or does not load.
    [[nodiscard]] std::shared_ptr<FileSystem::IFileSystem> GetFileSystem(
        std::string_view fileSystemName, bool storeInSandbox);

    [[nodiscard]] int Priority() const override { return 100; }
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void PrepareShutdown() override;
    void Shutdown() override;

    [[nodiscard]] HasAssetResult HasAsset(std::string_view assetName) const override;
    void LoadAsset(std::string_view assetName, const LoadAssetCallbacks& callbacks,
                   LoadAssetOptions options = {}) override;
    void UnloadAsset(const AssetHandle& asset) override;
    void LoadScene(std::string_view sceneAssetName, const LoadSceneCallbacks& callbacks,
                   LoadSceneOptions options = {}) override;
    void UnloadScene(std::string_view sceneName, const UnloadSceneCallbacks& callbacks,
                     std::any userData = {}) override;
    [[nodiscard]] std::optional<std::string> GetBinaryPath(
        std::string_view binaryAssetName) const override;
    [[nodiscard]] std::optional<BinaryStorage> GetBinaryStorage(
        std::string_view binaryAssetName) const override;
    [[nodiscard]] int GetBinaryLength(std::string_view binaryAssetName) const override;
    void LoadBinary(std::string_view binaryAssetName, const LoadBinaryCallbacks& callbacks,
                    std::any userData = {}) override;
    [[nodiscard]] std::optional<Bytes> LoadBinaryFromFileSystem(
        std::string_view binaryAssetName) override;
    int LoadBinaryFromFileSystem(std::string_view binaryAssetName, ByteSpan buffer,
                                 FileSystem::BufferRange range = {}) override;
    void SetVariantRules(const std::vector<VariantRule>& rules) override;
    [[nodiscard]] int GetResVersion() const override;

private:
    struct Parts;

    [[nodiscard]] Parts& Created() const;
    /// Null before OnCreate.
    [[nodiscard]] const ResourceTable* Table() const;
    void StartOver();

    CreateParameters m_Parameters;
    std::unique_ptr<Parts> m_Parts;
    /// Kept until the next update, since a reload may come from inside one of their callbacks.
    std::vector<std::unique_ptr<ResourceLoader>> m_RetiredLoaders;
    bool m_ForceUnloadUnused = false;
    bool m_IsShutdown = false;
};

}  // namespace QL::Resource
