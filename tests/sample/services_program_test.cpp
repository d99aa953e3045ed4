// ql-sample-services as a process: how it starts, serves and stops.

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/checks.h"
#include "support/temp_directory.h"

// POSIX leaves it to the program to declare this variable. It is passed to posix_spawn so that the
// child gets the test's environment.
extern char** environ;

namespace QL::Testing {
namespace {

/// The program with a pipe to its input, or /dev/null there, and its output read line by line.
class ServicesProcess {
public:
    ServicesProcess(std::vector<std::string> arguments, bool givesInput) {
        std::array<int, 2> in{-1, -1};
        std::array<int, 2> out{};
        // With O_CLOEXEC the child keeps only the copies that dup2 makes. If it also inherited the
        // writing end of its own input, it would never see that input close.
        if ((givesInput && pipe2(in.data(), O_CLOEXEC) != 0) || pipe2(out.data(), O_CLOEXEC) != 0) {
            throw std::system_error(errno, std::system_category(), "pipe2");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (givesInput) {
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        } else {
            // Reading /dev/null gives the end of input at once, so the program starts with its
            // input already over.
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // The path goes in before the pointers are collected, since an insertion can move the
        // strings. {"--help"} becomes the path, "--help" and the closing null.
        arguments.insert(arguments.begin(), QL_SERVICES_PATH);
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        // posix_spawn returns the error number instead of setting errno, so the exception below is
        // built from `failure`.
        const int failure =
            posix_spawn(&m_Process, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // While this process held a writing end, ReadLine and ReadAll would never reach the end of
        // the output.
        close(out[1]);
        if (givesInput) {
            close(in[0]);
            m_In = in[1];
        }
        m_Out = fdopen(out[0], "r");
        if (failure != 0) {
            throw std::system_error(failure, std::system_category(), "posix_spawn");
        }
    }

    ServicesProcess(const ServicesProcess&) = delete;
    ServicesProcess& operator=(const ServicesProcess&) = delete;

    ~ServicesProcess() {
        CloseInput();
        // Wait leaves -1 here, and kill with -1 would signal every process it is allowed to reach.
        // A test that ends early still gets its child killed and reaped.
        if (m_Process > 0) {
            kill(m_Process, SIGKILL);
            waitpid(m_Process, nullptr, 0);
        }
        std::fclose(m_Out);
    }

    /// Empty at the end of the output.
    std::string ReadLine() {
        // Blocks until a whole line or the end of the output arrives. A blank line therefore looks
        // like the end.
        std::string line;
        for (int c = std::fgetc(m_Out); c != EOF && c != '\n'; c = std::fgetc(m_Out)) {
            line.push_back(static_cast<char>(c));
        }
        return line;
    }

    // Returns once the program has closed its output. Reading before Wait keeps a child from
    // blocking on a full pipe.
    std::string ReadAll() {
        std::string all;
        for (int c = std::fgetc(m_Out); c != EOF; c = std::fgetc(m_Out)) {
            all.push_back(static_cast<char>(c));
        }
        return all;
    }

    // May be called twice, as the destructor calls it again after a test has.
    void CloseInput() {
        if (m_In >= 0) {
            close(m_In);
            m_In = -1;
        }
    }

    // WNOHANG makes waitpid return at once, with 0 while the child has not ended.
    [[nodiscard]] bool IsRunning() const { return waitpid(m_Process, nullptr, WNOHANG) == 0; }

    void Signal(int signal) const { kill(m_Process, signal); }

    /// The exit status, or 128 plus the signal that ended it.
    int Wait() {
        int status = 0;
        // The exchange makes the destructor leave the id alone, which the system may give to
        // another process once this one is reaped.
        waitpid(std::exchange(m_Process, -1), &status, 0);
        // A program that SIGTERM (15) kills gives 143, so a 0 after a signal means that it handled
        // the signal and exited by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_Process = -1;
    int m_In = -1;
    std::FILE* m_Out = nullptr;
};

/// The address after "account=" in the line of addresses.
std::string AccountUrl(const std::string& addresses) {
    const std::size_t start = addresses.find("account=");
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t from = start + std::string_view("account=").size();
    return addresses.substr(from, addresses.find(' ', from) - from);
}

// A refused connection counts as no answer, so the tests also use this to see that the service is
// gone.
bool Answers(const std::string& url) {
    httplib::Client client(url);
    client.set_connection_timeout(5);
    const auto answer = client.Post("/version", httplib::Params{{"bundleId", "b"}});
    return answer && answer->status == 200;
}

TEST(ServicesProgram, ServesWithItsInputClosedUntilASignalStopsItCleanly) {
    const TempDirectory cdn;
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ServicesProcess services({cdn.Path()}, false);
        // Waiting for the line of addresses also waits for the program to start.
        const std::string url = AccountUrl(services.ReadLine());
        ASSERT_FALSE(url.empty());
        EXPECT_TRUE(Answers(url));
        EXPECT_TRUE(services.IsRunning());
        services.Signal(signal);
        EXPECT_EQ(services.Wait(), 0);
        EXPECT_FALSE(Answers(url));
    }
}

TEST(ServicesProgram, WithTheOptionItStopsWhenItsInputCloses) {
    const TempDirectory cdn;
    ServicesProcess services({"--until-input-closes", cdn.Path()}, true);
    const std::string url = AccountUrl(services.ReadLine());
    ASSERT_FALSE(url.empty());
    EXPECT_TRUE(Answers(url));
    services.CloseInput();
    EXPECT_EQ(services.Wait(), 0);
    EXPECT_FALSE(Answers(url));
}

TEST(ServicesProgram, HelpSaysHowItStopsAndAWrongCommandLineFailsWithStatusTwo) {
    {
        ServicesProcess help({"--help"}, false);
        const std::string text = help.ReadAll();
        EXPECT_EQ(help.Wait(), 0);
        EXPECT_THAT(text, HasSubstr("SIGTERM"));
        EXPECT_THAT(text, HasSubstr("--until-input-closes"));
        EXPECT_THAT(text, HasSubstr("--cdn-url"));
    }
    // An unknown option, an option without its value, no folder, two folders, and a CDN address
    // together with a folder.
    const std::vector<std::string> wrong[] = {
        {"--no-such-option", "cdn"}, {"--cdn-url"}, {}, {"a", "b"}, {"--cdn-url", "http://x", "a"}};
    for (const auto& arguments : wrong) {
        SCOPED_TRACE(arguments.empty() ? "(none)" : arguments.front());
        ServicesProcess services(arguments, false);
        // Only standard output is captured, so a message on standard error would not show here.
        EXPECT_EQ(services.ReadAll(), "");
        EXPECT_EQ(services.Wait(), 2);
    }
}

}  // namespace
}  // namespace QL::Testing
