/*
 * Runs nginx as a child process for as long as the object lives. The constructor picks two ports
 * and calls Start, which fills in the configuration template, forks nginx and waits for its pid
 * file; when Start answers false, the next try has new ports. `m_Process` is positive only while
 * there is a child for the destructor to stop and reap.
 */
#include "support/nginx.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/runtime/composite_format.h"
#include "support/free_port.h"

namespace QL::Testing {

namespace fs = std::filesystem;
using Platform::Format;

namespace {

/// Another test may take a free port before nginx binds it; each try has new ports.
constexpr int Tries = 4;

}  // namespace

Nginx::Nginx(NginxSite site) : m_Site(std::move(site)) {
    // Started by root, nginx serves as another user.
    fs::permissions(m_Prefix.Path(), fs::perms::others_exec, fs::perm_options::add);
    // nginx resolves the relative "cdn" against its prefix, so the configuration never holds the
    // root's own path.
    fs::create_directory_symlink(m_Site.root, m_Prefix / "cdn");
    for (int attempt = 0; attempt < Tries; ++attempt) {
        const int port = FreePort();
        int securePort = FreePort();
        // The second call can give the first port again, and the two listeners need different
        // ones.
        while (securePort == port) {
            securePort = FreePort();
        }
        if (Start(port, securePort)) {
            m_Url = Format("http://127.0.0.1:{0}", port);
            if (!m_Site.certificateFile.empty()) {
                m_SecureUrl = Format("https://localhost:{0}", securePort);
            }
            return;
        }
    }
    // The destructor does not run after this throw, but each failed Start has already reaped its
    // child.
    throw std::runtime_error("nginx did not start; packages.txt has it.");
}

Nginx::~Nginx() {
    if (m_Process > 0) {
        // Waiting for the end keeps nginx from using the prefix directory, which is removed right
        // after this body.
        kill(m_Process, SIGTERM);
        waitpid(m_Process, nullptr, 0);
    }
}

bool Nginx::Start(int port, int securePort) {
    std::ifstream source(m_Site.configuration);
    std::string config{std::istreambuf_iterator<char>(source), {}};
    std::string listen = Format("listen 127.0.0.1:{0};", port);
    if (!m_Site.certificateFile.empty()) {
        listen += Format(
            "\n        listen 127.0.0.1:{0} ssl;\n        ssl_certificate {1};"
            "\n        ssl_certificate_key {2};",
            securePort, m_Site.certificateFile, m_Site.keyFile);
    }
    // With a certificate, this one replacement brings in both listeners and the key pair.
    config = std::regex_replace(config, std::regex("listen 127\\.0\\.0\\.1:@PORT@;"), listen);
    config = std::regex_replace(config, std::regex("@CDN@"), "cdn");
    if (m_Site.gzipEverything) {
        config = std::regex_replace(config, std::regex("gzip off;"),
                                    "gzip on;\n        gzip_types *;\n        gzip_min_length 1;");
    }
    m_Prefix.Write("nginx.conf", AsBytes(config));
    const std::string pidFile = m_Prefix / "nginx.pid";
    // A pid file left by an earlier try would end the wait below at once.
    fs::remove(pidFile);

    // Both strings exist before the fork, so the child allocates nothing between fork and exec.
    const std::string prefix = m_Prefix.Path() + "/";
    const std::string conf = m_Prefix / "nginx.conf";
    m_Process = fork();
    if (m_Process == 0) {
        if (m_Site.quiet) {
            dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
        }
        // The configuration must keep nginx in the foreground. As a daemon its first process would
        // exit, and `m_Process` would no longer name the server.
        execlp("nginx", "nginx", "-p", prefix.c_str(), "-c", conf.c_str(), nullptr);
        // Reached only when exec fails. _exit leaves the exit handlers and buffered output copied
        // from the parent alone.
        _exit(127);
    }
    // nginx writes its pid file once its sockets listen, and ends when it cannot bind them.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(pidFile)) {
        if (waitpid(m_Process, nullptr, WNOHANG) == m_Process) {
            // The child is reaped, so its id may be given to another process; -1 keeps the
            // destructor from signalling it.
            m_Process = -1;
            return false;
        }
        if (std::chrono::steady_clock::now() > until) {
            kill(m_Process, SIGKILL);
            waitpid(m_Process, nullptr, 0);
            m_Process = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace QL::Testing
