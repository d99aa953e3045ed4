#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QL::Sample {

/// The account service of docs/protocols.md on a free loopback port, with its accounts in memory.
/// It is there to launch against, and is no service to put on a network.
class AccountService {
public:
    /// As it came over the wire.
    struct Request {
        std::string method;
        /// The path with its query.
        std::string target;
        std::string contentType;
        std::string body;
    };

    struct Reply {
        int status = 200;
        std::string body;
    };

    struct Options {
        /// What the start-up information and the logins tell the client.
        std::string cdnUrl;
        std::string forceVersion = "0";
        std::string gameServer = "127.0.0.1";
        int gamePort = 0;
        /// Each can be redeemed once.
        std::vector<std::string> giftCodes;
        /// Sees every request first, one at a time on a thread of the service, and may answer it.
        std::function<std::optional<Reply>(const Request& request)> intercept;
    };

    /// Serves until it is destroyed. Throws std::runtime_error when there is no port to be had.
    explicit AccountService(Options options);
    ~AccountService();

    /// "http://127.0.0.1:<port>"
    [[nodiscard]] const std::string& Url() const;

    /// While there is a notice, every request is answered with it. Any thread may call.
    void SetMaintenance(std::optional<std::string> notice);

    /// A guest login that the service answered: the account that the device sent, and the openid
    /// that the service gave it, the same for the same account.
    struct GuestLogin {
        std::string account;
        std::string openId;
    };

    /// Every guest login so far, in order. Any thread may call.
    [[nodiscard]] std::vector<GuestLogin> GuestLogins() const;

private:
    class Server;

    std::unique_ptr<Server> m_Server;
};

}  // namespace QL::Sample
