#include "resource/file_system/file_system_helper.h"

#include "platform/runtime/type_registry.h"
#include "resource/file_system/android_file_system_stream.h"
#include "resource/file_system/common_file_system_stream.h"

namespace QL::FileSystem {

QL_REGISTER_TYPE(DefaultFileSystemHelper);

std::unique_ptr<FileSystemStream> DefaultFileSystemHelper::CreateFileSystemStream(
    const std::string& fullPath, FileSystemAccess access, bool createNew) {
    if (fullPath.starts_with("jar:")) {
        return std::make_unique<AndroidFileSystemStream>(fullPath, access, createNew);
    }
    return std::make_unique<CommonFileSystemStream>(fullPath, access, createNew);
}

}  // namespace QL::FileSystem
