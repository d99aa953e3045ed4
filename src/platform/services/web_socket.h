#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "platform/runtime/bytes.h"

namespace QL::Platform {

/// What a message is counted with while it waits, beside the bytes allocated for it: about what its
/// event, its hold and their allocations take, so that a flood of empty messages is bounded too.
inline constexpr std::size_t WebSocketMessageOverhead = 256;

/// What a message counts against a bound while it waits to be taken or sent: what it holds, not
/// its length.
[[nodiscard]] inline std::size_t HeldSize(const Bytes& message) {
    return message.capacity() + WebSocketMessageOverhead;
}

/// A connection reports Opened, its messages, and at last Closed; a failed attempt only Closed.
struct WebSocketEvent {
    enum class Kind { Opened, BinaryMessage, TextMessage, Closed };

    Kind kind = Kind::Closed;
    Bytes message;
    /// Why it closed, unless one side asked for that.
    std::string error;
    /// Counts the message against its connection's bound for as long as the event lives.
    std::shared_ptr<const void> hold;
};

/// One connection, from its attempt to its end. No call waits. Destroying it closes it.
///
/// What it has received and not yet reported, and the events that it has reported and that are
/// still alive, are held to a bound. A peer that would pass it is closed with an error. What it
/// has been given to send and has not yet written out is held to the same bound, apart.
class IWebSocket {
public:
    virtual ~IWebSocket() = default;

    /// Appends what has happened since the last call, in order.
    virtual void Poll(std::deque<WebSocketEvent>& events) = 0;

    /// Queues one binary message. Only for a connection that has reported Opened. A message that
    /// would pass the bound closes the connection with an error, and what follows is dropped.
    virtual void Send(Bytes message) = 0;

    /// Closes once the queued messages are out.
    virtual void Close() = 0;
};

class IWebSocketService {
public:
    virtual ~IWebSocketService() = default;

    /// Begins to connect to a "ws://" or "wss://" address. A bad one fails like any other attempt.
    [[nodiscard]] virtual std::unique_ptr<IWebSocket> Connect(const std::string& address) = 0;

    /// The bound of each connection, in bytes counted by HeldSize.
    [[nodiscard]] virtual std::size_t HeldLimit() const = 0;
};

}  // namespace QL::Platform
