#pragma once

#include <memory>
#include <string>

#include "platform/services/web_socket.h"

namespace QL::Desktop {

/// WebSocket connections that share one background thread. A "wss" peer must show a certificate for
/// its host name that the system's authorities, or those in `extraAuthoritiesFile`, vouch for.
///
/// The thread ends with the last of the service and its connections, after a moment's wait for the
/// closing handshakes.
[[nodiscard]] std::unique_ptr<Platform::IWebSocketService> MakeWebSocketService(
    std::string extraAuthoritiesFile = {});

}  // namespace QL::Desktop
