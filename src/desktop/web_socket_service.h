#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/services/web_socket.h"

namespace QL::Desktop {

/// What an event, its hold and their allocations take beside a message's bytes, about: so that a
/// flood of empty messages is bounded too.
inline constexpr std::size_t WebSocketMessageOverhead = 256;

/// WebSocket connections that share one background thread. A "wss" peer must show a certificate for
/// its host name that the system's authorities, or those in `extraAuthoritiesFile`, vouch for.
///
/// A connection holds at most `heldLimit` bytes of received messages, each counted with
/// `WebSocketMessageOverhead` more for its event, from the moment it arrives until the main thread
/// has let go of its event. A message that would pass the bound is not read: the connection closes
/// with an error instead. A peer that sends nothing more while the bound is reached is left alone.
///
/// The thread ends with the last of the service and its connections, after a moment's wait for the
/// closing handshakes.
[[nodiscard]] std::unique_ptr<Platform::IWebSocketService> MakeWebSocketService(
    std::string extraAuthoritiesFile = {}, std::size_t heldLimit = std::size_t{16} << 20);

}  // namespace QL::Desktop
