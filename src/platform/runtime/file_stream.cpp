/*
 * Wraps a POSIX file descriptor as a stream, and builds whole-file helpers on it that read, sync
 * and replace files. System calls go through one wrapper that retries and throws, except clean-up
 * calls, whose failure is ignored. Reads and writes pass the stream's own position to the system
 * and then advance it. Replacing a file writes a temporary neighbour, syncs it, renames it over
 * the target and, unless left to the caller, syncs the directory, in that order.
 */
#include "platform/runtime/file_stream.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QL::Platform {

static_assert(sizeof(off_t) == sizeof(std::int64_t), "File offsets must have 64 bits.");

template <class Call>
auto FileStream::Checked(Call call) const {
    while (true) {
        const auto result = call();
        if (result >= 0) {
            return result;
        }
        // The error is copied at once, before building the exception can make calls that change
        // errno.
        if (const int error = errno; error != EINTR) {
            throw std::system_error(error, std::generic_category(), m_Path);
        }
    }
}

FileStream::FileStream(std::string path, FileMode mode, FilePrivacy privacy)
    : m_Path(std::move(path)), m_IsWritable(mode != FileMode::Read) {
    const int flags = mode == FileMode::Read        ? O_RDONLY
                      : mode == FileMode::ReadWrite ? O_RDWR
                      : mode == FileMode::Create    ? O_RDWR | O_CREAT | O_TRUNC
                                                    : O_RDWR | O_CREAT;
    // The system applies these only when it creates the file, and the process's umask can still
    // take bits away from them.
    const mode_t permissions = privacy == FilePrivacy::OwnerOnly ? 0600 : 0666;
    // If this throws, the destructor does not run, so no invalid descriptor is closed. O_CLOEXEC
    // keeps programs that this process starts from inheriting the file, and its claims with it.
    m_Descriptor = Checked([&] { return ::open(m_Path.c_str(), flags | O_CLOEXEC, permissions); });
}

FileStream::~FileStream() {
    ::close(m_Descriptor);
}

std::size_t FileStream::Read(ByteSpan buffer) {
    // Reads at an explicit offset and leaves the descriptor's own untouched. Fewer bytes than
    // asked for may come; zero means the end of the file, or an empty buffer.
    const std::size_t count =
        Checked([&] { return ::pread(m_Descriptor, buffer.data(), buffer.size(), Position()); });
    Advance(count);
    return count;
}

void FileStream::Write(ByteView bytes) {
    // The system may take only part of the bytes. If it takes 4 of 10, the position moves by 4 and
    // the next turn writes the other 6 there.
    while (!bytes.empty()) {
        const std::size_t count =
            Checked([&] { return ::pwrite(m_Descriptor, bytes.data(), bytes.size(), Position()); });
        Advance(count);
        bytes = bytes.subspan(count);
    }
}

std::int64_t FileStream::Length() const {
    struct stat status = {};
    Checked([&] { return ::fstat(m_Descriptor, &status); });
    return status.st_size;
}

void FileStream::SetLength(std::int64_t length) {
    Checked([&] { return ::ftruncate(m_Descriptor, length); });
}

namespace {

// Claims are locks of the open file, not of the process, on one byte each: the writer's, which one
// stream at a time holds, and the readers', which they share. Nothing else locks these bytes.
constexpr off_t WriterByte = 0;
constexpr off_t ReadersByte = 1;

struct flock LockOf(short type, off_t byte) {
    // Zeroing matters beyond tidiness: locks of the open file require l_pid to be 0.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return lock;
}

}  // namespace

void FileStream::ClaimForWriting() {
    struct flock writer = LockOf(F_WRLCK, WriterByte);
    Checked([&] { return ::fcntl(m_Descriptor, F_OFD_SETLK, &writer); });
    // Only tested, so that readers may still come.
    struct flock readers = LockOf(F_WRLCK, ReadersByte);
    // Asks whether a write lock could be had, which any other stream's read lock prevents. The
    // answer overwrites the structure: F_UNLCK means that nobody is in the way.
    Checked([&] { return ::fcntl(m_Descriptor, F_OFD_GETLK, &readers); });
    if (readers.l_type != F_UNLCK) {
        // Gives the writer's byte back, so that a refused claim does not block others while this
        // stream stays open.
        writer.l_type = F_UNLCK;
        ::fcntl(m_Descriptor, F_OFD_SETLK, &writer);
        throw std::system_error(EAGAIN, std::generic_category(), m_Path);
    }
}

void FileStream::ClaimForReading() {
    struct flock readers = LockOf(F_RDLCK, ReadersByte);
    Checked([&] { return ::fcntl(m_Descriptor, F_OFD_SETLK, &readers); });
}

void FileStream::Sync() {
    Checked([&] { return ::fsync(m_Descriptor); });
}

void FileStream::SyncFileSystem() {
    Checked([&] { return ::syncfs(m_Descriptor); });
}

std::optional<Bytes> ReadFile(const std::string& path) {
    try {
        return FileStream(path, FileMode::Read).ReadToEnd();
    } catch (const std::system_error& error) {
        // A missing directory on the way to the file gives this error too, and so also counts as
        // no file.
        if (error.code() == std::errc::no_such_file_or_directory) {
            return std::nullopt;
        }
        throw;
    }
}

void SyncPath(const std::string& path) {
    FileStream(path, FileMode::Read).Sync();
}

void SyncFileSystemOf(const std::string& path) {
    FileStream(path, FileMode::Read).SyncFileSystem();
}

void ReplaceFile(const std::string& path, ByteView contents, FilePrivacy privacy) {
    ReplaceFileUnlisted(path, contents, privacy);
    // The rename changes the directory, so that is what must be synced. Made absolute first, a
    // bare name such as "a.txt" has the current directory as its parent instead of an empty path.
    SyncPath(std::filesystem::absolute(path).parent_path().string());
}

void ReplaceFileUnlisted(const std::string& path, ByteView contents, FilePrivacy privacy) {
    const std::string temporary = path + ".tmp";
    std::filesystem::create_directories(std::filesystem::absolute(path).parent_path());
    // One that a crash has left behind would pass its permissions on.
    ::unlink(temporary.c_str());
    try {
        // The temporary file lies beside the target, so the rename stays within one directory and
        // replaces the old name in one step.
        FileStream file(temporary, FileMode::Create, privacy);
        file.Write(contents);
        // Without this the rename could reach the disk before the data that it names.
        file.Sync();
        std::filesystem::rename(temporary, path);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

}  // namespace QL::Platform
