/*
 * Adds text to the end of a file, which is opened anew for each call.
 */
#include "varo/utility/file_utils.h"

#include <filesystem>

#include "platform/runtime/clock.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"

namespace VARO::FileUtils {

void FileWrite(const std::string& filePath, std::string_view content, bool reWrite) {
    using namespace QL::Platform;
    // Checked before the file is opened, since creating it would hide that it was new.
    const bool isNew = reWrite || !std::filesystem::exists(filePath);
    const std::string header =
        isNew ? Format("{0}\n{1}\n\n", ToString(Clock::LocalNow()), filePath) : "";
    FileStream file(filePath, isNew ? FileMode::Create : FileMode::ReadWrite);
    // Puts the write after any existing text; a file just started has length 0.
    file.SetPosition(file.Length());
    file.Write(QL::AsBytes(Format("{0}{1}\n", header, content)));
}

}  // namespace VARO::FileUtils
