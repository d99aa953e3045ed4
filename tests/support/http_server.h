#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/certificate.h"

namespace QL::Testing {

/// One request, and the means to answer it well or badly.
class HttpCall {
public:
    virtual ~HttpCall() = default;

    /// Empty when the request has none.
    [[nodiscard]] std::string Header(std::string_view name) const;

    /// Bytes as they are. False once the client has left.
    virtual bool Send(std::string_view bytes) = 0;

    /// Ends the connection when the script returns.
    virtual void Drop() = 0;

    /// Says nothing until the client leaves.
    virtual void Stall() = 0;

    /// `headers` are whole lines, each with its "\r\n".
    void SendHead(int code, std::size_t length, std::string_view headers = {});
    void Reply(int code, std::string_view content, std::string_view headers = {});

    /// As a sound file server would, heeding "Range".
    void ReplyWithFile(std::string_view file);

    std::string method;
    std::string target;
    std::string head;
    std::string body;
};

/// A real server on a free loopback port, which can misbehave as no library would. Each connection
/// has a thread of its own that runs `script` for its requests. With a certificate it speaks TLS.
class HttpServer {
public:
    using Script = std::function<void(HttpCall& call)>;

    explicit HttpServer(Script script, const Certificate* certificate = nullptr);
    ~HttpServer();

    /// "http://localhost:1234", with `path` behind it.
    [[nodiscard]] std::string Url(std::string_view path = {}) const;

    [[nodiscard]] int ConnectionCount() const;
    /// Of the TLS connections, those that resumed an earlier one's session.
    [[nodiscard]] int ResumedCount() const;

    /// The targets asked for since the last call, each followed by its "Range" if it had one.
    [[nodiscard]] std::vector<std::string> TakeRequests();

private:
    class Listener;

    std::unique_ptr<Listener> m_Listener;
};

}  // namespace QL::Testing
