/*
 * Builds the pooled records with which a download request reports to its agent. The factories that
 * take numbers check them before they acquire a record, so a refused call takes none from the
 * pool.
 */
#include "resource/download/download_agent_helper_events.h"

#include "base/framework_exception.h"
#include "base/reference_pool.h"

namespace QL::Download {

auto DownloadAgentHelperUpdateBytesEventArgs::Create(ByteView bytes, int offset, int length)
    -> Pooled<DownloadAgentHelperUpdateBytesEventArgs> {
    if (!HasRange(bytes, offset, 1)) {
        throw FrameworkException("Offset is invalid.");
    }
    if (length < 1 || !HasRange(bytes, offset, length)) {
        throw FrameworkException("Length is invalid.");
    }
    auto e = ReferencePool::Acquire<DownloadAgentHelperUpdateBytesEventArgs>();
    // Keeps the whole view; the agent cuts the range out of it: offset 4 and length 3 append bytes
    // 4 to 6.
    e->m_Bytes = bytes;
    e->Offset = offset;
    e->Length = length;
    return e;
}

auto DownloadAgentHelperUpdateLengthEventArgs::Create(int deltaLength)
    -> Pooled<DownloadAgentHelperUpdateLengthEventArgs> {
    // Each such record restarts the agent's time-out, so one without new bytes would hide a stall.
    if (deltaLength <= 0) {
        throw FrameworkException("Delta length is invalid.");
    }
    auto e = ReferencePool::Acquire<DownloadAgentHelperUpdateLengthEventArgs>();
    e->DeltaLength = deltaLength;
    return e;
}

auto DownloadAgentHelperCompleteEventArgs::Create(std::int64_t length)
    -> Pooled<DownloadAgentHelperCompleteEventArgs> {
    // Zero passes here: the agent adds it to the length it started from.
    if (length < 0) {
        throw FrameworkException("Length is invalid.");
    }
    auto e = ReferencePool::Acquire<DownloadAgentHelperCompleteEventArgs>();
    e->Length = length;
    return e;
}

auto DownloadAgentHelperErrorEventArgs::Create(bool deleteDownloading,
                                               std::string_view errorMessage)
    -> Pooled<DownloadAgentHelperErrorEventArgs> {
    auto e = ReferencePool::Acquire<DownloadAgentHelperErrorEventArgs>();
    e->DeleteDownloading = deleteDownloading;
    e->ErrorMessage = errorMessage;
    return e;
}

}  // namespace QL::Download
