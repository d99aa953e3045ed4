#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace QL::Sample {

/// The server's end of one connection.
class WebSocketPeer {
public:
    virtual ~WebSocketPeer() = default;

    /// The next binary message; nothing once the connection has ended.
    [[nodiscard]] virtual std::optional<std::string> Receive() = 0;

    virtual void SendBinary(std::string_view message) = 0;
    virtual void SendText(std::string_view message) = 0;

    /// Bytes as they are, outside any frame.
    virtual void SendRaw(std::string_view bytes) = 0;

    /// Keeps the line up and silent after the script has returned.
    virtual void Linger() = 0;

    /// With the closing handshake. Just returning from the script drops the line.
    virtual void Close() = 0;

    /// Whether the client ended the connection with the closing handshake.
    [[nodiscard]] virtual bool SaidGoodbye() const = 0;
};

/// The PEM files of a certificate chain and of its private key.
struct TlsIdentity {
    std::string certificateChainFile;
    std::string privateKeyFile;
};

/// A real server on a free loopback port. It runs `script` on its own thread for one connection
/// after another, and speaks TLS when it has an identity. It is there to launch and test against,
/// and can misbehave on purpose: it is no server to put on a network.
class WebSocketServer {
public:
    using Script = std::function<void(WebSocketPeer& peer)>;

    /// Throws std::runtime_error when there is no port to be had or the identity does not load.
    explicit WebSocketServer(Script script, const std::optional<TlsIdentity>& tls = std::nullopt);
    ~WebSocketServer();

    [[nodiscard]] int Port() const;

private:
    class Listener;

    std::unique_ptr<Listener> m_Listener;
};

}  // namespace QL::Sample
