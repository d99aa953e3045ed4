#include "resource/file_system/file_system.h"

#include <array>
#include <limits>

#include "base/framework_exception.h"
#include "platform/runtime/file_stream.h"

namespace QL::FileSystem {
namespace {

constexpr int WholeFile = std::numeric_limits<int>::max();

}  // namespace

std::string ToString(FileSystemAccess access) {
    constexpr std::array Names = {"Unspecified", "Read", "Write", "ReadWrite"};
    const auto index = static_cast<std::size_t>(access);
    return index < Names.size() ? Names[index] : std::to_string(index);
}

FileInfo::FileInfo(std::string name, std::int64_t offset, int length)
    : m_Name(std::move(name)), m_Offset(offset), m_Length(length) {
    if (m_Name.empty()) {
        throw FrameworkException("Name is invalid.");
    }
    if (offset < 0) {
        throw FrameworkException("Offset is invalid.");
    }
    if (length < 0) {
        throw FrameworkException("Length is invalid.");
    }
}

std::optional<Bytes> IFileSystem::ReadFile(std::string_view name) const {
    return ReadFileSegment(name, 0, WholeFile);
}

int IFileSystem::ReadFile(std::string_view name, ByteSpan buffer, BufferRange range) const {
    return ReadFileSegment(name, 0, buffer, range);
}

int IFileSystem::ReadFile(std::string_view name, Platform::Stream& stream) const {
    return ReadFileSegment(name, 0, stream, WholeFile);
}

bool IFileSystem::WriteFile(std::string_view name, const std::filesystem::path& filePath) {
    if (filePath.empty()) {
        throw FrameworkException("File path is invalid");
    }
    if (!std::filesystem::is_regular_file(filePath)) {
        return false;
    }
    Platform::FileStream source(filePath.string(), Platform::FileMode::Read);
    return WriteFile(name, source);
}

}  // namespace QL::FileSystem
