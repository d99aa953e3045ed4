/*
 * Loads the device's manifests into the catalog and builds the table from them. Read comes first,
 * then CheckAndCleanupSandbox, which compares the two manifests, then BuildTable, which routes
 * whatever is left; they pass their results on through m_Catalog. Trouble with the package's
 * manifest reaches the caller, whereas a sandbox manifest that cannot be read or routed ends in
 * DropSandbox and a table of the package.
 */
#include "resource/catalog/version_lists.h"

#include "platform/async/thread_pool.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"
#include "resource/loader/load_resource_api.h"
#include "resource/manifest/manifest_file.h"

namespace QL::Resource {

using Platform::Task;
namespace Console = Platform::Console;

Task<> VersionLists::Read(std::stop_token stop) {
    // Side by side, which saves the launch a frame or two.
    const std::string sandboxPath = m_Storage.MakePersistentLoadPath(ResManifestFileName);
    std::optional<Task<ResourceManifest>> sandbox;
    // A failed existence test counts as present, so that the read reports the trouble instead of
    // the sandbox passing for absent.
    if (std::error_code error; std::filesystem::exists(sandboxPath, error) || error) {
        sandbox = ReadOne(sandboxPath, "sandbox", "Failed to load SandboxManifest", stop);
    }
    m_Catalog.localVersionList =
        co_await ReadOne(m_Storage.MakeStreamingLoadPath(ResManifestFileName), "local",
                         "Failed to load AppManifest", stop);
    // A sandbox whose manifest is gone holds none of the files that the record names. The update's
    // record stays: the resource version is the newest that was read.
    m_Catalog.sandboxVersionList = {};
    try {
        if (sandbox) {
            m_Catalog.sandboxVersionList = co_await *sandbox;
        }
    } catch (const std::exception& error) {
        Console::Error(Platform::Format("The sandbox is dropped. {0}", error));
        DropSandbox();
    }
}

// The parameters are values because the coroutine may outlive the arguments of the call that
// starts it. A failed load and an empty file both leave `bytes` empty and end in the same
// exception.
Task<ResourceManifest> VersionLists::ReadOne(std::string path, std::string kind,
                                             std::string unreadable, std::stop_token stop) {
    Bytes bytes;
    try {
        bytes = co_await LoadResourceApi::LoadBytes(std::move(path), stop);
    } catch (const LoadError& error) {
        Console::Warning(error.what());
    }
    if (bytes.empty()) {
        throw FrameworkException(unreadable);
    }
    auto parsing = Platform::ThreadPool::Run(
        [bytes = std::move(bytes), kind] { return ReadManifest(bytes, kind); });
    co_return co_await std::move(parsing);
}

void VersionLists::CheckAndCleanupSandbox() {
    const ResourceManifest& local = m_Catalog.localVersionList;
    const ResourceManifest& sandbox = m_Catalog.sandboxVersionList;
    // Stays true when the check throws before it assigns, so that doubt ends in a drop.
    bool isForeign = true;
    Console::Guard([&] {
        isForeign = sandbox.IsValid() ? sandbox.NativeVersion() != local.NativeVersion()
                                      : m_Sandbox.WasFilledForAnother(local);
    });
    if (isForeign) {
        DropSandbox();
    }
}

void VersionLists::BuildTable() {
    ValidateManifest(m_Catalog.localVersionList, "local");
    ResourceTable table = RouteWithSandbox();
    for (const auto& info : table.resourceInfos) {
        try {
            // Files of the package are ready without asking m_Sandbox. If that throws, the record
            // keeps the unready state that Route gave it.
            info->MarkReady(!info->InSandbox || m_Sandbox.ResolveReadyState(*info, table.manifest));
        } catch (const std::exception& error) {
            Console::Warning(Platform::Format("{0} is not ready: {1}", info->ResourceId, error));
        }
    }
    // Only after the readiness is settled, since Revise compares it with the old record's to
    // decide on the revision.
    m_Catalog.ReplaceTable(std::move(table));
    m_Catalog.knowsCdn = false;
}

ResourceTable VersionLists::RouteWithSandbox() {
    const ResourceManifest& local = m_Catalog.localVersionList;
    try {
        m_Sandbox.Recover();
        if (const ResourceManifest& sandbox = m_Catalog.sandboxVersionList; sandbox.IsValid()) {
            ValidateManifest(sandbox, "sandbox");
            return ResourceTable::Route(local, sandbox, m_Catalog.variants);
        }
    } catch (const std::exception& error) {
        Console::Error(Platform::Format("The sandbox is dropped. {0}", error));
        DropSandbox();
    }
    // With the package's manifest on both sides, an on-demand resource still counts as one of the
    // sandbox.
    return ResourceTable::Route(local, local, m_Catalog.variants);
}

void VersionLists::DropSandbox() {
    // Outside the guard, so that the catalog forgets the manifest even when the files cannot be
    // wiped.
    m_Catalog.sandboxVersionList = {};
    Console::Guard([&] {
        m_Sandbox.Wipe();
        std::filesystem::create_directories(m_Storage.MakePersistentLoadPath({}));
    });
}

}  // namespace QL::Resource
