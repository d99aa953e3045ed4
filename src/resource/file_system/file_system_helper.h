#pragma once

#include <memory>

#include "platform/scene/component.h"
#include "resource/file_system/file_system.h"
#include "resource/file_system/file_system_stream.h"

namespace QL::FileSystem {

/// Turns a container's path into its stream. It is also called from the patcher's workers.
class IFileSystemHelper {
public:
    virtual ~IFileSystemHelper() = default;

    [[nodiscard]] virtual std::unique_ptr<FileSystemStream> CreateFileSystemStream(
        const std::string& fullPath, FileSystemAccess access, bool createNew) = 0;
};

/// Helpers are components, so that the launch scene can choose and configure one.
class FileSystemHelperBase : public Platform::Component, public IFileSystemHelper {};

/// Reads "jar:" addresses out of the Android package, and takes all else as ordinary files.
class DefaultFileSystemHelper : public FileSystemHelperBase {
public:
    [[nodiscard]] std::unique_ptr<FileSystemStream> CreateFileSystemStream(
        const std::string& fullPath, FileSystemAccess access, bool createNew) override;
};

}  // namespace QL::FileSystem
