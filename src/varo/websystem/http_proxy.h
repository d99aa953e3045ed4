#pragma once

#include <string>

#include "platform/services/http.h"
#include "varo/callback.h"

namespace VARO {

enum class TransportState {
    Completed = 0,
    /// A time-out too.
    ConnectionError = 1,
    /// An HTTP error status.
    ProtocolError = 2,
};

/// One HTTP request, as a routine of the publishing component.
struct HTTPProxy {
    std::string URL;
    /// In seconds.
    int Timeout = 30;
    bool IsPost = true;
    Platform::HttpFields PostData;
    /// Gets the body of a completed request, and otherwise the error's text.
    std::function<void(TransportState state, const std::string& text, int responseCode)> CallFunc;

    /// Runs DoRequest on a copy, so this object may go at once.
    void Request() const;

    Platform::Task<> DoRequest(std::stop_token stop) const;
};

}  // namespace VARO
