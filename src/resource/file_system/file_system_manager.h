#pragma once

#include "resource/file_system/file_system_helper.h"

namespace QL::FileSystem {

/// Keeps the open containers by their paths, in which a backslash counts as a slash. A container
/// stays open until it is destroyed here or the module shuts down; whoever still holds it then gets
/// exceptions. Failures throw. Any thread may call, except to set the helper.
class IFileSystemManager {
public:
    virtual ~IFileSystemManager() = default;

    [[nodiscard]] virtual int Count() const = 0;

    /// The module lets go of the helper when that is destroyed.
    virtual void SetFileSystemHelper(Platform::Handle<IFileSystemHelper> fileSystemHelper) = 0;

    [[nodiscard]] bool HasFileSystem(std::string_view fullPath) const {
        return GetFileSystem(fullPath) != nullptr;
    }

    /// Null when it is not open.
    [[nodiscard]] virtual std::shared_ptr<IFileSystem> GetFileSystem(
        std::string_view fullPath) const = 0;
    [[nodiscard]] virtual std::vector<std::shared_ptr<IFileSystem>> GetAllFileSystems() const = 0;

    /// Replaces the file that is there. The container loads again only once it has held a file.
    virtual std::shared_ptr<IFileSystem> CreateFileSystem(std::string_view fullPath,
                                                          FileSystemAccess access, int maxFileCount,
                                                          int maxBlockCount) = 0;
    virtual std::shared_ptr<IFileSystem> LoadFileSystem(std::string_view fullPath,
                                                        FileSystemAccess access) = 0;

    virtual void DestroyFileSystem(const IFileSystem& fileSystem, bool deletePhysicalFile) = 0;
};

}  // namespace QL::FileSystem
