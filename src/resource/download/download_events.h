/*
 * Defines the records that tell handlers how a download fares. About takes one from the pool and
 * copies the task's identity into it; each Create then adds its own detail, a length or an error
 * text. The record holds its own copies, so a handler may remove the download and still read them.
 */
#pragma once

#include <any>
#include <cstdint>
#include <string>

#include "base/event_args.h"
#include "base/reference_pool.h"
#include "resource/download/download_task.h"

namespace QL::Download {

/// What every event says about its download.
struct DownloadEventArgs : FrameworkEventArgs {
    void Clear() override {
        SerialId = 0;
        DownloadPath.clear();
        DownloadUri.clear();
        // Also destroys the object held for the caller, so that a cleared record does not keep it
        // alive.
        UserData.reset();
    }

    int SerialId = 0;
    std::string DownloadPath;
    std::string DownloadUri;
    std::any UserData;

protected:
    template <class Record>
    [[nodiscard]] static Pooled<Record> About(const DownloadTask& task) {
        auto e = ReferencePool::Acquire<Record>();
        e->SerialId = task.SerialId();
        e->DownloadPath = task.DownloadPath();
        e->DownloadUri = task.DownloadUri();
        e->UserData = task.UserData();
        return e;
    }
};

// Self is the concrete record, so that Create returns, say, a DownloadStartEventArgs without each
// type repeating the code.
template <class Self>
// NOLINTNEXTLINE(bugprone-crtp-constructor-accessibility)
struct DownloadLengthEventArgs : DownloadEventArgs {
    [[nodiscard]] static Pooled<Self> Create(const DownloadTask& task, std::int64_t currentLength) {
        auto e = About<Self>(task);
        e->CurrentLength = currentLength;
        return e;
    }

    void Clear() override {
        DownloadEventArgs::Clear();
        CurrentLength = 0;
    }

    /// With what an earlier attempt left. 0 for the success of a target that was there already.
    std::int64_t CurrentLength = 0;
};

// Alike in content but distinct types, so that each event has its own handler list.
struct DownloadStartEventArgs final : DownloadLengthEventArgs<DownloadStartEventArgs> {};
struct DownloadUpdateEventArgs final : DownloadLengthEventArgs<DownloadUpdateEventArgs> {};
struct DownloadSuccessEventArgs final : DownloadLengthEventArgs<DownloadSuccessEventArgs> {};

struct DownloadFailureEventArgs final : DownloadEventArgs {
    [[nodiscard]] static Pooled<DownloadFailureEventArgs> Create(const DownloadTask& task,
                                                                 std::string_view errorMessage) {
        auto e = About<DownloadFailureEventArgs>(task);
        // Copies the text, so the caller's view need only last for this call.
        e->ErrorMessage = errorMessage;
        return e;
    }

    void Clear() override {
        DownloadEventArgs::Clear();
        ErrorMessage.clear();
    }

    std::string ErrorMessage;
};

}  // namespace QL::Download
