/*
 * Reads binary resources either from their own files or from a file system container, and unmasks
 * them before handing them out. LoadBinary reports the outcome of Read, which repeats look-up,
 * read and comparison until the bytes match the current record. The direct container calls read
 * once, with no damage check and no second attempt. Require is the gate for all of them and turns
 * an unusable record into a LoadError.
 */
#include "resource/loader/binary_loader.h"

#include "base/utility/text.h"
#include "platform/runtime/console.h"
#include "platform/scene/frame_loop.h"
#include "resource/loader/load_asset_task.h"
#include "resource/loader/resource_mask.h"

namespace QL::Resource {
namespace {

using Platform::Task;
using Utility::Text::Format;
using enum LoadResourceStatus;

// The middle part brings its own trailing space, giving "Can not load binary 'a' from file system
// which is not ready." or, without it, "Can not load binary 'a' which is not ready."
[[noreturn]] void Refuse(LoadResourceStatus status, std::string_view name, bool fromFileSystem,
                         std::string_view what) {
    throw LoadError(status, Format("Can not load binary '{0}' {1}which is not {2}.", name,
                                   fromFileSystem ? "from file system " : "", what));
}

}  // namespace

std::shared_ptr<const ResourceInfo> BinaryLoader::FindReady(
    std::string_view binaryAssetName) const {
    auto info = m_Catalog.Table().FindResourceOf(binaryAssetName);
    return info && info->IsReady && info->IsLoadFromBinary() ? info : nullptr;
}

// The order of the checks decides the status: a resource that is neither ready nor binary is
// reported as NotReady, not as TypeError.
std::shared_ptr<const ResourceInfo> BinaryLoader::Require(std::string_view binaryAssetName,
                                                          bool fromFileSystem) const {
    auto info = m_Catalog.Table().FindResourceOf(binaryAssetName);
    if (!info) {
        Refuse(NotExist, binaryAssetName, fromFileSystem, "exist");
    }
    if (!info->IsReady) {
        // So that there is a later load which succeeds.
        if (info->UpdateTag == UpdateTag::OnDemand && info->IsLoadFromBinary()) {
            m_UpdateResource(*info);
        }
        Refuse(NotReady, binaryAssetName, fromFileSystem, "ready");
    }
    if (!info->IsLoadFromBinary()) {
        Refuse(TypeError, binaryAssetName, fromFileSystem, "a binary asset");
    }
    if (fromFileSystem && !info->UseFileSystem()) {
        Refuse(TypeError, binaryAssetName, fromFileSystem, "use file system");
    }
    return info;
}

Task<> BinaryLoader::LoadBinary(std::string binaryAssetName, LoadBinaryCallbacks callbacks,
                                std::any userData, std::stop_token stop) {
    const Platform::DateTime startTime = Platform::Clock::UtcNow();
    Task<Bytes> reading = Read(binaryAssetName, stop);
    // Asked before the await, because afterwards every read is done. A read that finished without
    // suspending, as one from a container can, reports a duration of exactly 0.
    const bool isImmediate = reading.IsDone();
    Bytes bytes;
    try {
        bytes = co_await std::move(reading);
    } catch (const LoadError& error) {
        // Only a LoadError goes to the failure callback. Without that callback it is thrown on,
        // and other exceptions always leave through the task.
        if (!callbacks.LoadBinaryFailureCallback) {
            throw;
        }
        callbacks.LoadBinaryFailureCallback(binaryAssetName, error.Status(), error.what(),
                                            userData);
        co_return;
    }
    // Called outside the try block, so that an exception from the callback is not reported as a
    // failed load.
    callbacks.LoadBinarySuccessCallback(binaryAssetName, std::move(bytes),
                                        isImmediate ? 0 : SecondsSince(startTime), userData);
}

Task<Bytes> BinaryLoader::Read(std::string binaryAssetName, std::stop_token stop) {
    // A patch may replace the file while it is being read. The new one has another mask, so the
    // read only counts if the record is still the same afterwards.
    while (true) {
        if (const auto info = m_Catalog.Table().FindResourceOf(binaryAssetName);
            info && info->IsBeingReplaced) {
            co_await Platform::NextFrame();
            continue;
        }
        // A copy, because the catalog may change its record during the awaits below, and the old
        // revision is needed for the comparison. Require stands outside the try block, so its
        // LoadError ends the loop and reaches the caller.
        const ResourceInfo info = *Require(binaryAssetName, false);
        std::optional<Bytes> bytes;
        try {
            if (info.UseFileSystem()) {
                bytes = LoadBinaryFromFileSystem(binaryAssetName);
            } else {
                Bytes stored = co_await LoadResourceApi::LoadBytes(m_Storage.PathOf(info), stop);
                // Unmasked with the copied record, the one whose path was read, and not with
                // whatever the catalog holds by now.
                DecryptResource(stored, info);
                bytes = std::move(stored);
            }
        } catch (const std::exception& error) {
            // Not final yet: `bytes` stays empty, which leads to the damage check below. A
            // container without the entry takes the same way.
            Platform::Console::Warning(error.what());
        }
        if (!bytes) {
            // A damaged file is dropped, and its record changes: the look-up says what follows.
            auto checking = m_Repair.Check(info);
            try {
                co_await std::move(checking);
            } catch (const std::exception& error) {
                throw LoadError(NotExist, error.what());
            }
        }
        // If the read began at revision 0 and the record is now at 1, the bytes are discarded and
        // the loop starts over. The same happens when the record is no longer ready; Require then
        // throws the fitting error.
        if (const auto now = FindReady(binaryAssetName); now && now->Revision == info.Revision) {
            // The record is unchanged, so another attempt would read the same file. The failure is
            // final.
            if (!bytes) {
                throw LoadError(NotExist, Format("load {0} failed.", binaryAssetName));
            }
            co_return std::move(*bytes);
        }
    }
}

std::optional<Bytes> BinaryLoader::LoadBinaryFromFileSystem(std::string_view binaryAssetName) {
    const auto info = Require(binaryAssetName, true);
    std::optional<Bytes> bytes = m_Storage.GetFileSystem(info->FileSystemName, info->InSandbox)
                                     ->ReadFile(info->ResourceId.FullName());
    // A missing entry is passed on as nothing, without unmasking.
    if (bytes) {
        DecryptResource(*bytes, *info);
    }
    return bytes;
}

int BinaryLoader::LoadBinaryFromFileSystem(std::string_view binaryAssetName, ByteSpan buffer,
                                           FileSystem::BufferRange range) {
    const auto info = Require(binaryAssetName, true);
    const auto container = m_Storage.GetFileSystem(info->FileSystemName, info->InSandbox);
    const int count = container->ReadFile(info->ResourceId.FullName(), buffer, range);
    // Only the bytes just read are unmasked: with a start index of 16 and a count of 100, those at
    // 16 to 115. The rest of the caller's buffer stays untouched, and a count of 0 gives an empty
    // span.
    DecryptResource(buffer.subspan(range.startIndex, count), *info);
    return count;
}

}  // namespace QL::Resource
