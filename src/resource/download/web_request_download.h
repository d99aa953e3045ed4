#pragma once

#include <memory>
#include <string>

#include "platform/runtime/multicast_delegate.h"
#include "platform/services/http.h"
#include "resource/download/download_agent_helper_events.h"

namespace QL::Download {

/// Fetches one file at a time, from its start or from a position on. A handler may reset it or
/// start the next download. Main thread only.
class WebRequestDownload final : private Platform::IHttpReceiver {
public:
    /// The most bytes that one event carries.
    static constexpr int CachedBytesLength = 4096;
    static constexpr int RangeNotSatisfiableErrorCode = 416;

    template <class Record>
    using Handlers = Platform::MulticastDelegate<const Record&>;

    /// The next bytes of the file, never those of an error page, and then their count.
    Handlers<DownloadAgentHelperUpdateBytesEventArgs> DownloadAgentHelperUpdateBytes;
    Handlers<DownloadAgentHelperUpdateLengthEventArgs> DownloadAgentHelperUpdateLength;
    Handlers<DownloadAgentHelperCompleteEventArgs> DownloadAgentHelperComplete;
    Handlers<DownloadAgentHelperErrorEventArgs> DownloadAgentHelperError;

    /// The server does not go on where it was asked to: the bytes that follow begin at 0.
    Platform::MulticastDelegate<> DownloadAgentHelperRestart;

    /// Does nothing while one of the first four events has no handler. With the whole file's
    /// length, a byte past it is an error that deletes the partial file, and an end short of it is
    /// an error too. Without it, the body is held to the length that the server announces.
    void Download(std::string downloadUri, std::int64_t fromPosition = 0,
                  std::optional<std::int64_t> expectedLength = std::nullopt);

    /// Aborts the request. No event follows.
    void Reset() { m_Request.reset(); }

private:
    struct Request {
        std::string uri;
        std::int64_t fromPosition = 0;
        /// Of the whole file.
        std::optional<std::int64_t> expectedLength;
        bool isFileBody = false;
        /// Where the body begins in the file.
        std::int64_t bodyStart = 0;
        /// The length of the answer's range, or of its body, when the server tells it.
        std::optional<std::int64_t> announcedLength;
        bool isRange = false;
        std::int64_t receivedLength = 0;
        std::unique_ptr<Platform::IHttpTransfer> transfer;
    };

    void OnHead(const Platform::HttpHead& head) override;
    void OnData(ByteView data) override;
    void OnComplete(const Platform::HttpOutcome& outcome) override;
    void Fail(bool deleteDownloading, const std::string& errorMessage);

    /// Shared only so that a call can tell whether a handler has ended the request meanwhile.
    std::shared_ptr<Request> m_Request;
};

}  // namespace QL::Download
