#pragma once

#include <string>
#include <string_view>

namespace VARO::FileUtils {

/// Appends `content` as a line. A new file, or one that `reWrite` starts afresh, first gets a
/// header with the local time and its path. Throws std::system_error.
void FileWrite(const std::string& filePath, std::string_view content, bool reWrite);

}  // namespace VARO::FileUtils
