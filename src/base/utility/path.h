#pragma once

#include <string>
#include <string_view>

namespace QL::Utility::Path {

/// With a slash for every backslash.
[[nodiscard]] std::string GetRegularPath(std::string_view path);

/// The "file:///" address of a local path. What has a scheme already is only made regular.
[[nodiscard]] std::string GetRemotePath(std::string_view path);

/// Removes every directory of the tree that holds no file, the root only without `keepRoot`.
/// Answers whether the whole tree held none; a missing directory and any error answer false. A
/// symbolic link inside the tree counts as a file.
bool RemoveEmptyDirectory(std::string_view directoryName, bool keepRoot = false);

}  // namespace QL::Utility::Path
