#pragma once

#include <memory>
#include <mutex>

#include "resource/file_system/container_directory.h"

namespace QL::FileSystem {

/// One open container over its stream.
class FileSystem final : public IFileSystem {
public:
    /// Null when the stream refuses the header or the length.
    [[nodiscard]] static std::unique_ptr<FileSystem> Create(
        std::string fullPath, FileSystemAccess access, std::unique_ptr<FileSystemStream> stream,
        int maxFileCount, int maxBlockCount);

    /// Null when the header is not valid. Safe on any input: tables that make no sense throw
    /// FrameworkException.
    [[nodiscard]] static std::unique_ptr<FileSystem> Load(std::string fullPath,
                                                          FileSystemAccess access,
                                                          std::unique_ptr<FileSystemStream> stream);

    /// What Create throws for counts that it does not accept.
    static void CheckCounts(int maxFileCount, int maxBlockCount);

    /// Waits for the call that is running and closes the stream. Later calls throw.
    void Shutdown();

    using IFileSystem::WriteFile;

    [[nodiscard]] const std::string& FullPath() const override { return m_FullPath; }
    [[nodiscard]] FileSystemAccess Access() const override { return m_Access; }
    [[nodiscard]] int FileCount() const override;
    [[nodiscard]] int MaxFileCount() const override;
    [[nodiscard]] FileInfo GetFileInfo(std::string_view name) const override;
    [[nodiscard]] std::vector<FileInfo> GetAllFileInfos() const override;
    [[nodiscard]] bool HasFile(std::string_view name) const override;
    [[nodiscard]] std::optional<Bytes> ReadFileSegment(std::string_view name, int offset,
                                                       int length) const override;
    int ReadFileSegment(std::string_view name, int offset, ByteSpan buffer,
                        BufferRange range = {}) const override;
    int ReadFileSegment(std::string_view name, int offset, Platform::Stream& stream,
                        int length) const override;
    [[nodiscard]] bool WriteFile(std::string_view name, ByteView buffer,
                                 BufferRange range = {}) override;
    [[nodiscard]] bool WriteFile(std::string_view name, Platform::Stream& stream) override;
    [[nodiscard]] bool SaveAsFile(std::string_view name,
                                  const std::filesystem::path& filePath) const override;
    bool RenameFile(std::string_view oldName, std::string_view newName) override;
    bool DeleteFile(std::string_view name) override;
    void Sync() override;

private:
    FileSystem(std::string fullPath, FileSystemAccess access,
               std::unique_ptr<FileSystemStream> stream);

    void CheckReading(std::string_view name, int offset) const;
    void CheckWritable() const;
    void CheckNewFile(std::string_view name) const;

    // These need the lock.
    [[nodiscard]] FileSystemStream& Stream() const;
    [[nodiscard]] ContainerDirectory& Directory() const;

    /// Moves the stream to the segment and answers its length; nothing when there is no such file.
    [[nodiscard]] std::optional<int> SeekSegment(std::string_view name, int offset,
                                                 std::int64_t length) const;

    /// Takes the lock, has `change` work on the directory, and flushes when it answers true.
    template <class Change>
    bool Modify(Change change);
    bool Write(std::string_view name, std::int64_t length, const std::function<void()>& writeData);

    const std::string m_FullPath;
    const FileSystemAccess m_Access;

    mutable std::mutex m_Mutex;
    std::unique_ptr<FileSystemStream> m_Stream;
    /// Dropped when a change fails, and read again when it is next needed.
    mutable std::unique_ptr<ContainerDirectory> m_Directory;
};

}  // namespace QL::FileSystem
