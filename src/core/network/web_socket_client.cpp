#include "core/network/web_socket_client.h"

#include "platform/services/service.h"

// Completing a task resumes game code, which may close or reconnect the channel there and then. So
// the channel is put in order before any task ends, and looked at again afterwards. A call that
// cannot succeed lets go of its source, which cancels it in the next frame: were that done at once,
// a loop that retries would never let the frame end.
namespace QL::Network {
namespace {

using Platform::Task;
using Utility::Text::Format;

/// Lasts for as long as a reply may be read.
struct ReplyLife final : Platform::Tracked {};

}  // namespace

WebSocketClient::WebSocketClient(std::string name, std::string ip, int port)
    : m_Name(std::move(name)), m_Host(std::move(ip)), m_Port(port) {}

void WebSocketClient::Register(std::shared_ptr<IEncoder> encoder,
                               std::shared_ptr<IDecoder> decoder) {
    m_Encoder = std::move(encoder);
    m_Decoder = std::move(decoder);
}

void WebSocketClient::RegisterHandler(std::shared_ptr<IPacketHandler> packetHandler) {
    if (!packetHandler) {
        throw FrameworkException("Event handler is invalid.");
    }
    const int id = packetHandler->Id();
    m_MessageHandlers.Subscribe(id,
                                Platform::Bind<&IPacketHandler::Handle>(std::move(packetHandler)));
}

void WebSocketClient::Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) {
    using enum Platform::WebSocketEvent::Kind;
    if (std::exchange(m_HasDroppedPacket, false)) {
        RaiseError("A packet was dropped, because the channel is closed.");
    }
    if (m_WebSocket) {
        m_WebSocket->Poll(m_Events);
    }
    while (!m_Events.empty()) {
        const Platform::WebSocketEvent event = std::move(m_Events.front());
        m_Events.pop_front();
        switch (event.kind) {
            case Opened: OnOpened(); break;
            case BinaryMessage: OnMessage(event.message); break;
            case TextMessage: break;
            case Closed: OnClosed(event.error); break;
        }
    }
}

Task<> WebSocketClient::ConnectAsync() {
    if (m_ConnectSource) {
        return m_ConnectSource->GetTask();
    }
    const Platform::CompletionSource<> source;
    if (m_Phase == Phase::Open) {
        source.SetResult();
    } else if (m_Phase != Phase::ShutDown) {
        DropConnection();
        m_WebSocket = Platform::GetService<Platform::IWebSocketService>().Connect(
            Format("{0}:{1}", m_Host, m_Port));
        m_Phase = Phase::Connecting;
        m_ConnectSource = source;
        RaiseState(NetState::Connecting);
    }
    return source.GetTask();
}

Task<> WebSocketClient::ReconnectAsync() {
    if (m_Phase == Phase::Open) {
        DropConnection();
        m_Phase = Phase::Closed;
        TakePending().Cancel();
    } else {
        CancelConnect();
    }
    return ConnectAsync();
}

void WebSocketClient::Send(const Packet& packet) {
    Transmit(Encode(packet));
}

Task<Platform::Handle<Packet>> WebSocketClient::SendRequest(const Packet& request) {
    if (const auto pending = m_RequestSources.find(request.Id());
        m_Encoder && pending != m_RequestSources.end()) {
        return pending->second.GetTask();
    }
    const RequestSource source;
    try {
        Bytes frame = Encode(request);
        if (CanSend()) {
            m_RequestSources.emplace(request.Id(), source);
        }
        Transmit(std::move(frame));
    } catch (...) {
        source.SetException(std::current_exception());
    }
    return source.GetTask();
}

void WebSocketClient::OnHandlePacket(Packet& packet) {
    if (const auto request = m_RequestSources.extract(packet.Id())) {
        const ReplyLife life;
        request.mapped().SetResult(&packet, &life);
    }
}

void WebSocketClient::Close(std::string_view /*reason*/) {
    if (m_Phase != Phase::Open) {
        return;
    }
    m_Phase = Phase::Closing;
    m_WebSocket->Close();
    TakePending().Cancel();
    if (m_Phase == Phase::Closing) {
        RaiseState(NetState::Closing);
    }
}

void WebSocketClient::Shutdown() {
    const bool wasOpen = std::exchange(m_Phase, Phase::ShutDown) == Phase::Open;
    DropConnection();
    m_MessageHandlers.Shutdown();
    TakePending().Cancel();
    if (wasOpen) {
        RaiseState(NetState::Closing);
    }
}

