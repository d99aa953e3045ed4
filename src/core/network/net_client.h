#pragma once

#include <memory>
#include <string>

#include "base/reference_pool.h"
#include "core/network/packet.h"
#include "platform/async/task.h"
#include "platform/runtime/multicast_delegate.h"

namespace QL::Network {

enum class NetState : std::uint8_t { Connecting, Open, Closing, Closed };

struct ConnectionStateChangedEvtArgs final : FrameworkEventArgs {
    [[nodiscard]] static Pooled<ConnectionStateChangedEvtArgs> Create(NetState state) {
        auto e = ReferencePool::Acquire<ConnectionStateChangedEvtArgs>();
        e->State = state;
        return e;
    }

    void Clear() override {}

    NetState State = NetState::Connecting;
};

struct ConnectionErrorEventArgs final : FrameworkEventArgs {
    [[nodiscard]] static Pooled<ConnectionErrorEventArgs> Create(std::string_view msg) {
        auto e = ReferencePool::Acquire<ConnectionErrorEventArgs>();
        e->ErrorMsg = msg;
        return e;
    }

    void Clear() override {}

    std::string ErrorMsg;
};

/// A channel to a game server. Everything, its handlers included, runs on the main thread, and what
/// the server does is reported in the order it happened. The network module owns the channel;
/// whoever may outlive the module holds a Handle.
///
/// When the connection closes or fails, the pending connect and requests end cancelled.
class INetClient : public Platform::Tracked {
public:
    /// Their sender holds the INetClient*.
    using StateHandlers =
        Platform::MulticastDelegate<const std::any&, ConnectionStateChangedEvtArgs&>;
    using ErrorHandlers = Platform::MulticastDelegate<const std::any&, ConnectionErrorEventArgs&>;

    [[nodiscard]] virtual StateHandlers& ConnectionStateChangeHandler() = 0;
    [[nodiscard]] virtual ErrorHandlers& ConnectionErrorHandler() = 0;

    /// Whether the connection is open.
    [[nodiscard]] virtual bool IsAlive() const = 0;
    [[nodiscard]] virtual const std::string& Name() const = 0;
    [[nodiscard]] virtual const std::string& Host() const = 0;
    [[nodiscard]] virtual int Port() const = 0;

    virtual void Register(std::shared_ptr<IEncoder> encoder, std::shared_ptr<IDecoder> decoder) = 0;

    /// One handler for each id. A packet without a handler is dropped, and the error handlers are
    /// told, as they are of a frame that does not decode.
    virtual void RegisterHandler(std::shared_ptr<IPacketHandler> packetHandler) = 0;

    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;

    /// Ends once the connection is open. Callers during one attempt share it.
    virtual Platform::Task<> ConnectAsync() = 0;

    /// Gives up the attempt or the connection that there is, and begins a new one.
    virtual Platform::Task<> ReconnectAsync() = 0;

    /// Before the connection has opened the packet waits for it. Once it is closing or closed the
    /// packet is dropped, which the error handlers are told in the next update.
    virtual void Send(const Packet& packet) = 0;

    /// Sends the request, unless one of its id is pending already, and ends when a handler passes
    /// the reply to OnHandlePacket. There is no time-out. The reply's handle turns empty as soon as
    /// the waiting coroutines have suspended again, so they copy out what they need.
    virtual Platform::Task<Platform::Handle<Packet>> SendRequest(const Packet& request) = 0;

    /// For the packet handlers: completes the pending request of the packet's id, if there is one.
    virtual void OnHandlePacket(Packet& packet) = 0;

    /// Does nothing unless the connection is open. The reason is not sent.
    virtual void Close(std::string_view reason) = 0;

    /// Closes the channel for good, and cancels whatever is pending.
    virtual void Shutdown() = 0;
};

/// Gives a new channel its encoder, decoder and packet handlers.
class IMessageHelper {
public:
    virtual ~IMessageHelper() = default;

    virtual void Initialize(INetClient& owner) = 0;
};

}  // namespace QL::Network
