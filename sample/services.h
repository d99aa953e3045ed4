#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sample/account_service.h"

namespace QL::Sample {

/// What a launch of the sample talks to, each on a free loopback port: the account service, a CDN
/// that serves the files of a folder as they are and heeds "Range", and the game server, which
/// answers the game's hello. They serve on threads of their own until the object is destroyed.
/// They are there to launch and test against, and are no services to put on a network.
class SampleServices {
public:
    struct Options {
        /// The folder that holds the platforms' folders, such as "Android/", for the CDN to serve.
        std::filesystem::path cdnRoot;
        /// The address of another CDN, such as an nginx, for the start-up information to name
        /// instead. Then no CDN is served here.
        std::string cdnUrl;
    };

    /// Throws std::runtime_error when there is no port to be had.
    explicit SampleServices(const Options& options);
    ~SampleServices();

    [[nodiscard]] AccountService& Accounts() { return *m_Accounts; }

    /// "http://127.0.0.1:<port>", the address that the player is given.
    [[nodiscard]] const std::string& AccountUrl() const { return m_Accounts->Url(); }

    /// The address that the start-up information names, without a "/" at its end.
    [[nodiscard]] const std::string& CdnUrl() const;

    /// "ws://127.0.0.1:<port>"
    [[nodiscard]] std::string GameServerUrl() const;
    [[nodiscard]] int GameServerPort() const;

    /// For scripts: "account=<address> cdn=<address> game=<address>".
    [[nodiscard]] std::string Addresses() const;

    /// The paths that the CDN was asked for since the last call, in order, each followed by its
    /// "Range" if it had one; none for another CDN. Any thread may call.
    [[nodiscard]] std::vector<std::string> TakeCdnRequests();

private:
    class Cdn;
    class GameServer;

    std::unique_ptr<Cdn> m_Cdn;
    std::string m_CdnUrl;
    std::unique_ptr<GameServer> m_GameServer;
    std::unique_ptr<AccountService> m_Accounts;
};

}  // namespace QL::Sample