Bytes WebSocketClient::Encode(const Packet& packet) const {
    const std::shared_ptr<IEncoder> encoder = m_Encoder;
    return encoder ? encoder->Encode(packet) : throw FrameworkException("Encode is null");
}

// The frames awaiting the open are held to the connection's bound, which counts them once they
// are given to it; so a channel never holds more than the bound of what the peer has yet to take.
void WebSocketClient::Transmit(Bytes frame) {
    if (m_Phase == Phase::Open) {
        m_WebSocket->Send(std::move(frame));
    } else if (!CanSend()) {
        // Not reported from here: an error handler that sends would never return.
        m_HasDroppedPacket = true;
    } else if (const std::size_t limit =
                   Platform::GetService<Platform::IWebSocketService>().HeldLimit();
               m_AwaitingOpenSize + Platform::HeldSize(frame) > limit) {
        // Reported in the next update, as the connection would report it.
        DropConnection();
        m_Phase = Phase::Closing;
        m_Events.push_back({.error = Format("The frames that wait for the connection would hold "
                                            "more than {0} bytes, and the channel is closed.",
                                            limit)});
    } else {
        m_AwaitingOpenSize += Platform::HeldSize(frame);
        m_FramesAwaitingOpen.push_back(std::move(frame));
    }
}

void WebSocketClient::OnOpened() {
    m_Phase = Phase::Open;
    m_AwaitingOpenSize = 0;
    for (Bytes& frame : std::exchange(m_FramesAwaitingOpen, {})) {
        Transmit(std::move(frame));
    }
    std::exchange(m_ConnectSource, std::nullopt)->SetResult();
    if (m_Phase == Phase::Open) {
        RaiseState(NetState::Open);
    }
}

void WebSocketClient::OnMessage(ByteView frame) {
    Pooled<Packet> packet;
    std::string problem;
    try {
        const std::shared_ptr<IDecoder> decoder = m_Decoder;
        packet = decoder ? decoder->Decode(frame) : throw FrameworkException("Decode is null");
    } catch (const std::exception& error) {
        problem = error.what();
    } catch (...) {
        problem = "unknown error";
    }
    if (packet) {
        // The peer's mistake, and so no reason to hold up the modules that update after this one.
        if (const auto refusal = m_MessageHandlers.Refusal(packet->Id())) {
            RaiseError(Format("A packet was dropped: {0}", *refusal));
        } else {
            m_MessageHandlers.FireNow(Sender(), std::move(packet));
        }
    } else {
        RaiseError(
            Format("A frame could not be decoded: {0}", problem.empty() ? "no packet" : problem));
    }
}

// The handlers hear of this connection's end before a waiting coroutine can begin the next.
void WebSocketClient::OnClosed(const std::string& error) {
    DropConnection();
    m_Phase = Phase::Closed;
    const Pending pending = TakePending();
    if (!error.empty()) {
        RaiseError(error);
    }
    if (m_Phase == Phase::Closed) {
        RaiseState(NetState::Closed);
    }
    pending.Cancel();
}

void WebSocketClient::DropConnection() {
    m_WebSocket.reset();
    m_Events.clear();
}

void WebSocketClient::CancelConnect() {
    if (const auto connect = std::exchange(m_ConnectSource, std::nullopt)) {
        DropConnection();
        m_Phase = Phase::Idle;
        connect->SetCanceled();
    }
}

WebSocketClient::Pending WebSocketClient::TakePending() {
    m_FramesAwaitingOpen.clear();
    m_AwaitingOpenSize = 0;
    return {std::exchange(m_ConnectSource, std::nullopt), std::exchange(m_RequestSources, {})};
}

void WebSocketClient::Pending::Cancel() const {
    if (connect) {
        connect->SetCanceled();
    }
    for (const auto& [id, request] : requests) {
        request.SetCanceled();
    }
}

void WebSocketClient::RaiseState(NetState state) {
    if (m_StateHandlers) {
        m_StateHandlers(Sender(), *ConnectionStateChangedEvtArgs::Create(state));
    }
}

void WebSocketClient::RaiseError(std::string_view message) {
    if (m_ErrorHandlers) {
        m_ErrorHandlers(Sender(), *ConnectionErrorEventArgs::Create(message));
    }
}

}  // namespace QL::Network
