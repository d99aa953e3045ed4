#include "desktop/web_socket_service.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"

namespace QL::Desktop {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

using namespace std::chrono_literals;
using asio::ip::tcp;
using beast::error_code;
using Platform::HeldSize;
using Platform::WebSocketEvent;
using Platform::WebSocketMessageOverhead;
using enum WebSocketEvent::Kind;

/// After a close frame or a bad frame the library waits, without a limit, for the peer to hang up.
/// Over this layer it does not, and the session closes the socket itself.
template <class Layer>
struct Impatient : Layer {
    using Layer::Layer;
};

template <class Layer, class Handler>
void async_teardown(beast::role_type /*role*/, Impatient<Layer>& layer, Handler&& handler) {
    asio::post(layer.get_executor(),
               beast::bind_front_handler(std::forward<Handler>(handler), error_code()));
}

using PlainLayer = Impatient<tcp::socket>;
using SecureLayer = Impatient<beast::ssl_stream<tcp::socket>>;

constexpr auto OpeningTimeout = 30s;
constexpr auto ClosingTimeout = 5s;
constexpr auto ExitTimeout = 1s;

// OpenSSL would take itself down at exit, while the network thread may still be saying goodbye.
[[maybe_unused]] const int s_OpenSslStays = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);

struct Address {
    bool isSecure = false;
    /// Host and port as they were written, for the "Host" header.
    std::string authority;
    std::string host;
    std::string port;
    std::string target;
};

