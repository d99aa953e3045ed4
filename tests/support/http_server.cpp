/*
 * Runs a small HTTP/1.1 server on a loopback port, over TLS when it is given a certificate. One
 * thread accepts connections, and each connection gets its own thread, which reads a request,
 * records it, and lets the script answer through HttpCall until the connection ends. The script
 * therefore runs on several threads at once when there are several connections. Counters are
 * atomic and the list of requests has a mutex, so tests can read both meanwhile.
 */
#include "support/http_server.h"

#include <atomic>
#include <csignal>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include "platform/runtime/composite_format.h"

namespace QL::Testing {
namespace {

using Platform::Format;

class Connection final : public HttpCall {
public:
    Connection(int socket, SSL_CTX* tls) : m_Socket(socket), m_Tls(tls ? SSL_new(tls) : nullptr) {
        // The handshake runs here, on the connection's own thread. If it fails the connection
        // counts as closed, and the first ReadRequest returns false.
        m_IsOpen = !m_Tls || (SSL_set_fd(m_Tls, socket) == 1 && SSL_accept(m_Tls) == 1);
    }

    // The socket is shut down but not closed. The listener still holds its number and shuts it
    // down again later, and a closed number could by then belong to another file.
    ~Connection() override {
        SSL_free(m_Tls);
        ::shutdown(m_Socket, SHUT_RDWR);
    }

    // Reads byte by byte, so nothing beyond this request is consumed and the next one on the same
    // connection starts where it should.
    bool ReadRequest() {
        head.clear();
        while (!head.ends_with("\r\n\r\n") && ReadByte(head)) {
        }
        body.clear();
        // The leading zero turns a missing header into "0", where stoul would throw on an empty
        // string, and leaves "12" as 12.
        const std::size_t length = m_IsOpen ? std::stoul("0" + Header("Content-Length")) : 0;
        while (body.size() < length && ReadByte(body)) {
        }
        std::istringstream(head) >> method >> target;
        return m_IsOpen;
    }

    // Succeeds only if one write takes all the bytes. An empty text counts as sent without a call.
    bool Send(std::string_view bytes) override {
        const auto size = static_cast<int>(bytes.size());
        return size == 0 || size == (m_Tls ? SSL_write(m_Tls, bytes.data(), size)
                                           : ::write(m_Socket, bytes.data(), size));
    }

    // Only marks the connection. It ends when the script returns and the next ReadRequest finds it
    // closed.
    void Drop() override { m_IsOpen = false; }

    [[nodiscard]] bool IsResumed() const { return m_Tls && SSL_session_reused(m_Tls) == 1; }

    // Answers nothing and discards what arrives, until the client hangs up or the listener's
    // destructor shuts the socket down.
    void Stall() override {
        for (std::string ignored; ReadByte(ignored);) {
        }
    }

private:
    bool ReadByte(std::string& text) {
        char byte = 0;
        m_IsOpen =
            m_IsOpen && 1 == (m_Tls ? SSL_read(m_Tls, &byte, 1) : ::read(m_Socket, &byte, 1));
        text += byte;
        return m_IsOpen;
    }

