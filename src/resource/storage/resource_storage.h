#pragma once

#include <mutex>

#include "resource/file_system/file_system_manager.h"
#include "resource/manifest/resource_info.h"

namespace QL::Resource {

/// The three roots that resources lie under, and their containers. Any thread may call.
class ResourceStorage {
public:
    static constexpr int FileSystemMaxFileCount = 16384;
    static constexpr int FileSystemMaxBlockCount = 262144;

    ResourceStorage(std::string readOnlyPath, std::string_view persistentDataPath,
                    FileSystem::IFileSystemManager& fileSystems);

    /// Under the package's root, the sandbox's, and the download cache's.
    [[nodiscard]] std::string MakeStreamingLoadPath(std::string_view assetPath) const;
    [[nodiscard]] std::string MakePersistentLoadPath(std::string_view assetPath) const;
    [[nodiscard]] std::string MakeDownloadCachePath(std::string_view assetPath) const;

    /// Of the resource's loose file or its container, from the root and in full.
    [[nodiscard]] static std::string RelativePathOf(const ResourceInfo& info);
    [[nodiscard]] std::string PathOf(const ResourceInfo& info) const;

    /// Opens it on first use. One of the sandbox is created when it is missing or does not load.
    [[nodiscard]] std::shared_ptr<FileSystem::IFileSystem> GetFileSystem(
        std::string_view fileSystemName, bool storeInSandbox);

    void CloseSandboxFileSystems();

private:
    [[nodiscard]] std::shared_ptr<FileSystem::IFileSystem> Create(const std::string& path);

    const std::string m_ReadOnlyPath;
    const std::string m_ReadWritePath;
    const std::string m_DownloadCachePath;
    FileSystem::IFileSystemManager& m_FileSystemManager;
    /// Held from the look-up of a container to its opening.
    std::mutex m_Mutex;
};

}  // namespace QL::Resource
