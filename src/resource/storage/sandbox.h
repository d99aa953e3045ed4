#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <stop_token>

#include "platform/async/task_state.h"
#include "resource/manifest/resource_manifest.h"
#include "resource/storage/resource_storage.h"

namespace QL::Resource {

/// The one writer of the sandbox. It keeps a promise that no kill can break: a file that is where
/// the manifest expects one has the content that the manifest describes. A file may be missing.
///
/// Any thread may call, and each call waits for the one before. Failures throw; a stop throws
/// Platform::OperationCanceled, at the latest after the file in hand.
class Sandbox {
public:
    struct Update {
        /// Files that the new manifest has no use for, or would take for something else.
        std::vector<StoredFile> discards;
        /// Each lies verified in the download cache.
        std::vector<ResourceInfo> installs;
        Bytes manifestFile;
    };

    explicit Sandbox(ResourceStorage& storage) : m_Storage(storage) {}

    /// Whether the resource's file is there. A container's entry that is missing is taken from the
    /// download cache, when that has it whole.
    [[nodiscard]] bool ResolveReadyState(const ResourceInfo& info,
                                         const ResourceManifest& manifest);

    /// Whether the resource's file in the sandbox has the length and the CRC-32 that the record
    /// gives. One that is missing has not.
    [[nodiscard]] bool IsIntact(const ResourceInfo& info);

    /// Whether the file was dropped as damaged, and has not loaded well since.
    [[nodiscard]] bool WasDamaged(const ResourceInfo& info);

    /// Deletes the file of a resource that is not what its manifest describes, and notes so.
    void DropDamaged(const ResourceInfo& info);

    /// For a file that has loaded well. Cheap while nothing is noted.
    void ForgetDamage(const ResourceInfo& info);
    [[nodiscard]] bool HasNotedDamage() const { return m_HasNotedDamage; }

    /// Moves one download into place. `manifest` is the one that describes it.
    void InstallAlone(const ResourceInfo& info, const ResourceManifest& manifest,
                      const std::stop_token& stop);

    /// Brings in a new version, and empties the download cache. `onFile` is told the number of each
    /// install, from 1.
    void Apply(const Update& update, const std::function<void(int)>& onFile,
               const std::stop_token& stop);

    /// Removes the files of an Apply that did not reach its end. They are still in the cache.
    void Recover();

    /// Whether files were installed without a manifest of the sandbox's own, under another than
    /// this.
    [[nodiscard]] bool WasFilledForAnother(const ResourceManifest& package) const;

    /// Deletes the sandbox and the download cache. When that fails, no file counts as being there,
    /// and none is installed before it has been made up for.
    void Wipe();

    /// Returns once the call that is running has.
    void WaitUntilIdle() { const std::scoped_lock lock(m_Mutex); }

private:
    /// What has to be synced before a manifest may rely on it.
    struct Unsynced {
        void Sync() const;

        std::set<std::string> paths;
        std::set<std::shared_ptr<FileSystem::IFileSystem>> containers;
    };

    void InstallWithoutJournal(const ResourceInfo& info, const ResourceManifest& manifest);
    void Install(const ResourceInfo& info, Unsynced& unsynced);
    void Discard(const StoredFile& file, Unsynced& unsynced);
    void NoteDirectoriesOf(const std::string& path, Unsynced& unsynced) const;
    void DiscardJournaledFiles();
    void Commit(ByteView manifestFile);
    void WipeIfOwed();
    [[nodiscard]] std::filesystem::path TrashPath() const;

    /// The files dropped as damaged, each once, as the disk has them.
    std::set<std::string>& DamagedFiles();
    void WriteDamagedFiles();

    /// Of the manifest, with `suffix` behind it.
    [[nodiscard]] std::string OwnPath(std::string_view suffix = {}) const;

    ResourceStorage& m_Storage;
    std::mutex m_Mutex;
    bool m_IsWipeOwed = false;
    /// The journal that may still lie there is that of an Apply which reached its end.
    bool m_IsJournalSpent = false;
    /// Read on first use.
    std::optional<std::set<std::string>> m_DamagedFiles;
    std::atomic<bool> m_HasNotedDamage = false;
};

}  // namespace QL::Resource
