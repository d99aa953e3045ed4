#include "resource/patcher/patcher.h"

#include <unordered_map>

#include "base/utility/text.h"
#include "core/framework_entry.h"
#include "platform/async/thread_pool.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/scope_exit.h"
#include "resource/manifest/manifest_file.h"
#include "resource/patcher/patch_plan.h"
#include "resource/patcher/sliced_work.h"

namespace QL::Resource {
namespace {

using Platform::Task;
using Utility::Text::Format;
namespace ThreadPool = Platform::ThreadPool;

/// Downloads of a patch that are added before the earlier ones have ended.
constexpr int MaxDownloadsInFlight = 256;

/// Calls `onDone` when the task succeeds, and fails `all` when it fails.
Task<> Watch(Task<> task, std::function<void()> onDone, Platform::CompletionSource<> all,
             std::stop_token /*stop*/) {
    try {
        co_await std::move(task);
        onDone();
    } catch (...) {
        all.SetException(std::current_exception());
    }
}

}  // namespace

struct Patcher::Target {
    /// Only its manifest until it is routed.
    ResourceTable table;
    Sandbox::Update update;
    /// Of the table that loads go by meanwhile.
    std::vector<ResourceId> superseded;
    bool isRouted = false;
};

namespace {

/// Routes the table's manifest into it, and finds what the update discards of `base`.
void Route(ResourceTable& table, Sandbox::Update& update, const ResourceManifest& local,
           const ResourceManifest& base, const VariantCollector& variants) {
    table = ResourceTable::Route(local, table.manifest, variants);
    update.discards = FindDiscards(base, table.manifest);
}

}  // namespace

Patcher::Patcher(ResourceCatalog& catalog, ResourceStorage& storage, Sandbox& sandbox)
    : m_Catalog(catalog),
      m_Storage(storage),
      m_Sandbox(sandbox),
      m_Events(FrameworkEntry::GetModule<Event::IEventManager>()),
      m_Cdn(FrameworkEntry::GetModule<Download::IDownloadManager>(), storage) {}

void Patcher::StartPatch(std::string cdnUri) {
    std::ignore = CdnClient::GetFileRemoteUrl(cdnUri, ResManifestFileName);
    if (!m_Stop) {
        m_Cdn.SetCdnUri(std::move(cdnUri));
        m_Catalog.knowsCdn = true;
        Run(m_Stop.emplace().get_token()).Forget();
    }
}

std::uint64_t Patcher::UpdateFileLength() const {
    std::uint64_t length = 0;
    for (const ResourceInfo& info : m_UpdateList) {
        length += static_cast<std::uint64_t>(info.Length);
    }
    return length;
}

Task<> Patcher::Run(std::stop_token stop) {
    PatchState end = PatchState::Failed;
    try {
        end = co_await Patch(stop);
    } catch (const std::exception& error) {
        Platform::Console::Error(Format("The patch failed. {0}", error));
    }
    m_Stop.reset();
    Fire(Evt_PatchStateChanged::Create(end));
    m_OnDemand.Resume();
    std::exchange(m_Ended, {}).SetResult();
}

Task<> Patcher::UntilIdle() const {
    if (m_Stop) {
        return m_Ended.GetTask();
    }
    const Platform::CompletionSource<> idle;
    idle.SetResult();
    return idle.GetTask();
}

Task<PatchState> Patcher::Patch(std::stop_token stop) {
    if (!m_Catalog.IsReady()) {
        throw FrameworkException("ResourceLoader is not ready");
    }
    std::shared_ptr<Target> target = co_await FetchTarget(stop);
    const ResourceTable& current = m_Catalog.Table();
    const bool isSameVersion =
        current.manifest.ResourceVersion() == target->table.manifest.ResourceVersion();
    bool isUpToDate = false;
    if (isSameVersion) {
        isUpToDate = co_await HoldsEveryPrerequisite(stop);
    }
    if (isUpToDate) {
        // The device has this very version: it keeps one copy of the manifest, not two.
        m_Catalog.updateVersionList = current.manifest;
        m_UpdateList.clear();
        co_return PatchState::PatchSkipped;
    }
    if (!target->isRouted) {
        auto routing = ThreadPool::Run([target, local = m_Catalog.localVersionList,
                                        base = current.manifest, variants = m_Catalog.variants] {
            Route(target->table, target->update, local, base, variants);
            target->isRouted = true;
        });
        co_await std::move(routing);
    }
    m_Catalog.updateVersionList = target->table.manifest;

    // These would share their place in the cache with the patch's downloads, or be of no use. Until
    // they are known, what is asked for on demand waits; what is on its way goes on unless they
    // name it, for it changes no answer of the passes.
    m_OnDemand.HoldBackNew();
    std::vector<ResourceInfo> updateList;
    auto listing = InSlices(
        std::views::all(target->table.manifest.GetResourceIds()),
        [&](const ResourceId& id) {
            if (const auto info = target->table.FindResource(id);
                info && IsToDownload(current, *info)) {
                m_OnDemand.HoldBack(id);
                updateList.push_back(*info);
            }
        },
        stop);
    co_await std::move(listing);
    auto finding = InSlices(
        std::ranges::subrange(current.resourceInfos),
        [&](const std::shared_ptr<ResourceInfo>& info) {
            if (IsSuperseded(*info, target->table)) {
                m_OnDemand.HoldBack(info->ResourceId);
                target->superseded.push_back(info->ResourceId);
            }
        },
        stop);
    co_await std::move(finding);
    // That of a patch that an Interrupt started over.
    FreeOnWorker(std::exchange(m_UpdateList, std::move(updateList)));
    m_OnDemand.HoldBackOnlyNamed();
    auto settling = ThreadPool::Run([&sandbox = m_Sandbox] { sandbox.WaitUntilIdle(); });
    co_await std::move(settling);

    Fire(Evt_PatchStateChanged::Create(PatchState::VersionListDownloaded));
    co_await StartPatchDownload(stop);
    co_await ApplyResources(std::move(target), stop);
    co_return PatchState::PatchCompleted;
}

Task<bool> Patcher::HoldsEveryPrerequisite(std::stop_token stop) {
    const ResourceTable& current = m_Catalog.Table();
    bool isHeld = true;
    auto checking = InSlices(
        std::ranges::subrange(current.resourceInfos),
        [&](const std::shared_ptr<ResourceInfo>& info) {
            isHeld = isHeld && !IsToDownload(current, *info);
        },
        stop);
    co_await std::move(checking);
    co_return isHeld;
}

Task<std::shared_ptr<Patcher::Target>> Patcher::FetchTarget(std::stop_token stop) {
    const std::string path = co_await m_Cdn.FetchManifest(stop);
    const auto file = std::make_shared<Platform::FileStream>(path, Platform::FileMode::Read);
    std::filesystem::remove(path);
    // What the sandbox's manifest was read from, as long as it was.
    const ResourceManifest held = m_Catalog.sandboxVersionList;
    auto reading =
        ThreadPool::Run([file, local = m_Catalog.localVersionList,
                         base = m_Catalog.Table().manifest, variants = m_Catalog.variants, held,
                         heldPath = m_Storage.MakePersistentLoadPath(ResManifestFileName)] {
            Bytes bytes = file->ReadToEnd();
            // The same file again, as after every launch of a device that is up to date: reading
            // it would hold a second copy of the largest record of all for nothing.
            const bool isHeld = held.IsValid() && Platform::ReadFile(heldPath) == bytes;
            ResourceManifest manifest = isHeld ? held : ReadManifest(bytes, "update");
            if (!isHeld) {
                ValidateManifest(manifest, "update");
            }
            const bool isSameVersion = manifest.ResourceVersion() == base.ResourceVersion();
            auto target =
                std::make_shared<Target>(Target{.table = {.manifest = std::move(manifest)},
                                                .update = {.manifestFile = std::move(bytes)}});
            // Of the version that the device has, a second table is mostly of no use.
            if (!isSameVersion) {
                Route(target->table, target->update, local, base, variants);
                target->isRouted = true;
            }
            return target;
        });
    try {
        co_return co_await std::move(reading);
    } catch (const std::exception& error) {
        throw FrameworkException(
            Format("Failed to read {0}: {1}",
                   CdnClient::GetFileRemoteUrl(m_Cdn.CdnUri(), ResManifestFileName), error.what()));
    }
}

Task<> Patcher::StartPatchDownload(std::stop_token /*stop*/) {
    const auto totalCount = static_cast<int>(m_UpdateList.size());
    const auto totalSize = static_cast<std::int64_t>(UpdateFileLength());
    int startedCount = 0;
    int downloadCount = 0;
    std::int64_t downloadSize = 0;
    const Platform::CompletionSource<> all;
    const Task<> outcome = all.GetTask();

    // A download in flight holds its record, its addresses and its wait, some kilobytes; the rest
    // of the list waits as its place in the list. In the list's order, as many as keep every agent
    // busy from one frame to the next.
    std::unordered_map<int, std::stop_source> stops;
    const Platform::ScopeExit stopTheRest([&] {
        for (const auto& [index, stop] : stops) {
            stop.request_stop();
        }
    });
    std::function<void()> startMore = [&] {
        while (startedCount < totalCount && startedCount - downloadCount < MaxDownloadsInFlight &&
               !outcome.IsDone()) {
            const int index = startedCount++;
            const auto onDone = [&, index, length = m_UpdateList[index].Length] {
                stops.erase(index);
                downloadSize += length;
                Fire(Evt_DownloadFilesProgress::Create(totalCount, ++downloadCount,
                                                       totalSize / 1024, downloadSize / 1024,
                                                       m_Cdn.CurrentSpeed() / 1024));
                if (downloadCount == totalCount) {
                    Platform::CompletionSource(all).SetResult();
                } else {
                    startMore();
                }
            };
            const std::stop_token stop = stops[index].get_token();
            Watch(m_Cdn.FetchResource(m_UpdateList[index], stop), onDone, all, stop).Forget();
        }
    };
    startMore();
    if (totalCount > 0) {
        co_await outcome;
    }
}

Task<> Patcher::ApplyResources(std::shared_ptr<Target> target, std::stop_token stop) {
    target->update.installs.reserve(m_UpdateList.size());
    auto copying = InSlices(
        std::views::all(m_UpdateList),
        [&installs = target->update.installs](const ResourceInfo& info) {
            installs.push_back(info);
        },
        stop);
    co_await std::move(copying);
    auto checking = ThreadPool::Run([&storage = m_Storage, target, stop] {
        for (const ResourceInfo& info : target->update.installs) {
            const std::string path = storage.MakeDownloadCachePath(info.FileName());
            if (!std::filesystem::exists(path) && !stop.stop_requested()) {
                throw FrameworkException(Format("The download '{0}' is missing.", path));
            }
        }
    });
    co_await std::move(checking);

    m_OnDemand.HoldBackAll();
    const auto markSuperseded = [this, target](bool isBeingReplaced) {
        for (const ResourceId& id : target->superseded) {
            m_Catalog.MarkUnready(id, isBeingReplaced);
        }
    };
    // However it ends, the old files may be gone. Until the new table is in, their loads wait.
    markSuperseded(true);
    bool isSwapped = false;
    const Platform::ScopeExit endWaiting([&] {
        if (!isSwapped) {
            markSuperseded(false);
        }
    });

    // Through the main thread, which may hold the event queue's lock while it waits for the
    // worker.
    const auto onFile = [this, total = static_cast<int>(m_UpdateList.size()), stop](int count) {
        Platform::MainThread::Post([this, count, total, stop] {
            if (!stop.stop_requested()) {
                Fire(Evt_PatchApplyProgress::Create(count, total));
            }
        });
    };
    auto applying = ThreadPool::Run([&sandbox = m_Sandbox, target, onFile, stop] {
        sandbox.Apply(target->update, onFile, stop);
    });
    co_await std::move(applying);

    // By the table as it is at the swap: should a record of it change meanwhile, the pass runs
    // again.
    int generation = 0;
    do {
        generation = m_Catalog.Generation();
        auto readying = InSlices(
            std::ranges::subrange(target->table.resourceInfos),
            [this](const std::shared_ptr<ResourceInfo>& record) {
                ResourceInfo& info = *record;
                // A file of the package is ready from the start.
                info.MarkReady(!info.InSandbox || info.UpdateTag == UpdateTag::Prerequisite ||
                               HoldsFile(m_Catalog.Table(), info));
                m_Catalog.Revise(info);
            },
            stop);
        co_await std::move(readying);
    } while (generation != m_Catalog.Generation());
    m_Catalog.sandboxVersionList = target->table.manifest;
    ResourceTable old = m_Catalog.SwapTable(std::move(target->table));
    isSwapped = true;
    FreeOnWorker(std::move(old), std::exchange(m_UpdateList, {}), std::move(target->update),
                 std::move(target->superseded));
}

void Patcher::Interrupt(const std::function<void()>& action) {
    const bool wasPatching = Stop();
    action();
    if (wasPatching) {
        StartPatch(m_Cdn.CdnUri());
    } else {
        m_OnDemand.Resume();
    }
}

void Patcher::Shutdown() {
    Stop();
    std::exchange(m_Ended, {}).SetCanceled();
    m_OnDemand.Reset();
    m_UpdateList.clear();
}

bool Patcher::Stop() {
    const std::optional<std::stop_source> running = std::exchange(m_Stop, std::nullopt);
    if (running) {
        running->request_stop();
    }
    m_OnDemand.HoldBackAll();
    m_Sandbox.WaitUntilIdle();
    return running.has_value();
}

void Patcher::Fire(Pooled<Event::GameEventArgs> e) {
    m_Events.Fire(this, std::move(e));
}

}  // namespace QL::Resource
