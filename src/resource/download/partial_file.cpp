/*
 * Appends to a partial file on disk and, where asked, keeps a CRC-32 in step with the appended
 * bytes.
 */
#include "resource/download/partial_file.h"

#include <filesystem>

namespace QL::Download {

PartialFile::PartialFile(const std::string& path)
    : m_Path(path), m_File(path, Platform::FileMode::OpenOrCreate) {
    m_File.ClaimForWriting();
    // Length() answers the position, so it has to start at the end: with 300 bytes on disk, 300.
    m_File.SetPosition(m_File.Length());
}

std::int32_t PartialFile::GetCrc32() const {
    return static_cast<std::int32_t>(m_Crc32.value().HashFinal());
}

void PartialFile::Append(ByteView bytes) {
    if (m_Crc32) {
        m_Crc32->HashCore(bytes);
    }
    m_File.Write(bytes);
}

void PartialFile::MoveTo(const std::string& path) {
    std::filesystem::rename(m_Path, path);
}

void PartialFile::Empty() {
    m_File.SetLength(0);
    m_File.SetPosition(0);
    if (m_Crc32) {
        m_Crc32->Initialize();
    }
}

}  // namespace QL::Download
