#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "faults/fault_support.h"
#include "platform/runtime/composite_format.h"
#include "sample/services.h"
#include "support/certificate.h"
#include "support/checks.h"
#include "support/free_port.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

namespace fs = std::filesystem;
using Platform::Format;

bool Accepts(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET,
                        .sin_port = htons(static_cast<std::uint16_t>(port)),
                        .sin_addr = {htonl(INADDR_LOOPBACK)}};
    const bool accepted =
        ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return accepted;
}

/// nginx with the sample's configuration, as a test changes it, serving the sample's CDN tree:
/// over HTTP with gzip on for every file, and over HTTPS with a certificate of its own.
class Nginx {
public:
    Nginx() {
        // Started by root, nginx serves as another user.
        fs::permissions(prefix.Path(), fs::perms::others_exec, fs::perm_options::add);
        fs::create_directory_symlink(FirstCdn, prefix / "cdn");
        std::ifstream source(QL_SAMPLE_SOURCE_PATH "/nginx.conf");
        std::string config{std::istreambuf_iterator<char>(source), {}};
        const int port = FreePort();
        const int securePort = FreePort();
        url = Format("http://127.0.0.1:{0}", port);
        secureUrl = Format("https://localhost:{0}", securePort);
        config = std::regex_replace(config, std::regex("gzip off;"),
                                    "gzip on;\n        gzip_types *;\n        gzip_min_length 1;");
        // The same server, once more over TLS.
        const std::string secure = Format(
            "listen 127.0.0.1:{0};\n        listen 127.0.0.1:{1} ssl;\n"
            "        ssl_certificate {2};\n        ssl_certificate_key {3};",
            port, securePort, certificate.File(), certificate.KeyFile());
        config = std::regex_replace(config, std::regex("listen 127\\.0\\.0\\.1:8080;"), secure);
        prefix.Write("nginx.conf", AsBytes(config));
        m_Process = fork();
        if (m_Process == 0) {
            execlp("nginx", "nginx", "-p", (prefix.Path() + "/").c_str(), "-c",
                   (prefix / "nginx.conf").c_str(), nullptr);
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Accepts(port) || !Accepts(securePort)) {
            if (waitpid(m_Process, nullptr, WNOHANG) == m_Process ||
                std::chrono::steady_clock::now() > until) {
                m_Process = -1;
                throw std::runtime_error("nginx did not start; packages.txt has it.");
            }
        }
    }

    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    ~Nginx() {
        if (m_Process > 0) {
            kill(m_Process, SIGTERM);
            waitpid(m_Process, nullptr, 0);
        }
    }

    const Certificate certificate;
    TempDirectory prefix;
    std::string url;
    std::string secureUrl;

private:
    pid_t m_Process = -1;
};

class NginxCdn : public ::testing::Test {
protected:
    Nginx nginx;
    TempDirectory directory;
    const std::string data = directory / "data";
};

TEST_F(NginxCdn, GzippingEveryFileStillPatchesToThePublishedBytes) {
    httplib::Client client(nginx.url);
    const auto manifest = client.Get("/Android/ResManifest.dat", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->get_header_value("Content-Encoding"), "gzip");

    Sample::SampleServices services{{.cdnUrl = nginx.url}};
    const auto launch = LaunchPlayer(data, services.AccountUrl());
    EXPECT_TRUE(HandedOverWell(launch)) << launch.out << launch.err;
    EXPECT_EQ(SandboxDifferences(data, FirstCdn + "/Android"), "");
    const auto again = LaunchPlayer(data, services.AccountUrl());
    EXPECT_TRUE(HandedOverWell(again)) << again.out << again.err;
}

TEST_F(NginxCdn, OverHttpsOnlyATrustedCertificatePatches) {
    Sample::SampleServices services{{.cdnUrl = nginx.secureUrl}};
    const auto untrusted = LaunchPlayer(data, services.AccountUrl(), {}, 4);
    std::cout << "Without --trust the launch ended with " << untrusted.status << ", saying last:\n"
              << LastLine(untrusted.err) << "\n";
    EXPECT_EQ(FailureFaults(untrusted), "") << untrusted.out << untrusted.err;
    EXPECT_THAT(LastLine(untrusted.err), HasSubstr("certificate")) << untrusted.err;
    EXPECT_EQ(SettingsDamage(data), "");

    const auto trusted =
        LaunchPlayer(data, services.AccountUrl(), {}, 60, {"--trust", nginx.certificate.File()});
    EXPECT_TRUE(HandedOverWell(trusted)) << trusted.out << trusted.err;
    EXPECT_EQ(SandboxDifferences(data, FirstCdn + "/Android"), "");
}

}  // namespace
}  // namespace QL::Testing
