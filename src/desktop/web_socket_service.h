#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/services/web_socket.h"

namespace QL::Desktop {

/// WebSocket connections that share one background thread. A "wss" peer must show a certificate for
/// its host name that the system's authorities, or those in `extraAuthoritiesFile`, vouch for.
///
/// A connection holds at most `heldLimit` bytes of received messages, each counted by
/// Platform::HeldSize, from the moment it arrives until the main thread has let go of its event. A
/// message that would pass the bound is not read: the connection closes with an error instead. A
/// peer that sends nothing more while the bound is reached is left alone. The messages to send,
/// from the call that gives one until it is written out, are held to `heldLimit` too, and a send
/// that would pass it closes the connection with an error: the peer has stopped taking them.
///
/// The thread ends with the last of the service and its connections, after a moment's wait for the
/// closing handshakes.
[[nodiscard]] std::unique_ptr<Platform::IWebSocketService> MakeWebSocketService(
    std::string extraAuthoritiesFile = {}, std::size_t heldLimit = std::size_t{16} << 20);

}  // namespace QL::Desktop
