/*
 * Installs downloaded resources into the sandbox, as loose files or container entries, in an order
 * that lets an interrupted run be put right later. Apply writes a journal of what it will install,
 * discards old files, installs and syncs the new ones, and then Commit puts the manifest in place.
 * Recover discards what a leftover journal names. Single files can also be installed without a
 * journal, and damaged ones are dropped and noted. The methods share one mutex, which the private
 * helpers expect to be held already.
 */
#include "resource/storage/sandbox.h"

#include <algorithm>
#include <ranges>
#include <sstream>

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "base/utility/verifier.h"
#include "platform/runtime/file_stream.h"
#include "resource/manifest/manifest_file.h"

namespace QL::Resource {
namespace {

namespace fs = std::filesystem;
using Utility::Text::Format;

// The sandbox's own files, named after its manifest (docs/formats.md).
constexpr std::string_view Journal = ".journal";
// Holds the versions of the manifest that files were installed for while the sandbox had no
// manifest of its own. Commit removes it.
constexpr std::string_view Owner = ".owner";
// The name a loose file has until it is complete and renamed to its target.
constexpr std::string_view Incoming = ".incoming";
constexpr std::string_view Damaged = ".damaged";

void ThrowIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw Platform::OperationCanceled();
    }
}

bool HasLength(const std::string& path, std::int64_t length) {
    // For a missing file the call sets the error and returns the largest value, so the error is
    // tested after it. The comparison is safe between signed and unsigned: a negative length
    // matches nothing.
    std::error_code error;
    return std::cmp_equal(fs::file_size(path, error), length) && !error;
}

bool IsWholeDownload(const std::string& path, const ResourceInfo& info) {
    // The cheap test goes first: a missing or partial file is turned down without being opened or
    // read.
    if (!HasLength(path, info.Length)) {
        return false;
    }
    Platform::FileStream file(path, Platform::FileMode::Read);
    return Utility::Verifier::GetCrc32(file) == info.VerifyCode;
}

std::string OwnerOf(const ResourceManifest& manifest) {
    return Format("{0} {1}", manifest.NativeVersion(), manifest.ResourceVersion());
}

/// A file of the sandbox as its note of damage names it: the version of the file counts.
std::string DamageKeyOf(const ResourceInfo& info) {
    // A loose file "ui/a.bin" with code 7 gives an empty text, "ui/a.bin" and "7", each ended by
    // NUL, which file names cannot contain. A new version has another code, so an old note does
    // not apply to it.
    const StoredFile file = info.Stored();
    return file.fileSystemName + '\0' + file.name + '\0' + std::to_string(info.VerifyCode) + '\0';
}

// Two texts for each file, container and name; an empty container name marks a loose file.
// DiscardJournaledFiles reads them back in this order.
std::string JournalOf(const std::vector<ResourceInfo>& installs) {
    std::string journal;
    for (const ResourceInfo& info : installs) {
        const StoredFile file = info.Stored();
        journal += file.fileSystemName + '\0' + file.name + '\0';
    }
    return journal;
}

}  // namespace

void Sandbox::Unsynced::Sync() const {
    for (const auto& container : containers) {
        container->Sync();
    }
    // Each fsync waits for a commit of the file system's journal of its own: for a thousand files
    // that is seconds, where one sync of the whole file system takes a fraction of one.
    constexpr std::size_t ManyPaths = 32;
    // A directory may have made way for a file.
    const auto exists = [](const std::string& path) { return fs::exists(path); };
    // With 32 paths each is synced by itself; with 33 a single call covers them, which relies on
    // the sandbox lying on one file system.
    if (paths.size() > ManyPaths) {
        if (const auto path = std::ranges::find_if(paths, exists); path != paths.end()) {
            Platform::SyncFileSystemOf(*path);
        }
        return;
    }
    for (const std::string& path : paths | std::views::filter(exists)) {
        Platform::SyncPath(path);
    }
}

// Without a suffix this is the manifest itself.
std::string Sandbox::OwnPath(std::string_view suffix) const {
    return m_Storage.MakePersistentLoadPath(ResManifestFileName).append(suffix);
}

