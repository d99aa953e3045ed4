#pragma once

#include <string>

#include "resource/download/download_manager.h"
#include "resource/file_system/file_system_manager.h"
#include "resource/resource_manager_interface.h"
#include "resource/scene_manager.h"
#include "shell/module_components.h"

// The launch scene's components for the modules of the resource system.
namespace QL {

/// Creates the resource manager before the first frame and binds Res to it; in editor resource
/// mode it creates none.
class ResourceComponent final : public ModuleComponentBase {
public:
    static void Describe(Platform::TypeBuilder& type);

    /// Null before the start, and in editor resource mode.
    [[nodiscard]] Resource::IResourceManager* ResourceManager() const {
        return m_ResourceManager.Get();
    }
    [[nodiscard]] Platform::Handle<Resource::IResourceManager> Module() const {
        return m_ResourceManager;
    }

private:
    void OnCreate() override;
    void OnStart() override;

    int m_LoadCountPerFrame = 1;
    float m_AssetExpireTime = 3;
    float m_AssetAutoReleaseInterval = 3;
    float m_ResourceExpireTime = 10;
    float m_ResourceAutoReleaseInterval = 10;
    int m_AssetPoolPriority = 0;
    int m_AssetCapacity = 1;
    int m_ResourcePoolPriority = 0;
    int m_ResourceCapacity = 1;
    float m_UnloadUnusedAssetsInterval = 300;
    Platform::Handle<Resource::IResourceManager> m_ResourceManager;
};

/// Hands the download module its agents and time-out before the first frame.
class DownloadComponent final : public ModuleComponent<Download::IDownloadManager> {
public:
    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] Download::IDownloadManager* DownloadManager() const { return Module().Get(); }

private:
    void OnStart() override;

    int m_MaxDownloadAgent = 4;
    float m_DownloadTimeout = 30;
};

/// Creates the file-system helper and hands it to its module.
class FileSystemComponent final : public ModuleComponent<FileSystem::IFileSystemManager> {
public:
    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] FileSystem::IFileSystemManager* FileSystemManager() const {
        return Module().Get();
    }

private:
    void OnCreate() override;

    std::string m_FileSystemHelperName = "QL.FileSystem.DefaultFileSystemHelper";
    /// Scenes may carry it, but what counts is whether the type name is empty.
    bool m_IsCustomFileSystemHelper = false;
    Platform::Handle<FileSystem::FileSystemHelperBase> m_CustomFileSystemHelper;
};

class SceneComponent final : public ModuleComponent<Resource::ISceneManager> {
public:
    [[nodiscard]] Resource::ISceneManager* SceneManager() const { return Module().Get(); }
};

}  // namespace QL
