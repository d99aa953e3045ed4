#pragma once

#include <cstdint>

#include "base/reference_pool.h"
#include "core/event_manager.h"

// What the resource module reports through the event module.
namespace QL::Resource {

struct Evt_VersionListInitialized final : Event::GameEventOf<Evt_VersionListInitialized> {
    [[nodiscard]] static Pooled<Evt_VersionListInitialized> Create(bool sandboxValid) {
        auto e = ReferencePool::Acquire<Evt_VersionListInitialized>();
        e->IsSandboxValid = sandboxValid;
        return e;
    }

    void Clear() override { IsSandboxValid = false; }

    bool IsSandboxValid = false;
};

/// A patch ends in exactly one of the last three.
enum class PatchState : std::int32_t {
    VersionListDownloaded,
    /// Never reported.
    PatchUpdate,
    PatchCompleted,
    PatchSkipped,
    Failed,
};

struct Evt_PatchStateChanged final : Event::GameEventOf<Evt_PatchStateChanged> {
    [[nodiscard]] static Pooled<Evt_PatchStateChanged> Create(PatchState currentState) {
        auto e = ReferencePool::Acquire<Evt_PatchStateChanged>();
        e->CurrentState = currentState;
        return e;
    }

    void Clear() override {}

    PatchState CurrentState = {};
};

struct Evt_PatchApplyProgress final : Event::GameEventOf<Evt_PatchApplyProgress> {
    [[nodiscard]] static Pooled<Evt_PatchApplyProgress> Create(int count, int total) {
        auto e = ReferencePool::Acquire<Evt_PatchApplyProgress>();
        e->Count = count;
        e->Total = total;
        return e;
    }

    void Clear() override {}

    /// The file being applied, from 1.
    int Count = 0;
    int Total = 0;
};

/// One for each file that has arrived.
struct Evt_DownloadFilesProgress final : Event::GameEventOf<Evt_DownloadFilesProgress> {
    [[nodiscard]] static Pooled<Evt_DownloadFilesProgress> Create(int totalCount, int currentCount,
                                                                  std::int64_t totalSizeKb,
                                                                  std::int64_t currentSizeKb,
                                                                  float speed) {
        auto e = ReferencePool::Acquire<Evt_DownloadFilesProgress>();
        e->TotalDownloadCount = totalCount;
        e->CurrentDownloadCount = currentCount;
        e->TotalDownloadSizeKb = totalSizeKb;
        e->CurrentDownloadSizeKb = currentSizeKb;
        e->DownloadSpeed = speed;
        return e;
    }

    void Clear() override {}

    int TotalDownloadCount = 0;
    int CurrentDownloadCount = 0;
    std::int64_t TotalDownloadSizeKb = 0;
    std::int64_t CurrentDownloadSizeKb = 0;
    /// Kilobytes per second.
    float DownloadSpeed = 0;
};

}  // namespace QL::Resource
