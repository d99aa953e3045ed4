#pragma once

#include <string>

#include <sys/types.h>

#include "support/temp_directory.h"

namespace QL::Testing {

/// What an nginx serves, and how.
struct NginxSite {
    /// The server's configuration to start from: one server listening on 127.0.0.1:@PORT@ and
    /// serving the folder @CDN@, as sample/nginx.conf does.
    std::string configuration;
    /// The folder served at "/".
    std::string root;
    /// Gzips every file, whatever its type, as a careless CDN would.
    bool gzipEverything = false;
    /// When both are given, the same server listens over TLS too, with this certificate.
    std::string certificateFile;
    std::string keyFile;
    /// Leaves out nginx's messages.
    bool quiet = false;
};

/// An nginx of its own on free loopback ports, stopped with the object. Throws
/// std::runtime_error when nginx does not start.
class Nginx {
public:
    explicit Nginx(NginxSite site);
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;
    ~Nginx();

    /// "http://127.0.0.1:<port>".
    [[nodiscard]] const std::string& Url() const { return m_Url; }
    /// "https://localhost:<port>", when the site has a certificate.
    [[nodiscard]] const std::string& SecureUrl() const { return m_SecureUrl; }

private:
    /// Answers whether nginx listens on the ports that the configuration names.
    bool Start(int port, int securePort);

    NginxSite m_Site;
    TempDirectory m_Prefix;
    std::string m_Url;
    std::string m_SecureUrl;
    pid_t m_Process = -1;
};

}  // namespace QL::Testing
