/*
 * Accepts clients on a loopback port and serves them one at a time on a single background thread.
 * Each connection passes through an optional TLS handshake and the WebSocket handshake before the
 * script gets it as a peer, and it ends when the script returns. The destructor and the thread
 * share the stop flag and a copy of the current connection's descriptor under one mutex, which is
 * how a blocked read or accept can be ended from outside.
 */
#include "sample/web_socket_server.h"

#include <mutex>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace QL::Sample {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

template <class Layer>
class PeerOver final : public WebSocketPeer {
public:
    // Does the WebSocket handshake, so a client that fails it throws here and the script never
    // sees it.
    explicit PeerOver(Layer& layer) : m_Stream(layer) { m_Stream.accept(); }

    std::optional<std::string> Receive() override {
        beast::flat_buffer buffer;
        m_Stream.read(buffer, m_Error);
        // A text message also gives nothing, though the connection may still be up.
        if (m_Error || !m_Stream.got_binary()) {
            return std::nullopt;
        }
        return beast::buffers_to_string(buffer.data());
    }

    void SendBinary(std::string_view message) override { Send(message, true); }
    void SendText(std::string_view message) override { Send(message, false); }

    void SendRaw(std::string_view bytes) override {
        // Goes in beneath the WebSocket framing, but with TLS it is still encrypted, since the
        // next layer is then the TLS stream.
        asio::write(m_Stream.next_layer(), asio::buffer(bytes));
    }

    // The second descriptor is never closed, and so outlasts the socket.
    void Linger() override {
        std::ignore = ::dup(beast::get_lowest_layer(m_Stream).native_handle());
    }

    void Close() override { m_Stream.close(beast::websocket::close_code::normal); }
    [[nodiscard]] bool SaidGoodbye() const override { return static_cast<bool>(m_Stream.reason()); }

private:
    void Send(std::string_view message, bool isBinary) {
        m_Stream.binary(isBinary);
        m_Stream.write(asio::buffer(message));
    }

    // Holds the layer by reference, so Serve declares the layer before the peer.
    beast::websocket::stream<Layer&, false> m_Stream;
    beast::error_code m_Error;
};

}  // namespace

class WebSocketServer::Listener {
public:
    Listener(Script script, const std::optional<TlsIdentity>& tls) : m_Script(std::move(script)) {
        if (tls) {
            m_Tls.emplace(asio::ssl::context::tls_server);
            m_Tls->use_certificate_chain_file(tls->certificateChainFile);
            m_Tls->use_private_key_file(tls->privateKeyFile, asio::ssl::context::pem);
        }
        m_Thread = std::jthread([this] { Run(); });
    }

    // Shutting a socket down wakes the thread that waits on it.
    ~Listener() {
        // The lock ends with this body, before m_Thread is joined; held any longer, it would block
        // the thread in Watch for good.
        const std::scoped_lock lock(m_Mutex);
        m_IsStopping = true;
        ::shutdown(m_Acceptor.native_handle(), SHUT_RDWR);
        ::shutdown(m_Connection, SHUT_RDWR);
    }

    [[nodiscard]] int Port() const { return m_Acceptor.local_endpoint().port(); }

private:
    void Run() {
        for (bool goOn = true; goOn;) {
            beast::error_code error;
            tcp::socket socket = m_Acceptor.accept(error);
            // A client accepted just as the server stops is not served: Watch then returns false,
            // and the call below closes the copy.
            goOn = !error && Watch(::dup(socket.native_handle()));
            if (goOn) {
                Serve(socket);
            }
            Watch(-1);
        }
    }

    /// Takes a descriptor of its own, because the library closes the socket when it sees fit.
    bool Watch(int connection) {
        const std::scoped_lock lock(m_Mutex);
        if (m_Connection >= 0) {
            ::close(m_Connection);
        }
        m_Connection = connection;
        return !m_IsStopping;
    }

    // Of what the script throws, only system_error ends here. Anything else would leave the thread
    // and end the process.
    void Serve(tcp::socket& socket) try {
        if (m_Tls) {
            asio::ssl::stream<tcp::socket&> tls(socket, *m_Tls);
            tls.handshake(asio::ssl::stream_base::server);
            PeerOver peer(tls);
            m_Script(peer);
        } else {
            PeerOver peer(socket);
            m_Script(peer);
        }
    } catch (const boost::system::system_error&) {  // NOLINT(bugprone-empty-catch): the client left
    }

    Script m_Script;
    std::optional<asio::ssl::context> m_Tls;
    asio::io_context m_Context;
    tcp::acceptor m_Acceptor{m_Context, {asio::ip::address_v4::loopback(), 0}};
    std::mutex m_Mutex;
    int m_Connection = -1;
    bool m_IsStopping = false;
    // Declared last and so destroyed first: the join comes while the acceptor, the mutex and the
    // script still exist.
    std::jthread m_Thread;
};

WebSocketServer::WebSocketServer(Script script, const std::optional<TlsIdentity>& tls)
    : m_Listener(std::make_unique<Listener>(std::move(script), tls)) {}

WebSocketServer::~WebSocketServer() = default;

int WebSocketServer::Port() const {
    return m_Listener->Port();
}

}  // namespace QL::Sample
