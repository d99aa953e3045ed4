/*
 * Turns resource names into paths under the package, sandbox and download cache roots, and opens
 * the containers that hold packed resources. The manager finds open containers by full path, so
 * GetFileSystem looks there first, and loads or creates one if none is open. The mutex makes that
 * look-up and opening a single step.
 */
#include "resource/storage/resource_storage.h"

#include "base/framework_exception.h"
#include "base/utility/path.h"
#include "base/utility/text.h"
#include "platform/runtime/console.h"
#include "resource/manifest/manifest_file.h"

namespace QL::Resource {
namespace {

using FileSystem::FileSystemAccess;
using FileSystem::IFileSystem;
using Utility::Text::Format;

// Adds a slash where the root lacks one: "/pkg" and "ui/a.bin" give "/pkg/ui/a.bin". An empty root
// leaves the path relative.
std::string Join(const std::string& root, std::string_view path) {
    std::string joined = root;
    joined.append(root.empty() || root.ends_with('/') ? "" : "/").append(path);
    return Utility::Path::GetRegularPath(joined);
}

}  // namespace

ResourceStorage::ResourceStorage(std::string readOnlyPath, std::string_view persistentDataPath,
                                 FileSystem::IFileSystemManager& fileSystems)
    : m_ReadOnlyPath(std::move(readOnlyPath)),
      m_ReadWritePath(Format("{0}/Sandbox/", persistentDataPath)),
      m_DownloadCachePath(Format("{0}/TempDownload/", persistentDataPath)),
      m_FileSystemManager(fileSystems) {}

std::string ResourceStorage::MakeStreamingLoadPath(std::string_view assetPath) const {
    return Join(m_ReadOnlyPath, assetPath);
}

// An empty path gives the sandbox root. Its closing slash matters to the prefix test in
// CloseSandboxFileSystems and to the directory walk in Sandbox.
std::string ResourceStorage::MakePersistentLoadPath(std::string_view assetPath) const {
    return Join(m_ReadWritePath, assetPath);
}

std::string ResourceStorage::MakeDownloadCachePath(std::string_view assetPath) const {
    return Join(m_DownloadCachePath, assetPath);
}

// Resources packed in the same container share one path, that of the container.
std::string ResourceStorage::RelativePathOf(const ResourceInfo& info) {
    return info.UseFileSystem() ? FileSystemFileName(info.FileSystemName) : info.FileName();
}

std::string ResourceStorage::PathOf(const ResourceInfo& info) const {
    return Join(info.InSandbox ? m_ReadWritePath : m_ReadOnlyPath, RelativePathOf(info));
}

std::shared_ptr<IFileSystem> ResourceStorage::GetFileSystem(std::string_view fileSystemName,
                                                            bool storeInSandbox) {
    if (fileSystemName.empty()) {
        throw FrameworkException("Invalid param fileSystemName");
    }
    const std::string path =
        Join(storeInSandbox ? m_ReadWritePath : m_ReadOnlyPath, FileSystemFileName(fileSystemName));
    // Without the lock two threads could both find the container closed and open or create it
    // twice.
    const std::scoped_lock lock(m_Mutex);
    if (auto open = m_FileSystemManager.GetFileSystem(path)) {
        return open;
    }
    // The package's containers are read-only, so one that does not load is an error for the caller
    // and is not created anew.
    if (!storeInSandbox) {
        return m_FileSystemManager.LoadFileSystem(path, FileSystemAccess::Read);
    }
    if (std::filesystem::exists(path)) {
        // Only what is wrong with the file itself is caught. A disk's error may pass.
        try {
            return m_FileSystemManager.LoadFileSystem(path, FileSystemAccess::ReadWrite);
        } catch (const FrameworkException& error) {
            Platform::Console::Warning(Format("'{0}' is created anew: {1}", path, error));
        }
    }
    return Create(path);
}

// The caller holds m_Mutex, which must not be locked again here. The directories come first, since
// the container may be the first file under its path.
std::shared_ptr<IFileSystem> ResourceStorage::Create(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    auto created = m_FileSystemManager.CreateFileSystem(
        path, FileSystemAccess::ReadWrite, FileSystemMaxFileCount, FileSystemMaxBlockCount);
    // A container that has never held a file does not load. Should even this one not fit, the next
    // launch creates the container again.
    std::ignore = created->WriteFile("EmptyFileSystemPlaceHolder", Bytes{0});
    return created;
}

void ResourceStorage::CloseSandboxFileSystems() {
    const std::scoped_lock lock(m_Mutex);
    for (const auto& fileSystem : m_FileSystemManager.GetAllFileSystems()) {
        // Package containers lie under another root and stay open.
        if (fileSystem->FullPath().starts_with(MakePersistentLoadPath({}))) {
            m_FileSystemManager.DestroyFileSystem(*fileSystem, false);
        }
    }
}

}  // namespace QL::Resource
