/*
 * Gives callers the files of one container by name, to list, read, write, rename and delete.
 * Arguments are checked first, then the mutex is held while the directory looks up the name and
 * the stream is moved and used. The stream has a single position, which is why reading needs the
 * lock as well. The directory is loaded when first needed and dropped when a change throws, so
 * that the next call starts from what the stream holds. The mutex is not recursive, so the helpers
 * that need it expect their caller to hold it.
 */
#include "resource/file_system/container.h"

#include <algorithm>

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/utf8.h"

namespace QL::FileSystem {
namespace {

using Utility::Text::Format;

void Check(bool holds, const char* message) {
    if (!holds) {
        throw FrameworkException(message);
    }
}

void CheckName(std::string_view name) {
    Check(!name.empty(), "Name is invalid.");
}

// The limit counts UTF-8 bytes. UTF-16 units are counted only to choose the message: a character
// above 0xFFFF takes 4 bytes but 2 units, so a name can be too long in bytes while its units still
// fit.
void CheckNameLength(std::string_view name, std::string_view tooManyCharacters) {
    if (name.size() <= StringData::MaxLength) {
        return;
    }
    std::size_t utf16Length = 0;
    for (std::string_view rest = name; !rest.empty();) {
        utf16Length += Platform::Utf8::TakeCharacter(rest) > 0xFFFF ? 2 : 1;
    }
    throw FrameworkException(Format(
        utf16Length > StringData::MaxLength ? tooManyCharacters : "String '{0}' is too long.",
        name));
}

template <class Byte>
std::span<Byte> Select(std::span<Byte> buffer, BufferRange range) {
    // Without a length the range runs to the end: start 4 in a buffer of 10 gives 6. A start of 12
    // gives -2, so the check has to come before the cast to an unsigned size.
    const std::int64_t length =
        range.length ? *range.length : std::ssize(buffer) - range.startIndex;
    Check(HasRange(buffer, range.startIndex, length), "Start index or length is invalid.");
    return buffer.subspan(range.startIndex, static_cast<std::size_t>(length));
}

}  // namespace

FileSystem::FileSystem(std::string fullPath, FileSystemAccess access,
                       std::unique_ptr<FileSystemStream> stream)
    : m_FullPath(std::move(fullPath)), m_Access(access), m_Stream(std::move(stream)) {
    Check(!m_FullPath.empty(), "Full path is invalid.");
    Check(access != FileSystemAccess::Unspecified, "Access is invalid.");
    Check(m_Stream != nullptr, "Stream is invalid.");
}

// Each file takes a block entry of its own, so more files than blocks could not be stored.
void FileSystem::CheckCounts(int maxFileCount, int maxBlockCount) {
    Check(maxFileCount > 0, "Max file count is invalid.");
    Check(maxBlockCount > 0, "Max block count is invalid.");
    Check(maxFileCount <= maxBlockCount, "Max file count can not larger than max block count.");
}

std::unique_ptr<FileSystem> FileSystem::Create(std::string fullPath, FileSystemAccess access,
                                               std::unique_ptr<FileSystemStream> stream,
                                               int maxFileCount, int maxBlockCount) {
    CheckCounts(maxFileCount, maxBlockCount);
    std::unique_ptr<FileSystem> created(
        new FileSystem(std::move(fullPath), access, std::move(stream)));
    // Only a failure while formatting gives null; bad counts or a null stream have thrown before.
    // The directory is left unset, and Directory reads it on first use.
    try {
        ContainerDirectory::Format(created->Stream(), maxFileCount, maxBlockCount);
    } catch (const std::exception&) {
        return nullptr;
    }
    return created;
}

std::unique_ptr<FileSystem> FileSystem::Load(std::string fullPath, FileSystemAccess access,
                                             std::unique_ptr<FileSystemStream> stream) {
    std::unique_ptr<FileSystem> loaded(
        new FileSystem(std::move(fullPath), access, std::move(stream)));
    const std::optional<HeaderData> header = ContainerDirectory::ReadHeader(loaded->Stream());
    if (!header || !header->IsValid()) {
        return nullptr;
    }
    loaded->m_Directory = std::make_unique<ContainerDirectory>(loaded->Stream(), *header);
    return loaded;
}

void FileSystem::Shutdown() {
    const std::scoped_lock lock(m_Mutex);
    // The directory goes first because it works on the stream.
    m_Directory.reset();
    m_Stream.reset();
}

FileSystemStream& FileSystem::Stream() const {
    return m_Stream ? *m_Stream
                    : throw FrameworkException(Format("File system '{0}' is closed.", m_FullPath));
}

ContainerDirectory& FileSystem::Directory() const {
    // The member is mutable, so a const call can load it too. After Shutdown, Stream throws here
    // and nothing is loaded.
    if (!m_Directory) {
        const std::optional<HeaderData> header = ContainerDirectory::ReadHeader(Stream());
        if (!header) {
            throw Platform::EndOfStreamError();
        }
        m_Directory = std::make_unique<ContainerDirectory>(Stream(), *header);
    }
    return *m_Directory;
}

int FileSystem::FileCount() const {
    const std::scoped_lock lock(m_Mutex);
    return Directory().FileCount();
}

int FileSystem::MaxFileCount() const {
    const std::scoped_lock lock(m_Mutex);
    return Directory().MaxFileCount();
}

FileInfo FileSystem::GetFileInfo(std::string_view name) const {
    CheckName(name);
    const std::scoped_lock lock(m_Mutex);
    const BlockData* block = Directory().Find(name);
    return block ? FileInfo(std::string(name), block->Offset(), block->length) : FileInfo();
}

std::vector<FileInfo> FileSystem::GetAllFileInfos() const {
    const std::scoped_lock lock(m_Mutex);
    return Directory().GetAllFileInfos();
}

bool FileSystem::HasFile(std::string_view name) const {
    CheckName(name);
    const std::scoped_lock lock(m_Mutex);
    return Directory().Find(name) != nullptr;
}

void FileSystem::CheckReading(std::string_view name, int offset) const {
    Check(m_Access == FileSystemAccess::Read || m_Access == FileSystemAccess::ReadWrite,
          "File system is not readable.");
    CheckName(name);
    Check(offset >= 0, "Index is invalid.");
}

// A file of 100 bytes asked for 50 from offset 90 gives 10; from offset 120 the count is -20 and
// the answer is 0, with the stream not moved. Directory throws on a closed container, so m_Stream
// can be used directly after it.
std::optional<int> FileSystem::SeekSegment(std::string_view name, int offset,
                                           std::int64_t length) const {
    Check(length >= 0, "Length is invalid.");
    const BlockData* block = Directory().Find(name);
    if (!block) {
        return std::nullopt;
    }
    const auto count = static_cast<int>(std::min<std::int64_t>(length, block->length - offset));
    if (count <= 0) {
        return 0;
    }
    m_Stream->SetPosition(block->Offset() + offset);
    return count;
}

std::optional<Bytes> FileSystem::ReadFileSegment(std::string_view name, int offset,
                                                 int length) const {
    CheckReading(name, offset);
    const std::scoped_lock lock(m_Mutex);
    const std::optional<int> count = SeekSegment(name, offset, length);
    if (!count) {
        return std::nullopt;
    }
    // The count is already cut to the file, so a huge length asks for no more memory than the file
    // needs.
    Bytes bytes(*count);
    m_Stream->ReadExactly(bytes);
    return bytes;
}

int FileSystem::ReadFileSegment(std::string_view name, int offset, ByteSpan buffer,
                                BufferRange range) const {
    CheckReading(name, offset);
    const ByteSpan target = Select(buffer, range);
    const std::scoped_lock lock(m_Mutex);
    // An absent file gives 0 here, the same as an offset at or past the end.
    const int count = SeekSegment(name, offset, std::ssize(target)).value_or(0);
    return static_cast<int>(m_Stream->Fill(target.first(count)));
}

int FileSystem::ReadFileSegment(std::string_view name, int offset, Platform::Stream& stream,
                                int length) const {
    CheckReading(name, offset);
    Check(stream.CanWrite(), "Stream is not writable.");
    const std::scoped_lock lock(m_Mutex);
    return m_Stream->ReadInto(stream, SeekSegment(name, offset, length).value_or(0));
}

bool FileSystem::SaveAsFile(std::string_view name, const std::filesystem::path& filePath) const {
    CheckReading(name, 0);
    Check(!filePath.empty(), "File path is invalid");
    const std::scoped_lock lock(m_Mutex);
    // Neither Write nor the check of the tables accepts a longer file, so this asks for the whole.
    // It comes before the old target is removed, which thus survives when the name is unknown.
    const std::optional<int> count = SeekSegment(name, 0, MaxRunLength);
    if (!count) {
        return false;
    }
    std::filesystem::remove(filePath);
    // Made absolute, since a bare file name has no parent path to create.
    std::filesystem::create_directories(std::filesystem::absolute(filePath).parent_path());
    try {
        Platform::FileStream target(filePath.string(), Platform::FileMode::Create);
        if (m_Stream->ReadInto(target, *count) == *count) {
            return true;
        }
    } catch (...) {
        std::filesystem::remove(filePath);
        throw;
    }
    std::filesystem::remove(filePath);
    return false;
}

void FileSystem::CheckWritable() const {
    Check(m_Access == FileSystemAccess::Write || m_Access == FileSystemAccess::ReadWrite,
          "File system is not writable.");
}

template <class Change>
bool FileSystem::Modify(Change change) {
    const std::scoped_lock lock(m_Mutex);
    try {
        if (!change(Directory())) {
            return false;
        }
        m_Stream->Flush();
        return true;
    } catch (...) {
        // A change that broke off may have altered the tables in memory but not in the stream, or
        // only in part, so they are read again. The flush is inside the block for the same reason.
        m_Directory.reset();
        throw;
    }
}

bool FileSystem::WriteFile(std::string_view name, ByteView buffer, BufferRange range) {
    CheckNewFile(name);
    const ByteView source = Select(buffer, range);
    return Write(name, std::ssize(source), [&] { m_Stream->Write(source); });
}

// The length is taken before the lock. If the source ends sooner and throws EndOfStreamError, that
// happens before the new entry gets its name, so an older file of that name stays and the answer
// is false.
bool FileSystem::WriteFile(std::string_view name, Platform::Stream& stream) try {
    CheckNewFile(name);
    Check(stream.CanRead(), "Stream is not readable.");
    const std::int64_t length = stream.Remaining();
    return Write(name, length, [&] { m_Stream->WriteFrom(stream, static_cast<int>(length)); });
} catch (const Platform::EndOfStreamError&) {
    return false;
}

void FileSystem::CheckNewFile(std::string_view name) const {
    CheckWritable();
    CheckName(name);
    CheckNameLength(name, "Name '{0}' is too long.");
}

bool FileSystem::Write(std::string_view name, std::int64_t length,
                       const std::function<void()>& writeData) {
    // The length is compared first, so the casts to int, here and in the stream callback, only see
    // values up to MaxRunLength.
    return length <= MaxRunLength && Modify([&](ContainerDirectory& directory) {
               return directory.Write(name, static_cast<int>(length), writeData);
           });
}

bool FileSystem::RenameFile(std::string_view oldName, std::string_view newName) {
    CheckWritable();
    Check(!oldName.empty(), "Old name is invalid.");
    Check(!newName.empty(), "New name is invalid.");
    CheckNameLength(newName, "New name '{0}' is too long.");
    return oldName == newName || Modify([&](ContainerDirectory& directory) {
               // An existing new name is refused instead of replaced, and Rename relies on the old
               // name being there.
               return !directory.Find(newName) && directory.Find(oldName) &&
                      directory.Rename(oldName, newName);
           });
}

bool FileSystem::DeleteFile(std::string_view name) {
    CheckWritable();
    CheckName(name);
    return Modify([&](ContainerDirectory& directory) {
        if (!directory.Find(name)) {
            return false;
        }
        directory.Delete(name);
        return true;
    });
}

void FileSystem::Sync() {
    CheckWritable();
    const std::scoped_lock lock(m_Mutex);
    Stream().Sync();
}

}  // namespace QL::FileSystem
