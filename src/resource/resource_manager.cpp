#include "resource/resource_manager.h"

#include "core/framework_entry.h"
#include "platform/async/thread_pool.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "resource/catalog/damage_repair.h"
#include "resource/catalog/version_lists.h"
#include "resource/loader/binary_loader.h"
#include "resource/loader/resource_loader.h"
#include "resource/patcher/patcher.h"

namespace QL::Resource {
namespace {

std::string_view Named(std::string_view name, const char* otherwise) {
    return name.empty() ? throw FrameworkException(otherwise) : name;
}

std::string_view AssetName(std::string_view name) {
    return Named(name, "Invalid param assetName");
}

std::string SceneName(std::string_view name) {
    return std::string(Named(name, "Scene asset name is invalid."));
}

std::string_view BinaryName(std::string_view name) {
    return Named(name, "Binary asset name is invalid.");
}

}  // namespace

QL_REGISTER_TYPE(ResourceManager);

struct ResourceManager::Parts {
    [[nodiscard]] std::string ApplyVariantRules(std::string_view assetName) const {
        return catalog.variants.ApplyVariantRules(assetName);
    }

    Platform::Task<> InitVersionList(std::any sender, std::stop_token stop) {
        // The patch replaces the sandbox's files and manifest, and its record, when it completes.
        co_await patcher.UntilIdle();
        co_await versionLists.Read(stop);
        events.Fire(std::move(sender),
                    Evt_VersionListInitialized::Create(catalog.sandboxVersionList.IsValid()));
    }