// Compares lengths without reading the installed data; IsIntact does the full check. It may also
// write: an entry missing from its container is installed again from a whole download still in the
// cache. While a wipe is owed, nothing counts as ready.
bool Sandbox::ResolveReadyState(const ResourceInfo& info, const ResourceManifest& manifest) {
    const std::scoped_lock lock(m_Mutex);
    if (m_IsWipeOwed) {
        return false;
    }
    if (!info.UseFileSystem()) {
        return HasLength(m_Storage.PathOf(info), info.Length);
    }
    const auto container = m_Storage.GetFileSystem(info.FileSystemName, true);
    const std::string& name = info.ResourceId.FullName();
    if (const auto entry = container->GetFileInfo(name);
        entry.IsValid() && entry.Length() == info.Length) {
        return true;
    }
    if (!IsWholeDownload(m_Storage.MakeDownloadCachePath(info.FileName()), info)) {
        return false;
    }
    InstallWithoutJournal(info, manifest);
    return true;
}

bool Sandbox::IsIntact(const ResourceInfo& info) {
    const std::scoped_lock lock(m_Mutex);
    if (m_IsWipeOwed) {
        return false;
    }
    if (!info.UseFileSystem()) {
        return IsWholeDownload(m_Storage.PathOf(info), info);
    }
    // Reads the whole entry into memory; a missing one gives no bytes and so is not intact.
    const std::optional<Bytes> bytes =
        m_Storage.GetFileSystem(info.FileSystemName, true)->ReadFile(info.ResourceId.FullName());
    return bytes && std::cmp_equal(bytes->size(), info.Length) &&
           Utility::Verifier::GetCrc32(*bytes) == info.VerifyCode;
}

bool Sandbox::WasDamaged(const ResourceInfo& info) {
    const std::scoped_lock lock(m_Mutex);
    return DamagedFiles().contains(DamageKeyOf(info));
}

void Sandbox::DropDamaged(const ResourceInfo& info) {
    const std::scoped_lock lock(m_Mutex);
    // Goes first because a wipe clears the notes and moves the root away, and would take a note
    // written before it along.
    WipeIfOwed();
    Unsynced unsynced;
    Discard(info.Stored(), unsynced);
    unsynced.Sync();
    // Noted only once the file is gone: a kill between the two costs at most one more relaunch.
    if (DamagedFiles().insert(DamageKeyOf(info)).second) {
        WriteDamagedFiles();
    }
}

void Sandbox::ForgetDamage(const ResourceInfo& info) {
    // Without any notes there is nothing to erase, which spares the usual case the lock and the
    // look-up.
    if (!m_HasNotedDamage) {
        return;
    }
    const std::scoped_lock lock(m_Mutex);
    if (DamagedFiles().erase(DamageKeyOf(info)) > 0) {
        WriteDamagedFiles();
    }
}

std::set<std::string>& Sandbox::DamagedFiles() {
    // Read from the file on first use and kept from then on.
    if (!m_DamagedFiles) {
        m_DamagedFiles.emplace();
        const std::string noted(AsText(Platform::ReadFile(OwnPath(Damaged)).value_or(Bytes())));
        // Three texts, each ended by NUL, for each file.
        for (std::size_t start = 0, end = 0, count = 0; end < noted.size(); ++end) {
            // Every third NUL ends a key, which keeps its NULs and so equals what DamageKeyOf
            // makes. An incomplete key at the end of the file is ignored.
            if (noted[end] == '\0' && ++count % 3 == 0) {
                m_DamagedFiles->insert(noted.substr(start, end + 1 - start));
                start = end + 1;
            }
        }
    }
    return *m_DamagedFiles;
}

void Sandbox::WriteDamagedFiles() {
    const std::set<std::string>& files = DamagedFiles();
    if (files.empty()) {
        fs::remove(OwnPath(Damaged));
    } else {
        std::string noted;
        for (const std::string& file : files) {
            noted += file;
        }
        Platform::ReplaceFile(OwnPath(Damaged), AsBytes(noted));
    }
    m_HasNotedDamage = !files.empty();
}

void Sandbox::InstallAlone(const ResourceInfo& info, const ResourceManifest& manifest,
                           const std::stop_token& stop) {
    const std::scoped_lock lock(m_Mutex);
    // The last chance to stop: once begun, a single install runs to its end.
    ThrowIfStopped(stop);
    WipeIfOwed();
    InstallWithoutJournal(info, manifest);
    // A download that cannot be removed just takes up room, so the install still counts.
    std::error_code ignored;
    fs::remove(m_Storage.MakeDownloadCachePath(info.FileName()), ignored);
}

