/*
 * Rewrites paths as text, and prunes directories without files from the deepest level upwards.
 */
#include "base/utility/path.h"

#include <algorithm>
#include <filesystem>

#include "base/framework_exception.h"

namespace QL::Utility::Path {

std::string GetRegularPath(std::string_view path) {
    std::string regular(path);
    std::ranges::replace(regular, '\\', '/');
    return regular;
}

std::string GetRemotePath(std::string_view path) {
    std::string regular = GetRegularPath(path);
    if (regular.find("://") != std::string::npos) {
        return regular;
    }
    // A leading slash serves as the third one, so both forms have three before the first name.
    return (regular.starts_with('/') ? "file://" : "file:///") + regular;
}

bool RemoveEmptyDirectory(std::string_view directoryName, bool keepRoot) {
    if (directoryName.empty()) {
        throw FrameworkException("Directory name is invalid.");
    }
    try {
        bool isEmpty = true;
        for (const auto& entry : std::filesystem::directory_iterator(directoryName)) {
            // The &= evaluates its right side even after a file was found, so later siblings are
            // still pruned. The link test comes first because is_directory follows links, and the
            // recursion would then delete inside the link's target.
            isEmpty &= !entry.is_symlink() && entry.is_directory() &&
                       RemoveEmptyDirectory(entry.path().string());
        }
        return isEmpty && (keepRoot || std::filesystem::remove(directoryName));
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
}

}  // namespace QL::Utility::Path
