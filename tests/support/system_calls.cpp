/*
 * Defines rename, link, remove and fsync for the test process. Each asks the current hook through
 * Fails and, on true, returns -1 with EIO. Otherwise the first three do their work through sibling
 * calls that are not replaced here, so they do not call themselves.
 */
#include "support/system_calls.h"

#include <cerrno>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace QL::Testing {
namespace {

std::mutex s_Mutex;
// There is one hook: a second SystemCallHook replaces the first, and the end of either clears it.
std::function<bool(const std::string&)> s_Hook;

bool Fails(const char* call, const std::string& path) {
    const std::scoped_lock lock(s_Mutex);
    // The lock is held while the hook runs, so the hook must not make any of these calls itself.
    if (!s_Hook || !s_Hook(call + (" " + path))) {
        return false;
    }
    errno = EIO;
    return true;
}

}  // namespace

SystemCallHook::SystemCallHook(std::function<bool(const std::string& call)> hook) {
    const std::scoped_lock lock(s_Mutex);
    s_Hook = std::move(hook);
}

SystemCallHook::~SystemCallHook() {
    const std::scoped_lock lock(s_Mutex);
    s_Hook = nullptr;
}

// These replace the C library's for the whole process.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

int rename(const char* from, const char* to) noexcept {
    // The hook hears the destination: renaming "a.tmp" to "a" is asked as "rename a".
    return Fails("rename", to) ? -1 : renameat(AT_FDCWD, from, AT_FDCWD, to);
}

int link(const char* from, const char* to) noexcept {
    return Fails("link", to) ? -1 : linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int remove(const char* path) noexcept {
    // Linux's unlink reports EISDIR for a directory, which then goes to rmdir.
    return Fails("remove", path) ? -1 : unlink(path) == 0 ? 0 : errno == EISDIR ? rmdir(path) : -1;
}

int fsync(int descriptor) {
    std::error_code ignored;
    const auto path =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), ignored);
    // No test loses power, so none has to wait for the disk.
    return Fails("fsync", path) ? -1 : 0;
}
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)

}  // namespace QL::Testing
