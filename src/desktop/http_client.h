#pragma once

#include <memory>
#include <string>

#include "platform/services/http.h"

namespace QL::Desktop {

/// HTTP requests and local reads that share one background thread. An HTTPS server must show a
/// certificate for its host name that the system's authorities, or those in
/// `extraAuthoritiesFile`, vouch for. The thread ends with the last of the client and its
/// transfers.
[[nodiscard]] std::unique_ptr<Platform::IHttpClient> MakeHttpClient(
    std::string extraAuthoritiesFile = {});

}  // namespace QL::Desktop
