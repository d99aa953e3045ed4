#include "resource/file_system/file_system_manager.h"

#include <map>

#include "base/framework_exception.h"
#include "base/utility/path.h"
#include "base/utility/text.h"
#include "core/framework_module.h"
#include "platform/runtime/type_registry.h"
#include "resource/file_system/container.h"

namespace QL::FileSystem {
namespace {

[[noreturn]] void Fail(std::string_view format, std::string_view path = {}) {
    throw FrameworkException(Utility::Text::Format(format, path));
}

std::string RegularPath(std::string_view fullPath) {
    if (fullPath.empty()) {
        Fail("Full path is invalid.");
    }
    return Utility::Path::GetRegularPath(fullPath);
}

}  // namespace

class FileSystemManager final : public FrameworkModule, public IFileSystemManager {
public:
    [[nodiscard]] int Priority() const override { return 4; }
    void Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) override {}

    void Shutdown() override {
        for (const auto& fileSystem : GetAllFileSystems()) {
            DestroyFileSystem(*fileSystem, false);
        }
    }

    [[nodiscard]] int Count() const override {
        const std::scoped_lock lock(m_Mutex);
        return static_cast<int>(m_FileSystems.size());
    }

    void SetFileSystemHelper(Platform::Handle<IFileSystemHelper> fileSystemHelper) override {
        if (!fileSystemHelper) {
            Fail("File system helper is invalid.");
        }
        m_HelperWatch.reset();
        SetHelper(fileSystemHelper.Get());
        m_HelperWatch.emplace(fileSystemHelper.Life()->DestroyToken(),
                              [this] { SetHelper(nullptr); });
    }

    [[nodiscard]] std::shared_ptr<IFileSystem> GetFileSystem(
        std::string_view fullPath) const override {
        const std::string path = RegularPath(fullPath);
        const std::scoped_lock lock(m_Mutex);
        const auto found = m_FileSystems.find(path);
        return found != m_FileSystems.end() ? found->second : nullptr;
    }

    [[nodiscard]] std::vector<std::shared_ptr<IFileSystem>> GetAllFileSystems() const override {
        const std::scoped_lock lock(m_Mutex);
        std::vector<std::shared_ptr<IFileSystem>> all;
        all.reserve(m_FileSystems.size());
        for (const auto& [path, fileSystem] : m_FileSystems) {
            all.push_back(fileSystem);
        }
        return all;
    }

    std::shared_ptr<IFileSystem> CreateFileSystem(std::string_view fullPath,
                                                  FileSystemAccess access, int maxFileCount,
                                                  int maxBlockCount) override {
        const std::scoped_lock opening(m_OpeningMutex);
        const std::string path = CheckOpening(fullPath, access);
        if (access == FileSystemAccess::Read) {
            Fail("Access read is invalid.");
        }
        CheckNotOpen(path);
        // Before the stream, whose creation empties the file that is there.
        FileSystem::CheckCounts(maxFileCount, maxBlockCount);
        auto created = FileSystem::Create(path, access, OpenStream(path, access, true),
                                          maxFileCount, maxBlockCount);
        if (!created) {
            Fail("Create file system '{0}' failure.", path);
        }
        return Register(std::move(created));
    }

    std::shared_ptr<IFileSystem> LoadFileSystem(std::string_view fullPath,
                                                FileSystemAccess access) override {
        const std::scoped_lock opening(m_OpeningMutex);
        const std::string path = CheckOpening(fullPath, access);
        CheckNotOpen(path);
        auto loaded = FileSystem::Load(path, access, OpenStream(path, access, false));
        if (!loaded) {
            Fail("Load file system '{0}' failure.", path);
        }
        return Register(std::move(loaded));
    }

    void DestroyFileSystem(const IFileSystem& fileSystem, bool deletePhysicalFile) override {
        const std::scoped_lock opening(m_OpeningMutex);
        const std::shared_ptr<FileSystem> removed = Unregister(fileSystem);
        removed->Shutdown();
        if (deletePhysicalFile) {
            std::filesystem::remove(removed->FullPath());
        }
    }

private:
    void SetHelper(IFileSystemHelper* helper) {
        const std::scoped_lock opening(m_OpeningMutex);
        m_FileSystemHelper = helper;
    }

    [[nodiscard]] std::string CheckOpening(std::string_view fullPath,
                                           FileSystemAccess access) const {
        if (!m_FileSystemHelper) {
            Fail("File system helper is invalid.");
        }
        std::string path = RegularPath(fullPath);
        if (access == FileSystemAccess::Unspecified) {
            Fail("Access is invalid.");
        }
        return path;
    }

    void CheckNotOpen(const std::string& path) const {
        if (HasFileSystem(path)) {
            Fail("File system '{0}' is already exist.", path);
        }
    }

    [[nodiscard]] std::unique_ptr<FileSystemStream> OpenStream(const std::string& path,
                                                               FileSystemAccess access,
                                                               bool createNew) const {
        auto stream = m_FileSystemHelper->CreateFileSystemStream(path, access, createNew);
        if (!stream) {
            Fail("Create file system stream for '{0}' failure.", path);
        }
        return stream;
    }

    std::shared_ptr<FileSystem> Register(std::shared_ptr<FileSystem> fileSystem) {
        const std::scoped_lock lock(m_Mutex);
        m_FileSystems.emplace(fileSystem->FullPath(), fileSystem);
        return fileSystem;
    }

    std::shared_ptr<FileSystem> Unregister(const IFileSystem& fileSystem) {
        const std::scoped_lock lock(m_Mutex);
        const auto found = m_FileSystems.find(fileSystem.FullPath());
        if (found == m_FileSystems.end() || found->second.get() != &fileSystem) {
            Fail("File system is invalid.");
        }
        return std::move(m_FileSystems.extract(found).mapped());
    }

    /// Held from the look-up to the registration, so that no file is opened twice, and for as long
    /// as the helper is in use. Taken first. A helper may open other containers.
    std::recursive_mutex m_OpeningMutex;
    IFileSystemHelper* m_FileSystemHelper = nullptr;
    /// A handle would not do, since a worker may not look at one.
    std::optional<std::stop_callback<std::function<void()>>> m_HelperWatch;

    mutable std::mutex m_Mutex;
    std::map<std::string, std::shared_ptr<FileSystem>, std::less<>> m_FileSystems;
};

QL_REGISTER_TYPE(FileSystemManager);

}  // namespace QL::FileSystem
