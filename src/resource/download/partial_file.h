#pragma once

#include <optional>
#include <string>

#include "base/utility/crc32.h"
#include "platform/runtime/file_stream.h"

namespace QL::Download {

/// The file that a download grows in. Every append goes to the disk as it is: a PartialFileWriter
/// gathers the pieces. Whatever fails, the file holds a beginning of what was appended. Failures
/// throw.
class PartialFile {
public:
    /// Goes on where an existing file ends.
    explicit PartialFile(const std::string& path);

    [[nodiscard]] std::int64_t Length() const { return m_File.Position(); }

    /// Keeps a CRC from here on, given that of what the file holds so far.
    void KeepCrc32(const Utility::Verifier::Crc32& soFar) { m_Crc32 = soFar; }
    [[nodiscard]] bool KeepsCrc32() const { return m_Crc32.has_value(); }
    [[nodiscard]] std::int32_t GetCrc32() const;

    void Append(ByteView bytes);
    void Empty();

    /// Gives the file its name.
    void MoveTo(const std::string& path);

private:
    std::string m_Path;
    Platform::FileStream m_File;
    std::optional<Utility::Verifier::Crc32> m_Crc32;
};

}  // namespace QL::Download
