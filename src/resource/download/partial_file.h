#pragma once

#include <optional>
#include <string>

#include "base/utility/crc32.h"
#include "platform/runtime/file_stream.h"

namespace QL::Download {

/// The file that a download grows in. Whatever fails, it holds a beginning of what was appended.
/// Failures throw.
class PartialFile {
public:
    /// Goes on where an existing file ends. At most `flushSize` bytes are held back from it.
    PartialFile(const std::string& path, int flushSize);

    /// Flushes, as far as the disk allows.
    ~PartialFile();

    [[nodiscard]] std::int64_t Length() const { return m_File.Position() + std::ssize(m_Buffer); }

    /// Keeps a CRC from here on, given that of what the file holds so far.
    void KeepCrc32(const Utility::Verifier::Crc32& soFar) { m_Crc32 = soFar; }
    [[nodiscard]] bool KeepsCrc32() const { return m_Crc32.has_value(); }
    [[nodiscard]] std::int32_t GetCrc32() const;

    void Append(ByteView bytes);
    void Empty();

    /// Flushes, and gives the file its name.
    void MoveTo(const std::string& path);

private:
    void Flush();

    std::string m_Path;
    Platform::FileStream m_File;
    std::size_t m_FlushSize;
    Bytes m_Buffer;
    std::optional<Utility::Verifier::Crc32> m_Crc32;
};

}  // namespace QL::Download