std::optional<Address> ParseAddress(std::string_view text) {
    Address address{.isSecure = text.starts_with("wss://")};
    const bool hasBlanks = std::ranges::any_of(text, [](unsigned char c) { return c <= ' '; });
    if (hasBlanks || (!address.isSecure && !text.starts_with("ws://"))) {
        return std::nullopt;
    }
    text.remove_prefix(text.find("://") + 3);
    std::string_view host = text.substr(0, text.find_first_of("/?"));
    text.remove_prefix(host.size());
    address.target = (text.starts_with('/') ? "" : "/") + std::string(text);
    address.authority = host;

    address.port = address.isSecure ? "443" : "80";
    if (const std::size_t colon = host.rfind(':'); colon != host.npos && !host.ends_with(']')) {
        address.port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    const bool isBracketed = host.starts_with('[') && host.ends_with(']');
    address.host = isBracketed ? host.substr(1, host.size() - 2) : host;

    std::uint16_t port = 0;
    const char* portEnd = address.port.data() + address.port.size();
    const bool isPort =
        std::from_chars(address.port.data(), portEnd, port).ptr == portEnd && port > 0;
    return isPort && !address.host.empty() ? std::optional(address) : std::nullopt;
}

/// The thread on which all connections do their work.
class NetworkThread {
public:
    explicit NetworkThread(std::string extraAuthoritiesFile)
        : m_ExtraAuthoritiesFile(std::move(extraAuthoritiesFile)),
          m_Ended(std::async(std::launch::async, [this] { Run(); })) {}

    ~NetworkThread() {
        m_Work.reset();
        m_Ended.wait_for(ExitTimeout);
        m_Context.stop();
    }

    asio::io_context& Context() { return m_Context; }

    /// Made on first use, and on this thread: reading the authorities would stall a frame.
    asio::ssl::context& Tls() {
        if (!m_Tls) {
            asio::ssl::context tls(asio::ssl::context::tls_client);
            SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
            tls.set_verify_mode(asio::ssl::verify_peer);
            tls.set_default_verify_paths();
            if (!m_ExtraAuthoritiesFile.empty()) {
                tls.load_verify_file(m_ExtraAuthoritiesFile);
            }
            m_Tls = std::move(tls);
        }
        return *m_Tls;
    }

private:
    void Run() {
        while (!m_Context.stopped()) {
            Platform::Console::Guard([this] { m_Context.run(); });
        }
    }

    std::string m_ExtraAuthoritiesFile;
    std::optional<asio::ssl::context> m_Tls;
    asio::io_context m_Context{1};
    asio::executor_work_guard<asio::io_context::executor_type> m_Work{m_Context.get_executor()};
    /// Its destructor joins the thread, before the members above go.
    std::future<void> m_Ended;
};

/// Bytes held against a limit, counted by both threads. A hold gives back what it took when it
/// goes, which may be after the connection has gone.
class Bound {
public:
    explicit Bound(std::size_t limit) : m_Limit(limit) {}

    [[nodiscard]] std::shared_ptr<const void> Hold(std::size_t size) {
        *m_Held += size;
        return std::make_shared<Holding>(m_Held, size);
    }

    /// How many more bytes fit beside what is held and `taken`, as things stand: the count may fall
    /// meanwhile.
    [[nodiscard]] std::size_t Room(std::size_t taken) const {
        const std::size_t held = *m_Held + taken;
        return held < m_Limit ? m_Limit - held : 0;
    }

    [[nodiscard]] bool Fits(std::size_t size) const { return *m_Held + size <= m_Limit; }

    [[nodiscard]] std::size_t Limit() const { return m_Limit; }

private:
    using Count = std::atomic<std::size_t>;

    struct Holding {
        Holding(std::shared_ptr<Count> held, std::size_t size)
            : m_Held(std::move(held)), m_Size(size) {}
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;
        ~Holding() { *m_Held -= m_Size; }

        std::shared_ptr<Count> m_Held;
        std::size_t m_Size;
    };

    const std::size_t m_Limit;
    std::shared_ptr<Count> m_Held = std::make_shared<Count>(0);
};

/// A message to send, counted until it is written out or dropped.
struct Outgoing {
    Bytes message;
    std::shared_ptr<const void> hold;
};

/// A connection as the network thread sees it.
class Session {
public:
    virtual ~Session() = default;
    virtual void Send(Outgoing outgoing) = 0;
    virtual void Close() = 0;
    /// Ends the connection at once: what waits to be sent has reached the bound.
    virtual void Refuse() = 0;
};

/// What the two threads share of one connection.
class Mailbox {
public:
    explicit Mailbox(std::size_t heldLimit) : received(heldLimit), sending(heldLimit) {}

    void Put(WebSocketEvent event) {
        const std::scoped_lock lock(m_Mutex);
        m_Events.push_back(std::move(event));
    }

    void PutEnd(std::string error) { Put({.kind = Closed, .error = std::move(error)}); }

    /// The message counts against the bound until the main thread has let go of its event.
    void PutMessage(WebSocketEvent::Kind kind, Bytes message) {
        std::shared_ptr<const void> hold = received.Hold(HeldSize(message));
        Put({.kind = kind, .message = std::move(message), .hold = std::move(hold)});
    }

    /// The most that a message may ever have: what fits when nothing is held.
    [[nodiscard]] std::size_t MessageLimit() const {
        return std::max(HeldLimit(), WebSocketMessageOverhead + 1) - WebSocketMessageOverhead;
    }

    [[nodiscard]] std::size_t HeldLimit() const { return received.Limit(); }

    void MoveTo(std::deque<WebSocketEvent>& events) {
        const std::scoped_lock lock(m_Mutex);
        std::ranges::move(m_Events, std::back_inserter(events));
        m_Events.clear();
    }

    /// Network thread only. A session is owned by its pending operations.
    std::weak_ptr<Session> session;
    /// What has been received and not yet let go of by the main thread.
    Bound received;
    /// What the main thread has given to send and the session has not yet written out. Only the
    /// main thread adds to it.
    Bound sending;

private:
    std::mutex m_Mutex;
    std::vector<WebSocketEvent> m_Events;
};

template <class Layer>
class SessionOver final : public Session, public std::enable_shared_from_this<SessionOver<Layer>> {
public:
    template <class... LayerArguments>
    SessionOver(Address address, std::shared_ptr<Mailbox> mailbox, asio::io_context& context,
                LayerArguments&... arguments)
        : m_Address(std::move(address)),
          m_Mailbox(std::move(mailbox)),
          m_Resolver(context),
          m_Deadline(context),
          m_Stream(context, arguments...) {}

    void Open() {
        m_Mailbox->session = this->weak_from_this();
        EndAfter(OpeningTimeout);
        m_Resolver.async_resolve(m_Address.host, m_Address.port, tcp::resolver::numeric_service,
                                 Then<tcp::resolver::results_type>(&SessionOver::Connect));
    }

    void Send(Outgoing outgoing) override {
        if (m_Phase == Phase::Open) {
            m_Outbox.push_back(std::move(outgoing));
            if (m_Outbox.size() == 1) {
                WriteNext();
            }
        }
    }

    void Close() override {
        if (m_Phase == Phase::Opening) {
            End({});
        } else if (m_Phase == Phase::Open) {
            m_Phase = Phase::Closing;
            EndAfter(ClosingTimeout);
            if (m_Outbox.empty()) {
                WriteNext();
            }
        }
    }

    void Refuse() override {
        Stop(
            Platform::Format("The peer stopped taking what the game sent: what waited to be sent "
                             "would hold more than {0} bytes, and the connection is closed.",
                             m_Mailbox->sending.Limit()));
    }

private:
    enum class Phase { Opening, Open, Closing, Ended };

    /// A completion handler that goes on with `step`, unless the operation or the session failed.
    template <class... Results>
    std::function<void(error_code, Results...)> Then(void (SessionOver::*step)(const Results&...)) {
        return
            [self = this->shared_from_this(), step](error_code error, const Results&... results) {
                if (error) {
                    self->End(error);
                } else if (self->m_Phase != Phase::Ended) {
                    (self.get()->*step)(results...);
                }
            };
    }

    void EndAfter(std::chrono::seconds timeout) {
        m_Deadline.expires_after(timeout);
        m_Deadline.async_wait([self = this->shared_from_this()](error_code error) {
            if (!error && self->m_Phase != Phase::Open) {
                self->End(asio::error::timed_out);
            }
        });
    }

    tcp::socket& Socket() { return beast::get_lowest_layer(m_Stream); }

    void Connect(const tcp::resolver::results_type& endpoints) {
        asio::async_connect(Socket(), endpoints, Then<tcp::endpoint>(&SessionOver::Secure));
    }

    void Secure(const tcp::endpoint& /*endpoint*/) {
        error_code error;
        // A game's packets are small and urgent. Failing to say so is no reason to give up.
        std::ignore = Socket().set_option(tcp::no_delay(true), error);

        if constexpr (std::same_as<Layer, SecureLayer>) {
            SecureLayer& tls = m_Stream.next_layer();
            asio::ip::make_address(m_Address.host, error);
            if (error) {
                SSL_set_tlsext_host_name(tls.native_handle(), m_Address.host.c_str());
            }
            tls.set_verify_callback(asio::ssl::host_name_verification(m_Address.host));
            tls.async_handshake(asio::ssl::stream_base::client, Then(&SessionOver::Upgrade));
        } else {
            Upgrade();
        }
    }

    void Upgrade() {
        m_Stream.binary(true);
        m_Stream.auto_fragment(false);
        // The library refuses a longer message from its header on.
        m_Stream.read_message_max(m_Mailbox->MessageLimit());
        m_Stream.async_handshake(m_Address.authority, m_Address.target, Then(&SessionOver::OnOpen));
    }

    void OnOpen() {
        m_Phase = Phase::Open;
        m_Deadline.cancel();
        m_Mailbox->Put({.kind = Opened});
        Read();
    }

    // A message is read in pieces straight into the bytes that its event carries, and what counts
    // is what the bytes hold, not their length. Each piece is no larger than what the bytes can
    // take as it is asked for, and they grow as a vector does, but never past the room left: what
    // the main thread lets go of while the peer is silent counts. With no room, one byte is asked
    // for all the same, and dropped with the connection if there is still no room when it comes.
    // Waiting for room instead would never close a peer that outruns the game, and closing at once
    // would close one that has nothing more to say. A message that came in fragments may hold
    // more than its length; it lets go of that, if there is room to copy it.
    void Read() {
        if (!m_Inbox) {
            m_Inbox.emplace(m_Message);
        }
        const std::size_t room = m_Mailbox->received.Room(HeldSize(m_Message));
        const std::size_t free = m_Message.capacity() - m_Message.size() + room;
        const std::size_t piece =
            std::max<std::size_t>(std::min(m_Stream.read_size_hint(*m_Inbox), free), 1);
        if (const std::size_t needed = m_Message.size() + piece; needed > m_Message.capacity()) {
            const std::size_t most = m_Message.capacity() + std::max<std::size_t>(room, 1);
            m_Message.reserve(std::clamp(2 * m_Message.capacity(), needed, most));
        }
        m_Stream.async_read_some(*m_Inbox, piece, Then<std::size_t>(&SessionOver::OnRead));
    }

    void OnRead(const std::size_t& /*size*/) {
        if (!m_Mailbox->received.Fits(HeldSize(m_Message))) {
            End(beast::websocket::error::message_too_big);
            return;
        }
        if (m_Stream.is_message_done()) {
            m_Inbox.reset();
            if (m_Message.capacity() > m_Message.size() &&
                m_Mailbox->received.Fits(HeldSize(m_Message) + m_Message.size())) {
                m_Message.shrink_to_fit();
            }
            m_Mailbox->PutMessage(m_Stream.got_binary() ? BinaryMessage : TextMessage,
                                  std::exchange(m_Message, {}));
        }
        Read();
    }

    void WriteNext() {
        if (!m_Outbox.empty()) {
            // A failed write ends nothing: the read gets the peer's last messages, then fails too.
            m_Stream.async_write(asio::buffer(m_Outbox.front().message),
                                 [self = this->shared_from_this()](error_code error, std::size_t) {
                                     if (!error && self->m_Phase != Phase::Ended) {
                                         self->m_Outbox.pop_front();
                                         self->WriteNext();
                                     }
                                 });
        } else if (m_Phase == Phase::Closing) {
            m_Stream.async_close(beast::websocket::close_code::normal,
                                 [self = this->shared_from_this()](error_code) { self->End({}); });
        }
    }

    void End(error_code error) {
        // Once either side has said goodbye, how the line then goes down is of no interest.
        const bool isClean = !error || m_Phase == Phase::Closing ||
                             error == beast::websocket::error::closed || m_Stream.reason();
        if (isClean) {
            Stop({});
        } else if (error == beast::websocket::error::message_too_big ||
                   error == beast::websocket::error::buffer_overflow) {
            Stop(Platform::Format(
                "The peer sent more than the game took in time: its messages would hold more "
                "than {0} bytes, and the connection is closed.",
                m_Mailbox->HeldLimit()));
        } else {
            Stop(error.message());
        }
    }

    /// Ends the connection, reporting `error` unless it is empty.
    void Stop(std::string error) {
        if (std::exchange(m_Phase, Phase::Ended) == Phase::Ended) {
            return;
        }
        m_Mailbox->PutEnd(std::move(error));
        m_Deadline.cancel();
        m_Resolver.cancel();
        error_code ignored;
        std::ignore = Socket().close(ignored);
    }

    Address m_Address;
    std::shared_ptr<Mailbox> m_Mailbox;
    tcp::resolver m_Resolver;
    asio::steady_timer m_Deadline;
    beast::websocket::stream<Layer, false> m_Stream;
    Bytes m_Message;
    std::optional<asio::dynamic_vector_buffer<std::uint8_t, Bytes::allocator_type>> m_Inbox;
    std::deque<Outgoing> m_Outbox;
    Phase m_Phase = Phase::Opening;
};

void OpenSession(NetworkThread& thread, const std::string& text,
                 const std::shared_ptr<Mailbox>& mailbox) try {
    const std::optional<Address> address = ParseAddress(text);
    if (!address) {
        mailbox->PutEnd("The address is not a WebSocket address.");
    } else if (address->isSecure) {
        std::make_shared<SessionOver<SecureLayer>>(*address, mailbox, thread.Context(),
                                                   thread.Tls())
            ->Open();
    } else {
        std::make_shared<SessionOver<PlainLayer>>(*address, mailbox, thread.Context())->Open();
    }
} catch (const std::exception& error) {
    mailbox->PutEnd(error.what());
}

/// A connection as the main thread sees it.
class WebSocket final : public Platform::IWebSocket {
public:
    WebSocket(std::shared_ptr<NetworkThread> thread, const std::string& address,
              std::size_t heldLimit)
        : m_Thread(std::move(thread)), m_Mailbox(std::make_shared<Mailbox>(heldLimit)) {
        asio::post(m_Thread->Context(), [&thread = *m_Thread, address, mailbox = m_Mailbox] {
            OpenSession(thread, address, mailbox);
        });
    }

    ~WebSocket() override { Close(); }

    void Poll(std::deque<WebSocketEvent>& events) override { m_Mailbox->MoveTo(events); }

    // Counted from here, so that sends that the network thread has yet to take count too.
    void Send(Bytes message) override {
        if (m_IsRefused) {
            return;
        }
        const std::size_t size = HeldSize(message);
        if (!m_Mailbox->sending.Fits(size)) {
            m_IsRefused = true;
            Tell([](Session& session) { session.Refuse(); });
            return;
        }
        Tell([outgoing = Outgoing{std::move(message), m_Mailbox->sending.Hold(size)}](
                 Session& session) mutable { session.Send(std::move(outgoing)); });
    }

    void Close() override {
        Tell([](Session& session) { session.Close(); });
    }

private:
    template <class Action>
    void Tell(Action action) {
        asio::post(m_Thread->Context(), [mailbox = m_Mailbox, act = std::move(action)]() mutable {
            if (const auto session = mailbox->session.lock()) {
                act(*session);
            }
        });
    }

    std::shared_ptr<NetworkThread> m_Thread;
    std::shared_ptr<Mailbox> m_Mailbox;
    bool m_IsRefused = false;
};

class WebSocketService final : public Platform::IWebSocketService {
public:
    WebSocketService(std::string extraAuthoritiesFile, std::size_t heldLimit)
        : m_Thread(std::make_shared<NetworkThread>(std::move(extraAuthoritiesFile))),
          m_HeldLimit(heldLimit) {}

    std::unique_ptr<Platform::IWebSocket> Connect(const std::string& address) override {
        return std::make_unique<WebSocket>(m_Thread, address, m_HeldLimit);
    }

    [[nodiscard]] std::size_t HeldLimit() const override { return m_HeldLimit; }

private:
    std::shared_ptr<NetworkThread> m_Thread;
    std::size_t m_HeldLimit;
};

}  // namespace

std::unique_ptr<Platform::IWebSocketService> MakeWebSocketService(std::string extraAuthoritiesFile,
                                                                  std::size_t heldLimit) {
    return std::make_unique<WebSocketService>(std::move(extraAuthoritiesFile), heldLimit);
}

}  // namespace QL::Desktop
