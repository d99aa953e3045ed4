/*
 * Runs an HTTP file server and a WebSocket greeter on loopback and gives their addresses to an
 * account service. Construction order carries the data: the CDN address is settled first, then the
 * game server is made, and the account service is built last from the address and the port. The
 * HTTP server's handler notes requests in a list that callers empty through TakeCdnRequests, and a
 * mutex guards it because the two sides run on different threads.
 */
#include "sample/services.h"

#include <mutex>
#include <thread>
#include <utility>

#include <httplib.h>

#include "sample/game/frame.h"
#include "sample/web_socket_server.h"

namespace QL::Sample {
namespace {

namespace Protocol = SampleGame::Protocol;

/// Answers each hello with a welcome to the user it names, and passes over anything else.
void Greet(WebSocketPeer& peer) {
    while (const auto message = peer.Receive()) {
        const auto frame = Protocol::Decode(*message);
        if (frame && frame->id == Protocol::HelloId) {
            // The user is the text up to the first space, so "ann 42" greets "ann"; without a
            // space, find gives npos and the whole text is taken.
            const std::string user = frame->text.substr(0, frame->text.find(' '));
            peer.SendBinary(Protocol::Encode({Protocol::HelloId, "欢迎，" + user + "！"}));
        }
    }
}

}  // namespace

class SampleServices::Cdn {
public:
    explicit Cdn(const std::filesystem::path& root) {
        if (!m_Http.set_mount_point("/", root.string())) {
            throw std::runtime_error("The CDN's folder " + root.string() + " does not exist.");
        }
        for (const char* extension : {"dat", "res"}) {
            m_Http.set_file_extension_and_mimetype_mapping(extension, "application/octet-stream");
        }
        // Before the answer, so that a client that has it finds its request noted.
        m_Http.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            // Empty when the header is absent, so a plain request is noted as "/a.res" and a
            // partial one as "/a.res bytes=100-".
            const std::string range = request.get_header_value("Range");
            const std::scoped_lock lock(m_Mutex);
            m_Requests.push_back(request.path + (range.empty() ? "" : " " + range));
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // The library waits for connections that are kept alive before it stops.
        m_Http.set_keep_alive_max_count(1);
        // The library's own options would let two servers share one port.
        m_Http.set_socket_options([](socket_t /*socket*/) {});
        const int port = m_Http.set_tcp_nodelay(true).bind_to_any_port("127.0.0.1");
        if (port < 0) {
            throw std::runtime_error("The CDN finds no free loopback port.");
        }
        url = "http://127.0.0.1:" + std::to_string(port);
        m_Thread = std::jthread([this] { m_Http.listen_after_bind(); });
        // A stop that came before the library runs would be lost.
        while (!m_Http.is_running()) {
            std::this_thread::yield();
        }
    }

    // Stopping makes listen_after_bind return; m_Thread, declared last, is then destroyed first
    // and joins while the server, mutex and list still exist.
    ~Cdn() { m_Http.stop(); }

    std::vector<std::string> TakeRequests() {
        const std::scoped_lock lock(m_Mutex);
        // Swapping in an empty list under the lock hands out each noted request once.
        return std::exchange(m_Requests, {});
    }

    std::string url;

private:
    httplib::Server m_Http;
    std::mutex m_Mutex;
    std::vector<std::string> m_Requests;
    std::jthread m_Thread;
};

class SampleServices::GameServer {
public:
    WebSocketServer server{Greet};
};

// Members are initialised in the header's declaration order, not this list's: m_CdnUrl reads
// m_Cdn, and m_Accounts reads both m_CdnUrl and m_GameServer, so the declarations must keep that
// order.
SampleServices::SampleServices(const Options& options)
    : m_Cdn(options.cdnUrl.empty() ? std::make_unique<Cdn>(options.cdnRoot) : nullptr),
      m_CdnUrl(m_Cdn ? m_Cdn->url : options.cdnUrl),
      m_GameServer(std::make_unique<GameServer>()),
      m_Accounts(std::make_unique<AccountService>(
          AccountService::Options{.cdnUrl = m_CdnUrl,
                                  .gameServer = "ws://127.0.0.1",
                                  .gamePort = m_GameServer->server.Port()})) {}

// Defaulted here because unique_ptr can only delete Cdn and GameServer where they are complete
// types.
SampleServices::~SampleServices() = default;

const std::string& SampleServices::CdnUrl() const {
    return m_CdnUrl;
}

std::string SampleServices::GameServerUrl() const {
    return "ws://127.0.0.1:" + std::to_string(GameServerPort());
}

int SampleServices::GameServerPort() const {
    return m_GameServer->server.Port();
}

std::string SampleServices::Addresses() const {
    return "account=" + AccountUrl() + " cdn=" + CdnUrl() + " game=" + GameServerUrl();
}

std::vector<std::string> SampleServices::TakeCdnRequests() {
    return m_Cdn ? m_Cdn->TakeRequests() : std::vector<std::string>();
}

}  // namespace QL::Sample