    int m_Socket;
    SSL* m_Tls;
    bool m_IsOpen = false;
};

}  // namespace

std::string HttpCall::Header(std::string_view name) const {
    // The line break before the name keeps it from matching in the middle of a line or a longer
    // name. Upper and lower case must match as well.
    const std::string start = Format("\r\n{0}: ", name);
    const std::size_t found = head.find(start);
    if (found == std::string::npos) {
        return {};
    }
    const std::size_t value = found + start.size();
    return head.substr(value, head.find('\r', value) - value);
}

void HttpCall::SendHead(int code, std::size_t length, std::string_view headers) {
    // Each extra header must bring its own line break, since the blank line that ends the head
    // follows directly.
    Send(Format("HTTP/1.1 {0} Answer\r\nContent-Length: {1}\r\n{2}\r\n", code, length, headers));
}

void HttpCall::Reply(int code, std::string_view content, std::string_view headers) {
    SendHead(code, content.size(), headers);
    Send(content);
}

void HttpCall::ReplyWithFile(std::string_view file) {
    const std::string range = Header("Range");
    if (range.empty()) {
        Reply(200, file);
    } else if (const auto from = std::stoul(range.substr(range.find('=') + 1));
               from < file.size()) {
        Reply(206, file.substr(from),
              Format("Content-Range: bytes {0}-{1}/{2}\r\n", from, file.size() - 1, file.size()));
    } else {
        Reply(416, "<p>Not in range</p>");
    }
}

class HttpServer::Listener {
public:
    Listener(Script script, const Certificate* certificate) : m_Script(std::move(script)) {
        // A write to a connection that the client has closed would otherwise end the whole
        // process. Now it fails, and Send returns false.
        std::signal(SIGPIPE, SIG_IGN);
        if (certificate) {
            m_Tls = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate_chain_file(m_Tls, certificate->File().c_str());
            SSL_CTX_use_PrivateKey_file(m_Tls, certificate->KeyFile().c_str(), SSL_FILETYPE_PEM);
        }
        // The port stays 0, so the system picks a free one, and getsockname writes it back for the
        // URL.
        sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        socklen_t size = sizeof address;
        if (::bind(m_Socket, generic, size) != 0 || ::listen(m_Socket, SOMAXCONN) != 0 ||
            ::getsockname(m_Socket, generic, &size) != 0) {
            throw std::runtime_error("There is no free port.");
        }
        url = Format("{0}://localhost:{1}", m_Tls ? "https" : "http", ntohs(address.sin_port));
        // Started last, because the thread uses the socket and the TLS context set up above.
        m_Thread = std::jthread([this] { Accept(); });
    }

    // Shutting a socket down wakes the thread that waits on it.
    ~Listener() {
        ::shutdown(m_Socket, SHUT_RDWR);
        // After this join nothing adds to the connections, so the loop can walk them without a
        // lock. Each socket is closed only once its thread has ended.
        m_Thread.join();
        for (auto& [socket, thread] : m_Connections) {
            ::shutdown(socket, SHUT_RDWR);
            thread.join();
            ::close(socket);
        }
        ::close(m_Socket);
        SSL_CTX_free(m_Tls);
    }

    std::string url;
    std::atomic<int> connectionCount = 0;
    std::atomic<int> resumedCount = 0;
    std::mutex mutex;
    std::vector<std::string> requests;

private:
    void Accept() {
        // Accept fails once the destructor shuts the listening socket down, which ends the loop.
        for (int socket = 0; (socket = ::accept(m_Socket, nullptr, nullptr)) >= 0;) {
            const int on = 1;
            ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            ++connectionCount;
            m_Connections.emplace_back(socket, [this, socket] { Serve(socket); });
        }
    }

    void Serve(int socket) {
        Connection call(socket, m_Tls);
        resumedCount += call.IsResumed() ? 1 : 0;
        // The request is recorded before the script answers, so a client that has its answer also
        // finds the request in TakeRequests. The lock is released before the script runs, and a
        // stalled script holds up no other connection.
        for (; call.ReadRequest(); m_Script(call)) {
            const std::string range = call.Header("Range");
            const std::scoped_lock lock(mutex);
            requests.push_back(call.target + (range.empty() ? "" : " " + range));
        }
    }

    Script m_Script;
    SSL_CTX* m_Tls = nullptr;
    int m_Socket = ::socket(AF_INET, SOCK_STREAM, 0);
    std::list<std::pair<int, std::thread>> m_Connections;
    std::jthread m_Thread;
};

HttpServer::HttpServer(Script script, const Certificate* certificate)
    : m_Listener(std::make_unique<Listener>(std::move(script), certificate)) {}

HttpServer::~HttpServer() = default;

std::string HttpServer::Url(std::string_view path) const {
    return m_Listener->url + std::string(path);
}

int HttpServer::ConnectionCount() const {
    return m_Listener->connectionCount;
}

int HttpServer::ResumedCount() const {
    return m_Listener->resumedCount;
}

std::vector<std::string> HttpServer::TakeRequests() {
    const std::scoped_lock lock(m_Listener->mutex);
    // Leaves an empty list, so the next call returns only later requests.
    return std::exchange(m_Listener->requests, {});
}

}  // namespace QL::Testing
