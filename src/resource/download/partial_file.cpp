#include "resource/download/partial_file.h"

#include <algorithm>
#include <filesystem>

#include "platform/runtime/scope_exit.h"

namespace QL::Download {
namespace {

/// Writing more at once is no faster.
constexpr int MaxBufferSize = 128 << 10;

}  // namespace

PartialFile::PartialFile(const std::string& path, int flushSize)
    : m_Path(path),
      m_File(path, Platform::FileMode::OpenOrCreate),
      m_FlushSize(std::clamp(flushSize, 0, MaxBufferSize)) {
    m_File.ClaimForWriting();
    m_File.SetPosition(m_File.Length());
}

PartialFile::~PartialFile() {
    try {
        Flush();
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the rest is fetched again
    }
}

std::int32_t PartialFile::GetCrc32() const {
    return static_cast<std::int32_t>(m_Crc32.value().HashFinal());
}

void PartialFile::Append(ByteView bytes) {
    if (m_Crc32) {
        m_Crc32->HashCore(bytes);
    }
    if (bytes.size() < m_FlushSize) {
        m_Buffer.insert(m_Buffer.end(), bytes.begin(), bytes.end());
        if (m_Buffer.size() >= m_FlushSize) {
            Flush();
        }
        return;
    }
    // What fills the buffer by itself goes out as it is, without a copy that would hold it twice.
    Flush();
    m_File.Write(bytes);
}

void PartialFile::Flush() {
    // Also after a failure, which may have written some: they must not be written twice.
    const Platform::ScopeExit drop([this] { m_Buffer.clear(); });
    m_File.Write(m_Buffer);
}

void PartialFile::MoveTo(const std::string& path) {
    Flush();
    std::filesystem::rename(m_Path, path);
}

void PartialFile::Empty() {
    m_Buffer.clear();
    m_File.SetLength(0);
    m_File.SetPosition(0);
    if (m_Crc32) {
        m_Crc32->Initialize();
    }
}

}  // namespace QL::Download