void Sandbox::InstallWithoutJournal(const ResourceInfo& info, const ResourceManifest& manifest) {
    // Written before the first file, so that WasFilledForAnother can later tell which package the
    // files belong to. Once there is a manifest or a note, nothing is written.
    if (!fs::exists(OwnPath()) && !fs::exists(OwnPath(Owner))) {
        Platform::ReplaceFile(OwnPath(Owner), AsBytes(OwnerOf(manifest)));
    }
    // A loose file's data have to be on the disk before it has its name.
    if (!info.UseFileSystem()) {
        Platform::SyncPath(m_Storage.MakeDownloadCachePath(info.FileName()));
    }
    Unsynced unsynced;
    Install(info, unsynced);
    unsynced.Sync();
}

void Sandbox::Apply(const Update& update, const std::function<void(int)>& onFile,
                    const std::stop_token& stop) {
    const std::scoped_lock lock(m_Mutex);
    ThrowIfStopped(stop);
    WipeIfOwed();
    // An older journal has to be settled before it is overwritten, or nothing would name the files
    // it lists any more.
    DiscardJournaledFiles();
    // Reset before the new journal is written; otherwise, after an interrupted update,
    // DiscardJournaledFiles would take that journal for spent and skip it.
    m_IsJournalSpent = false;
    Platform::ReplaceFile(OwnPath(Journal), AsBytes(JournalOf(update.installs)));

    Unsynced unsynced;
    // Discards come before installs: in the other order, a path in both lists would lose its new
    // file. A stop from here on throws and leaves the journal for the next Apply or Recover to act
    // on.
    for (const StoredFile& file : update.discards) {
        ThrowIfStopped(stop);
        Discard(file, unsynced);
    }
    for (int count = 0; const ResourceInfo& info : update.installs) {
        ThrowIfStopped(stop);
        // Counts from 1 and reports before the file is installed: three files give 1, 2 and 3.
        onFile(++count);
        Install(info, unsynced);
    }
    // The files must be on the disk before the manifest that vouches for them.
    unsynced.Sync();
    Commit(update.manifestFile);
}

void Sandbox::Commit(ByteView manifestFile) {
    bool isDurable = true;
    try {
        Platform::ReplaceFile(OwnPath(), manifestFile);
    } catch (const std::exception&) {
        // Once it has its name, the next launch goes by it, and so must this one.
        if (!std::ranges::equal(Platform::ReadFile(OwnPath()).value_or(Bytes()), manifestFile)) {
            throw;
        }
        // The manifest is in place but may not survive a power cut, so the journal, the owner note
        // and the downloads are kept.
        isDurable = false;
    }
    // The journal may still exist, but its files now belong to the manifest in place, and a later
    // Apply must not discard them.
    m_IsJournalSpent = true;

    // What stays from here on only costs the next launch some time.
    if (std::error_code ignored; isDurable) {
        fs::remove(OwnPath(Journal), ignored);
        fs::remove(OwnPath(Owner), ignored);
        fs::remove_all(m_Storage.MakeDownloadCachePath({}), ignored);
    }
}

void Sandbox::Recover() {
    const std::scoped_lock lock(m_Mutex);
    std::error_code ignored;
    fs::remove_all(TrashPath(), ignored);
    DiscardJournaledFiles();
    // Drops the set kept in memory, so that the next line reads the notes from the file and sets
    // the flag ForgetDamage goes by.
    m_DamagedFiles.reset();
    m_HasNotedDamage = !DamagedFiles().empty();
}

void Sandbox::DiscardJournaledFiles() {
    const std::optional<Bytes> journal = Platform::ReadFile(OwnPath(Journal));
    if (!journal || m_IsJournalSpent) {
        return;
    }
    Unsynced unsynced;
    std::istringstream names{std::string(AsText(*journal))};
    // Reads container and name in pairs, and ends at the end of the text or at an empty name.
    for (StoredFile file; std::getline(names, file.fileSystemName, '\0') &&
                          std::getline(names, file.name, '\0') && !file.name.empty();) {
        Discard(file, unsynced);
    }
    // The deletions must last before the journal goes; otherwise a power cut could bring files
    // back that nothing names.
    unsynced.Sync();
    fs::remove(OwnPath(Journal));
}

