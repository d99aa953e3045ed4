#include "shell/resource_components.h"

#include <stdexcept>

#include "base/framework_exception.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/scene_object.h"
#include "resource/res.h"
#include "resource/resource_manager.h"
#include "shell/game_entry_component.h"
#include "shell/global_accessor.h"
#include "shell/helper.h"
#include "varo/devices/device_manager.h"

namespace QL {

QL_REGISTER_TYPE(ResourceComponent);
QL_REGISTER_TYPE(DownloadComponent);
QL_REGISTER_TYPE(FileSystemComponent);
QL_REGISTER_TYPE(SceneComponent);

void ResourceComponent::Describe(Platform::TypeBuilder& type) {
    using Self = ResourceComponent;
    type.Field("loadCountPerFrame", &Self::m_LoadCountPerFrame)
        .Field("assetExpireTime", &Self::m_AssetExpireTime)
        .Field("assetAutoReleaseInterval", &Self::m_AssetAutoReleaseInterval)
        .Field("resourceExpireTime", &Self::m_ResourceExpireTime)
        .Field("resourceAutoReleaseInterval", &Self::m_ResourceAutoReleaseInterval)
        .Field("assetPoolPriority", &Self::m_AssetPoolPriority)
        .Field("assetCapacity", &Self::m_AssetCapacity)
        .Field("resourcePoolPriority", &Self::m_ResourcePoolPriority)
        .Field("resourceCapacity", &Self::m_ResourceCapacity)
        .Field("unloadUnusedAssetsInterval", &Self::m_UnloadUnusedAssetsInterval);
}

// The module is obtained only before the first frame, once the entry component has said whether
// there is to be one.
void ResourceComponent::OnCreate() {
    ModuleComponentBase::OnCreate();
}

void ResourceComponent::OnStart() {
    const auto* entry = _G::GetComponent<GameEntryComponent>();
    if (entry && entry->EditorResourceMode()) {
        return;
    }
    m_ResourceManager = HandleToModule(FrameworkEntry::GetModule<Resource::IResourceManager>());
    auto* manager = dynamic_cast<Resource::ResourceManager*>(m_ResourceManager.Get());
    if (!manager) {
        throw FrameworkException("ResourceManager is not created");
    }
    manager->OnCreate({.ConcurrentLoadCount = m_LoadCountPerFrame,
                       .AssetCapacity = m_AssetCapacity,
                       .AssetPriority = m_AssetPoolPriority,
                       .ResourceCapacity = m_ResourceCapacity,
                       .ResourcePriority = m_ResourcePoolPriority,
                       .AssetExpireTime = m_AssetExpireTime,
                       .ResourceExpireTime = m_ResourceExpireTime,
                       .AssetAutoReleaseInterval = m_AssetAutoReleaseInterval,
                       .ResourceAutoReleaseInterval = m_ResourceAutoReleaseInterval,
                       .UnloadUnusedInterval = m_UnloadUnusedAssetsInterval,
                       .Relaunch = [] { VARO::DeviceManager::Instance().Restart(); },
                       .CancellationToken = Owner().DestroyToken()});
    Res::Init(m_ResourceManager);
}

void DownloadComponent::Describe(Platform::TypeBuilder& type) {
    type.Field("maxDownloadAgent", &DownloadComponent::m_MaxDownloadAgent)
        .Field("downloadTimeout", &DownloadComponent::m_DownloadTimeout);
}

void DownloadComponent::OnStart() {
    if (!Module()) {
        throw std::runtime_error("DownloadManager is not created.");
    }
    Module()->OnCreate({.MaxAgentCount = m_MaxDownloadAgent, .Timeout = m_DownloadTimeout});
}

void FileSystemComponent::Describe(Platform::TypeBuilder& type) {
    using Self = FileSystemComponent;
    type.Field("fileSystemHelperName", &Self::m_FileSystemHelperName)
        .Field("isCustomFileSystemHelper", &Self::m_IsCustomFileSystemHelper)
        .Field("customFileSystemHelper", &Self::m_CustomFileSystemHelper);
}

void FileSystemComponent::OnCreate() {
    ModuleComponent::OnCreate();
    auto* helper = Helper::CreateHelper(m_FileSystemHelperName, m_CustomFileSystemHelper.Get());
    if (!helper) {
        return;
    }
    if (&helper->Owner() != &Owner()) {
        helper->SetName("FileSystem Helper");
        helper->Owner().SetParent(&Owner());
    }
    Module()->SetFileSystemHelper(helper);
}

}  // namespace QL
