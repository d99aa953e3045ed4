/*
 * Turns an HTTP transfer into events that carry a file's bytes, their counts and its end. Download
 * sends the request; the head then decides whether the body is the file, its rest or nothing to
 * keep, and the data and the completion are judged by what the head left in m_Request. An end
 * drops the request before it is told, so that a handler can start the next download from within
 * the event.
 */
#include "resource/download/web_request_download.h"

#include <algorithm>

#include "base/utility/text.h"
#include "platform/services/service.h"

namespace QL::Download {
namespace {

constexpr int Ok = 200;
constexpr int NonAuthoritative = 203;
constexpr int PartialContent = 206;

/// Whether a partial answer holds exactly the file's bytes from `position` to its end. A coded one
/// does not: its range counts the bytes of the coding.
bool IsRestOfFile(const Platform::HttpHead& head, std::int64_t position) {
    // `last` is inclusive, hence the 1: from position 1000 of a file of 5000 bytes, the range has
    // to be 1000 to 4999 of 5000.
    return !head.isCoded && head.range && head.range->first == position &&
           head.range->wholeLength == head.range->last + 1;
}

}  // namespace

void WebRequestDownload::Download(std::string downloadUri, std::int64_t fromPosition,
                                  std::optional<std::int64_t> expectedLength) {
    if (!DownloadAgentHelperUpdateBytes || !DownloadAgentHelperUpdateLength ||
        !DownloadAgentHelperComplete || !DownloadAgentHelperError) {
        return;
    }
    // Each agent's transfer holds this twice while it waits for the main thread, and a download
    // runs no quicker with more.
    Platform::HttpRequest request{
        .url = downloadUri, .headers = {{"Accept-Encoding", "gzip"}}, .readAhead = 512 << 10};
    if (fromPosition > 0) {
        request.headers.emplace_back("Range", Utility::Text::Format("bytes={0}-", fromPosition));
    }
    // Assigning drops an earlier request together with its transfer, as this is its only owner.
    m_Request =
        std::make_shared<Request>(Request{std::move(downloadUri), fromPosition, expectedLength});
    m_Request->transfer =
        Platform::GetService<Platform::IHttpClient>().Send(std::move(request), *this);
}

void WebRequestDownload::OnHead(const Platform::HttpHead& head) {
    Request& request = *m_Request;
    // isFileBody stays false, so OnData drops the error page, and the end is left to OnComplete.
    if (head.responseCode / 100 != 2) {
        return;
    }
    if (head.responseCode != Ok && head.responseCode != NonAuthoritative &&
        head.responseCode != PartialContent) {
        Fail(false, Utility::Text::Format("HTTP {0}", head.responseCode));
    } else if (head.responseCode != PartialContent && !head.range) {
        request.isFileBody = true;
        request.announcedLength = head.length;
        // The server answers a range request with the whole file, so bodyStart stays 0 and the
        // receiver has to start over.
        if (request.fromPosition > 0) {
            DownloadAgentHelperRestart();
        }
    } else if (IsRestOfFile(head, request.fromPosition)) {
        request.isFileBody = true;
        request.bodyStart = request.fromPosition;
        request.announcedLength = head.range->last - head.range->first + 1;
        request.isRange = true;
    } else if (request.fromPosition > 0) {
        // This range is of no use, so the whole file is asked for. The uri is copied because
        // Download destroys `request`. An unusable range in answer to that ends in the failure
        // below.
        Download(std::string(request.uri), 0, request.expectedLength);
        DownloadAgentHelperRestart();
    } else {
        Fail(false, "The server sent a part of the file instead of all of it.");
    }
}

void WebRequestDownload::OnData(ByteView data) {
    if (!m_Request->isFileBody) {
        return;
    }
    Request& request = *m_Request;
    request.receivedLength += std::ssize(data);
    // Not a byte past what was asked for reaches the file, however long the server goes on.
    if (request.expectedLength &&
        request.bodyStart + request.receivedLength > *request.expectedLength) {
        Fail(true,
             Utility::Text::Format("The server sent more than the file's length of {0} bytes.",
                                   *request.expectedLength));
        return;
    }
    // The announced length counts this answer alone, so bodyStart stays out: from 1000 of 5000 it
    // is 4000, while the check above compares 1000 plus what came with 5000.
    if (request.announcedLength && request.receivedLength > *request.announcedLength) {
        Fail(false, request.isRange ? "The server sent more than the range that it announced."
                                    : "The server sent more than the length that it announced.");
        return;
    }
    // Pieces of up to 4096 bytes: 10000 go out as 4096, 4096 and 1808. The weak pointer expires
    // once a handler resets or replaces the request, which stops the rest, even the count of the
    // piece just handed out.
    for (const std::weak_ptr current = m_Request; !data.empty() && !current.expired();) {
        const auto count = static_cast<int>(std::min<std::size_t>(data.size(), CachedBytesLength));
        DownloadAgentHelperUpdateBytes(
            *DownloadAgentHelperUpdateBytesEventArgs::Create(data, 0, count));
        if (!current.expired()) {
            DownloadAgentHelperUpdateLength(
                *DownloadAgentHelperUpdateLengthEventArgs::Create(count));
        }
        data = data.subspan(count);
    }
}

void WebRequestDownload::OnComplete(const Platform::HttpOutcome& outcome) {
    const Request& request = *m_Request;
    // Copied, as Reset destroys the request before the event is sent.
    const std::int64_t length = request.receivedLength;
    if (outcome.result != Platform::HttpResult::Success) {
        // A 416 says that the file has nothing from the asked position on, so the partial file is
        // to be deleted.
        Fail(outcome.responseCode == RangeNotSatisfiableErrorCode, outcome.error);
    } else if (length < request.announcedLength.value_or(0)) {
        Fail(false, request.isRange ? "The server sent less than the range that it announced."
                                    : "The server sent less than the length that it announced.");
    } else if (request.expectedLength && request.bodyStart + length < *request.expectedLength) {
        Fail(false, Utility::Text::Format("The server sent {0} bytes of a file of {1}.",
                                          request.bodyStart + length, *request.expectedLength));
    } else {
        Reset();
        DownloadAgentHelperComplete(*DownloadAgentHelperCompleteEventArgs::Create(length));
    }
}

void WebRequestDownload::Fail(bool deleteDownloading, const std::string& errorMessage) {
    Reset();
    DownloadAgentHelperError(
        *DownloadAgentHelperErrorEventArgs::Create(deleteDownloading, errorMessage));
}

}  // namespace QL::Download
