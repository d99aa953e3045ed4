#pragma once

#include <cstdint>
#include <string>

#include "base/event_args.h"
#include "platform/runtime/bytes.h"

// What a WebRequestDownload tells its agent. Create throws FrameworkException for a range or a
// length that cannot be.
namespace QL::Download {

struct DownloadAgentHelperUpdateBytesEventArgs final : FrameworkEventArgs {
    /// Borrows the bytes.
    [[nodiscard]] static Pooled<DownloadAgentHelperUpdateBytesEventArgs> Create(ByteView bytes,
                                                                                int offset,
                                                                                int length);

    [[nodiscard]] ByteView GetBytes() const { return m_Bytes; }
    void Clear() override { *this = {}; }

    int Offset = 0;
    int Length = 0;

private:
    ByteView m_Bytes;
};

struct DownloadAgentHelperUpdateLengthEventArgs final : FrameworkEventArgs {
    [[nodiscard]] static Pooled<DownloadAgentHelperUpdateLengthEventArgs> Create(int deltaLength);
    void Clear() override { DeltaLength = 0; }

    int DeltaLength = 0;
};

struct DownloadAgentHelperCompleteEventArgs final : FrameworkEventArgs {
    [[nodiscard]] static Pooled<DownloadAgentHelperCompleteEventArgs> Create(std::int64_t length);
    void Clear() override { Length = 0; }

    /// What this request brought.
    std::int64_t Length = 0;
};

struct DownloadAgentHelperErrorEventArgs final : FrameworkEventArgs {
    [[nodiscard]] static Pooled<DownloadAgentHelperErrorEventArgs> Create(
        bool deleteDownloading, std::string_view errorMessage);
    void Clear() override { *this = {}; }

    /// Whether what was saved before can never be resumed.
    bool DeleteDownloading = false;
    std::string ErrorMessage;
};

}  // namespace QL::Download
