/*
 * Gives a test a directory that it can fill and inspect directly, and a limit that makes the
 * process's own writes fail. FullDisk acts on the whole process, not on one directory.
 */
#include "support/temp_directory.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/resource.h>
#include <sys/stat.h>

namespace QL::Testing {
namespace {

void LimitFileSize(rlim_t size) {
    rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit moves, and never above the hard one, so it can be raised again later.
    limit.rlim_cur = std::min(size, limit.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

TempDirectory::TempDirectory() : m_Path(std::filesystem::temp_directory_path() / "ql-XXXXXX") {
    // mkdtemp writes the final name over the X's in `m_Path` itself.
    if (!mkdtemp(m_Path.data())) {
        throw std::runtime_error("Can not create " + m_Path);
    }
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

std::string TempDirectory::operator/(std::string_view name) const {
    return std::filesystem::path(m_Path) / name;
}

void TempDirectory::Write(std::string_view name, ByteView contents) const {
    const std::filesystem::path path = *this / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << AsText(contents);
}

std::optional<Bytes> TempDirectory::Read(std::string_view name) const {
    std::ifstream file(*this / name, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    // An empty file gives empty bytes, unlike a missing one.
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

std::uint64_t TempDirectory::FileId(std::string_view name) const {
    struct stat status{};
    return ::stat((*this / name).c_str(), &status) == 0 ? status.st_ino : 0;
}

FullDisk::FullDisk(std::size_t size) {
    // The signal's default action would kill the process at the limit; ignored, the write fails
    // with EFBIG instead. It stays ignored afterwards.
    std::signal(SIGXFSZ, SIG_IGN);
    LimitFileSize(size);
}

FullDisk::~FullDisk() {
    LimitFileSize(RLIM_INFINITY);
}

}  // namespace QL::Testing
