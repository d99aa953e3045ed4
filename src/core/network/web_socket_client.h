/*
 * Carries packets over one WebSocket at a time and settles requests and connects as tasks.
 * Outgoing packets are encoded at once, then sent if the channel is open, queued if it has yet to
 * open, and dropped otherwise. What the socket reports waits in a queue until Update polls and
 * works through it, so decoding and packet handlers run there. The phase decides what a call may
 * do, and it is set before handlers or waiting tasks are told.
 */
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "base/event_pool.h"
#include "core/network/net_client.h"
#include "platform/async/completion_source.h"
#include "platform/services/web_socket.h"

namespace QL::Network {

/// A channel over the platform's WebSocket service, with one connection for each attempt.
class WebSocketClient final : public INetClient {
public:
    WebSocketClient(std::string name, std::string ip, int port);

    StateHandlers& ConnectionStateChangeHandler() override { return m_StateHandlers; }
    ErrorHandlers& ConnectionErrorHandler() override { return m_ErrorHandlers; }

    [[nodiscard]] bool IsAlive() const override { return m_Phase == Phase::Open; }
    [[nodiscard]] const std::string& Name() const override { return m_Name; }
    [[nodiscard]] const std::string& Host() const override { return m_Host; }
    [[nodiscard]] int Port() const override { return m_Port; }

    void Register(std::shared_ptr<IEncoder> encoder, std::shared_ptr<IDecoder> decoder) override;
    void RegisterHandler(std::shared_ptr<IPacketHandler> packetHandler) override;
    void Update(float elapseSeconds, float realElapseSeconds) override;
    Platform::Task<> ConnectAsync() override;
    Platform::Task<> ReconnectAsync() override;
    void Send(const Packet& packet) override;
    Platform::Task<Platform::Handle<Packet>> SendRequest(const Packet& request) override;
    void OnHandlePacket(Packet& packet) override;
    void Close(std::string_view reason) override;
    void Shutdown() override;

private:
    // The order counts: CanSend compares with Open, so a phase that accepts packets must stand
    // before Open and one that drops them after it.
    enum class Phase { Idle, Connecting, Open, Closing, Closed, ShutDown };

    using RequestSource = Platform::CompletionSource<Platform::Handle<Packet>>;

    // Moved out of the client before Cancel walks it, since a cancelled task may resume code that
    // adds new requests to the client's own map.
    struct Pending {
        void Cancel() const;

        std::optional<Platform::CompletionSource<>> connect;
        std::map<int, RequestSource> requests;
    };

    // Handlers must any_cast to INetClient*, as std::any matches the exact type.
    [[nodiscard]] std::any Sender() { return static_cast<INetClient*>(this); }
    [[nodiscard]] bool CanSend() const { return m_Phase <= Phase::Open; }
    [[nodiscard]] Bytes Encode(const Packet& packet) const;
    void Transmit(Bytes frame);

    void OnOpened();
    void OnMessage(ByteView frame);
    void OnClosed(const std::string& error);

    void DropConnection();
    void CancelConnect();
    [[nodiscard]] Pending TakePending();
    void RaiseState(NetState state);
    void RaiseError(std::string_view message);

    std::string m_Name;
    std::string m_Host;
    int m_Port;
    StateHandlers m_StateHandlers;
    ErrorHandlers m_ErrorHandlers;
    std::shared_ptr<IEncoder> m_Encoder;
    std::shared_ptr<IDecoder> m_Decoder;
    EventPool<Packet> m_MessageHandlers{EventPoolMode::Default};

    Phase m_Phase = Phase::Idle;
    std::unique_ptr<Platform::IWebSocket> m_WebSocket;
    /// What the connection has reported and Update has not yet dealt with.
    std::deque<Platform::WebSocketEvent> m_Events;
    // Sent in order by OnOpened before the connect task completes. CancelConnect leaves them for
    // the next attempt, while TakePending discards them.
    std::vector<Bytes> m_FramesAwaitingOpen;
    /// What they count against the connection's bound, by Platform::HeldSize.
    std::size_t m_AwaitingOpenSize = 0;
    // Several drops between two updates give one error.
    bool m_HasDroppedPacket = false;
    std::optional<Platform::CompletionSource<>> m_ConnectSource;
    // Keyed by packet id, so a request whose id is already waiting is not sent but shares the
    // first one's task.
    std::map<int, RequestSource> m_RequestSources;
};

}  // namespace QL::Network
