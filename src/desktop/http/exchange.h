#pragma once

#include <memory>
#include <string>

#include <curl/curl.h>

#include "desktop/http/mailbox.h"

namespace QL::Desktop::Http {

/// One request as the background thread works on it. Destroying it abandons the request.
class Exchange {
public:
    enum class State {
        /// Has more to do at once.
        Busy,
        /// For the network, or for room in the mailbox.
        Waiting,
        /// The outcome is in the mailbox.
        Finished,
    };

    virtual ~Exchange() = default;

    /// Does a short piece of the work. What it throws is the failure of the request.
    virtual State Advance() = 0;
};

/// Reads a "file:" or "jar:" address.
[[nodiscard]] std::unique_ptr<Exchange> MakeLocalExchange(std::string_view address,
                                                          Mailbox& mailbox);

/// Adds the request to `multi`, whose driver calls CollectFinished after each round. What `share`
/// holds, such as TLS sessions, serves the requests of the same thread.
[[nodiscard]] std::unique_ptr<Exchange> MakeNetworkExchange(const Platform::HttpRequest& request,
                                                            Mailbox& mailbox, CURLM* multi,
                                                            CURLSH* share,
                                                            const std::string& authoritiesFile);

/// Tells the exchanges that libcurl is through with.
void CollectFinished(CURLM* multi);

}  // namespace QL::Desktop::Http