void Sandbox::Install(const ResourceInfo& info, Unsynced& unsynced) {
    const std::string download = m_Storage.MakeDownloadCachePath(info.FileName());
    const std::string target = m_Storage.PathOf(info);
    if (info.UseFileSystem()) {
        const auto container = m_Storage.GetFileSystem(info.FileSystemName, true);
        if (!container->WriteFile(info.ResourceId.FullName(), fs::path(download))) {
            throw FrameworkException(
                Format("Failed to write {0} into '{1}'.", info.ResourceId, target));
        }
        // A set, so a container that receives many files is synced once.
        unsynced.containers.insert(container);
    } else {
        // A second name for the download costs neither time nor room, and leaves it in the cache.
        const std::string incoming = OwnPath(Incoming);
        fs::create_directories(fs::path(target).parent_path());
        // A leftover name would make both the link and the copy fail. An interrupted install can
        // leave one, and so can a rename onto a link to the same file, which does nothing on
        // POSIX.
        fs::remove(incoming);
        std::error_code hasNoLinks;
        fs::create_hard_link(download, incoming, hasNoLinks);
        if (hasNoLinks) {
            fs::copy_file(download, incoming);
            // A copy has data of its own, which must be on the disk before the rename gives it its
            // final name.
            Platform::SyncPath(incoming);
        }
        fs::rename(incoming, target);
        unsynced.paths.insert(target);
    }
    NoteDirectoriesOf(target, unsynced);
}

void Sandbox::Discard(const StoredFile& file, Unsynced& unsynced) {
    const bool isLoose = file.fileSystemName.empty();
    const std::string path = m_Storage.MakePersistentLoadPath(
        isLoose ? file.name : FileSystemFileName(file.fileSystemName));
    // Returning here also keeps GetFileSystem from creating a missing container merely to delete
    // from it.
    if (!fs::exists(path)) {
        return;
    }
    if (isLoose) {
        fs::remove_all(path);
        NoteDirectoriesOf(path, unsynced);
    } else if (const auto container = m_Storage.GetFileSystem(file.fileSystemName, true);
               container->DeleteFile(file.name)) {
        unsynced.containers.insert(container);
    }
}

void Sandbox::NoteDirectoriesOf(const std::string& path, Unsynced& unsynced) const {
    // The names of new, renamed or deleted files last only once their directories are synced. For
    // "/data/Sandbox/ui/hud/a.bin" the root has 14 characters, so the walk starts at the slash at
    // index 13 and notes "/data/Sandbox", "/data/Sandbox/ui" and "/data/Sandbox/ui/hud".
    const std::size_t rootLength = m_Storage.MakePersistentLoadPath({}).size();
    for (auto slash = rootLength - 1; slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        unsynced.paths.insert(path.substr(0, slash));
    }
}

// False without a note, as after a commit.
bool Sandbox::WasFilledForAnother(const ResourceManifest& package) const {
    const std::optional<Bytes> owner = Platform::ReadFile(OwnPath(Owner));
    return owner && AsText(*owner) != OwnerOf(package);
}

void Sandbox::Wipe() {
    const std::scoped_lock lock(m_Mutex);
    // Set before the attempt: if the wipe throws, it stays owed, files count as neither ready nor
    // intact, and the next install, update or drop tries again.
    m_IsWipeOwed = true;
    WipeIfOwed();
    fs::remove_all(TrashPath());
    fs::remove_all(m_Storage.MakeDownloadCachePath({}));
}

// All at once: a kill must not leave files behind without the manifest that tells what they are.
void Sandbox::WipeIfOwed() {
    if (!m_IsWipeOwed) {
        return;
    }
    // Closed first, because the manager finds containers by path and would go on handing out ones
    // whose files have moved away.
    m_Storage.CloseSandboxFileSystems();
    m_DamagedFiles.emplace();
    m_HasNotedDamage = false;
    if (const fs::path root = fs::path(OwnPath()).parent_path(); fs::exists(root)) {
        // A directory cannot be renamed onto one that is not empty, so older trash has to go
        // first.
        fs::remove_all(TrashPath());
        fs::rename(root, TrashPath());
    }
    m_IsWipeOwed = false;
}

fs::path Sandbox::TrashPath() const {
    // "/data/Sandbox" gives "/data/Sandbox.trash", beside the root and not inside it, so that one
    // rename can move the whole root.
    return fs::path(OwnPath()).parent_path() += ".trash";
}

}  // namespace QL::Resource