    Event::IEventManager& events = FrameworkEntry::GetModule<Event::IEventManager>();
    ResourceCatalog catalog;
    ResourceStorage storage{Platform::Application::GetEnvironment().streamingAssetsPath,
                            Platform::Application::GetEnvironment().persistentDataPath,
                            FrameworkEntry::GetModule<FileSystem::IFileSystemManager>()};
    Sandbox sandbox{storage};
    VersionLists versionLists{catalog, storage, sandbox};
    Patcher patcher{catalog, storage, sandbox};
    std::function<void(const ResourceInfo&)> updateResource = [this](const ResourceInfo& info) {
        patcher.UpdateResource(info);
    };
    DamageRepair repair{catalog, sandbox, updateResource};
    BinaryLoader binaries{catalog, storage, repair, updateResource};
    std::unique_ptr<ResourceLoader> loader;
};

ResourceManager::ResourceManager() = default;
ResourceManager::~ResourceManager() = default;

ResourceManager::Parts& ResourceManager::Created() const {
    return m_Parts && m_Parts->loader ? *m_Parts
                                      : throw FrameworkException("ResourceManager is not created");
}

void ResourceManager::OnCreate(CreateParameters createParam) {
    m_Parameters = std::move(createParam);
    if (!m_Parts) {
        m_Parts = std::make_unique<Parts>();
    }
    m_Parts->catalog.isLaunching = true;
    StartOver();
}

void ResourceManager::StartOver() {
    if (m_Parts->loader) {
        Shutdown();
        m_RetiredLoaders.push_back(std::move(m_Parts->loader));
    }
    m_Parts->repair.SetRelaunch(m_Parameters.Relaunch);
    m_Parts->loader = std::make_unique<ResourceLoader>(
        m_Parts->catalog, m_Parts->storage, m_Parts->repair, m_Parts->updateResource, m_Parameters);
    m_IsShutdown = false;
}

void ResourceManager::Update(float elapseSeconds, float realElapseSeconds) {
    m_RetiredLoaders.clear();
    if (m_Parts && m_Parts->loader) {
        m_Parts->loader->Update(elapseSeconds, realElapseSeconds);
    }
    if (std::exchange(m_ForceUnloadUnused, false)) {
        Platform::AssetArchive::UnloadUnusedAssets();
    }
}

// The workers use containers, whose module shuts down before this one.
void ResourceManager::PrepareShutdown() {
    if (m_Parts && m_Parts->loader) {
        m_Parts->loader->Cancel();
        m_Parts->patcher.Shutdown();
        Platform::ThreadPool::Join();
    }
}

void ResourceManager::Shutdown() {
    m_IsShutdown = true;
    if (m_Parts && m_Parts->loader) {
        m_Parts->loader->Shutdown();
        m_Parts->patcher.Shutdown();
        m_Parts->catalog.ReplaceTable({});
        Platform::AssetArchive::UnloadUnusedAssets();
    }
}

void ResourceManager::InitVersionList(bool isReload) {
    Parts& parts = Created();
    if (isReload) {
        StartOver();
    }
    parts.InitVersionList(this, parts.loader->CancellationToken()).Forget();
}

void ResourceManager::CheckAndCleanupSandbox() {
    Created().versionLists.CheckAndCleanupSandbox();
}

void ResourceManager::InitResourceLoader() {
    Parts& parts = Created();
    parts.patcher.Interrupt([&] { parts.versionLists.BuildTable(); });
}

void ResourceManager::StartPatch(std::string remoteVersionUri) {
    Created().patcher.StartPatch(std::move(remoteVersionUri));
}

void ResourceManager::UpdateResource(const ResourceInfo& resourceInfo) {
    Created().patcher.UpdateResource(resourceInfo);
}

void ResourceManager::HandOver() {
    Created().catalog.isLaunching = false;
}

Platform::Task<bool> ResourceManager::CheckDamage(std::string_view binaryAssetName) {
    Parts& parts = Created();
    const auto info =
        parts.binaries.FindReady(parts.ApplyVariantRules(BinaryName(binaryAssetName)));
    if (!info) {
        const Platform::CompletionSource<bool> unknown;
        unknown.SetResult(false);
        return unknown.GetTask();
    }
    return parts.repair.Check(*info);
}

void ResourceManager::NoteSound(std::string_view binaryAssetName) {
    Parts& parts = Created();
    if (const auto info =
            parts.binaries.FindReady(parts.ApplyVariantRules(BinaryName(binaryAssetName)))) {
        parts.repair.NoteSound(*info);
    }
}

void ResourceManager::ClearAllLocalFiles() {
    Parts& parts = Created();
    parts.patcher.Interrupt([&] {
        for (const auto& info : parts.catalog.Table().resourceInfos) {
            if (info->InSandbox) {
                parts.catalog.MarkUnready(info->ResourceId, false);
            }
        }
        Platform::Console::Guard([&] { parts.sandbox.Wipe(); });
    });
}

std::string ResourceManager::AppVersion() const {
    return std::string(Created().catalog.Table().manifest.NativeVersion());
}

int ResourceManager::ResourceVersion() const {
    return Created().catalog.Table().manifest.ResourceVersion();
}

int ResourceManager::GetResVersion() const {
    const ResourceCatalog& catalog = Created().catalog;
    return catalog.updateVersionList.IsValid()    ? catalog.updateVersionList.ResourceVersion()
           : catalog.sandboxVersionList.IsValid() ? catalog.sandboxVersionList.ResourceVersion()
                                                  : catalog.localVersionList.ResourceVersion();
}

int ResourceManager::UpdateListCount() const {
    return static_cast<int>(Created().patcher.UpdateList().size());
}

std::uint64_t ResourceManager::UpdateFileLength() const {
    return Created().patcher.UpdateFileLength();
}

std::string ResourceManager::MakeStreamingLoadPath(std::string_view assetPath) const {
    return Created().storage.MakeStreamingLoadPath(assetPath);
}

std::string ResourceManager::MakePersistentLoadPath(std::string_view assetPath) const {
    return Created().storage.MakePersistentLoadPath(assetPath);
}

std::string ResourceManager::MakeDownloadCachePath(std::string_view assetPath) const {
    return Created().storage.MakeDownloadCachePath(assetPath);
}

std::shared_ptr<FileSystem::IFileSystem> ResourceManager::GetFileSystem(
    std::string_view fileSystemName, bool storeInSandbox) {
    return Created().storage.GetFileSystem(fileSystemName, storeInSandbox);
}

const ResourceTable* ResourceManager::Table() const {
    return m_Parts ? &m_Parts->catalog.Table() : nullptr;
}

std::optional<AssetInfo> ResourceManager::GetAssetInfo(std::string_view assetName) const {
    AssetName(assetName);
    const ResourceId* id = Table() ? Table()->assetInfos.Find(assetName) : nullptr;
    return id ? std::optional(AssetInfo{std::string(assetName), *id}) : std::nullopt;
}

std::shared_ptr<const ResourceInfo> ResourceManager::GetResourceInfo(
    std::string_view assetName) const {
    AssetName(assetName);
    return Table() ? Table()->FindResourceOf(assetName) : nullptr;
}

std::shared_ptr<const ResourceInfo> ResourceManager::GetResourceInfo(
    const ResourceId& resourceId) const {
    return Table() ? Table()->FindResource(resourceId) : nullptr;
}

std::vector<ResourceId> ResourceManager::GetDependencyResourceIds(
    const ResourceManifest::Resource& resource,
    std::span<const ResourceManifest::Resource> resources) const {
    return Resource::GetDependencyResourceIds(resource, resources, Created().catalog.variants);
}

void ResourceManager::SetVariantRules(const std::vector<VariantRule>& rules) {
    VariantCollector variants;
    for (const VariantRule& rule : rules) {
        variants.RegisterVariantRule(rule.VariantGroup, rule.TargetVariant);
    }
    Created().catalog.variants = std::move(variants);
}

HasAssetResult ResourceManager::HasAsset(std::string_view assetName) const {
    using enum HasAssetResult;
    const auto info = m_Parts ? GetResourceInfo(m_Parts->ApplyVariantRules(assetName))
                              : GetResourceInfo(assetName);
    if (!info || !info->IsReady) {
        return info ? NotReady : NotExist;
    }
    if (info->UseFileSystem()) {
        return info->IsLoadFromBinary() ? BinaryOnFileSystem : AssetOnFileSystem;
    }
    return info->IsLoadFromBinary() ? BinaryOnDisk : AssetOnDisk;
}

void ResourceManager::LoadAsset(std::string_view assetName, const LoadAssetCallbacks& callbacks,
                                LoadAssetOptions options) {
    Parts& parts = Created();
    parts.loader->LoadAsset(parts.ApplyVariantRules(AssetName(assetName)), callbacks,
                            std::move(options));
}

void ResourceManager::UnloadAsset(const AssetHandle& asset) {
    if (m_IsShutdown) {
        return;
    }
    if (!asset.Identity()) {
        throw FrameworkException("Invalid param asset.");
    }
    Created().loader->UnloadAsset(asset);
}

void ResourceManager::LoadScene(std::string_view sceneAssetName,
                                const LoadSceneCallbacks& callbacks, LoadSceneOptions options) {
    Created().loader->LoadScene(SceneName(sceneAssetName), callbacks, std::move(options));
}

void ResourceManager::UnloadScene(std::string_view sceneName, const UnloadSceneCallbacks& callbacks,
                                  std::any userData) {
    Created().loader->UnloadScene(SceneName(sceneName), callbacks, std::move(userData));
}

std::optional<std::string> ResourceManager::GetBinaryPath(std::string_view binaryAssetName) const {
    const Parts& parts = Created();
    const auto info =
        parts.binaries.FindReady(parts.ApplyVariantRules(BinaryName(binaryAssetName)));
    return info && !info->UseFileSystem() ? std::optional(parts.storage.PathOf(*info))
                                          : std::nullopt;
}

std::optional<BinaryStorage> ResourceManager::GetBinaryStorage(
    std::string_view binaryAssetName) const {
    const Parts& parts = Created();
    const auto info =
        parts.binaries.FindReady(parts.ApplyVariantRules(BinaryName(binaryAssetName)));
    if (!info) {
        return std::nullopt;
    }
    return BinaryStorage{.storageInReadOnly = !info->InSandbox,
                         .storageInFileSystem = info->UseFileSystem(),
                         .relativePath = ResourceStorage::RelativePathOf(*info),
                         .fileName = info->UseFileSystem() ? info->ResourceId.FullName() : ""};
}

int ResourceManager::GetBinaryLength(std::string_view binaryAssetName) const {
    const auto info = Created().binaries.FindReady(AssetName(binaryAssetName));
    return info ? info->Length : -1;
}

void ResourceManager::LoadBinary(std::string_view binaryAssetName,
                                 const LoadBinaryCallbacks& callbacks, std::any userData) {
    Parts& parts = Created();
    parts.binaries
        .LoadBinary(parts.ApplyVariantRules(BinaryName(binaryAssetName)), callbacks,
                    std::move(userData), parts.loader->CancellationToken())
        .Forget();
}

std::optional<Bytes> ResourceManager::LoadBinaryFromFileSystem(std::string_view binaryAssetName) {
    return Created().binaries.LoadBinaryFromFileSystem(BinaryName(binaryAssetName));
}

int ResourceManager::LoadBinaryFromFileSystem(std::string_view binaryAssetName, ByteSpan buffer,
                                              FileSystem::BufferRange range) {
    return Created().binaries.LoadBinaryFromFileSystem(BinaryName(binaryAssetName), buffer, range);
}

}  // namespace QL::Resource
