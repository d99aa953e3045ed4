/*
 * Starts the player as a child process with its output and error sent into two pipes, and gathers
 * both until they end. The constructor spawns, ReadSome moves bytes from whichever pipe is ready
 * into m_Finished, and Await and Wait are loops around it. A descriptor of -1 means that its
 * output has ended, and a process id of -1 means that there is nothing left to kill or reap.
 */
#include "player_process.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace QL::Testing {
namespace {

std::array<int, 2> Pipe() {
    std::array<int, 2> ends{};
    // Close-on-exec keeps the original ends out of the child. The copies that dup2 makes there do
    // not carry the flag, so its output and error stay open.
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::system_category(), "pipe2");
    }
    return ends;
}

}  // namespace

PlayerProcess::PlayerProcess(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& launcher) {
    const auto out = Pipe();
    const auto err = Pipe();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

    std::vector<std::string> words = launcher;
    words.emplace_back(QL_PLAYER_PATH);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // These pointers lead into the strings of `words`, which must not change until the spawn is
    // over.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t process = 0;
    // The error is the return value, not errno. The program is looked up in PATH when its name has
    // no slash.
    const int failure =
        posix_spawnp(&process, words.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the pipes would never report their end and Wait() would
    // hang.
    close(out[1]);
    close(err[1]);
    m_Out = out[0];
    m_Err = err[0];
    // A constructor that throws gets no destructor call, so the read ends are closed here.
    if (failure != 0) {
        close(m_Out);
        close(m_Err);
        throw std::system_error(failure, std::system_category(), "posix_spawn " + words.front());
    }
    m_Process = process;
}

PlayerProcess::~PlayerProcess() {
    if (m_Process > 0) {
        kill(m_Process, SIGKILL);
        waitpid(m_Process, nullptr, 0);
    }
    for (const int end : {m_Out, m_Err}) {
        if (end >= 0) {
            close(end);
        }
    }
}

bool PlayerProcess::ReadSome() {
    std::array<pollfd, 2> ends = {pollfd{m_Out, POLLIN, 0}, pollfd{m_Err, POLLIN, 0}};
    // With both ends at -1, poll would wait forever.
    if (m_Out < 0 && m_Err < 0) {
        return false;
    }
    if (poll(ends.data(), ends.size(), -1) < 0) {
        if (errno == EINTR) {
            return true;
        }
        throw std::system_error(errno, std::system_category(), "poll");
    }
    // Both pipes are served in one round: a child blocked on a full error pipe would otherwise
    // never finish its output.
    const std::array<std::pair<int*, std::string*>, 2> outputs = {
        std::pair{&m_Out, &m_Finished.out}, std::pair{&m_Err, &m_Finished.err}};
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto [end, text] = outputs[i];
        if (*end < 0 || ends[i].revents == 0) {
            continue;
        }
        std::array<char, 4096> buffer{};
        const ssize_t count = read(*end, buffer.data(), buffer.size());
        if (count > 0) {
            text->append(buffer.data(), static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            close(*end);
            *end = -1;
        }
    }
    return true;
}

bool PlayerProcess::Await(const int& end, const std::string& read, std::string_view text) {
    // Searches all that was gathered, so a text split across two reads is found.
    while (read.find(text) == std::string::npos) {
        if (end < 0 || !ReadSome()) {
            return false;
        }
    }
    return true;
}

void PlayerProcess::Signal(int signal) const {
    kill(m_Process, signal);
}

PlayerProcess::Finished PlayerProcess::Wait() {
    // Reading comes first, since a child with a full pipe can not exit.
    while (ReadSome()) {
    }
    int status = 0;
    while (waitpid(m_Process, &status, 0) < 0 && errno == EINTR) {
    }
    // Keeps the destructor from signalling an id that may since belong to another process.
    m_Process = -1;
    m_Finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return std::move(m_Finished);
}

PlayerProcess::Finished RunPlayer(const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& launcher) {
    return PlayerProcess(arguments, launcher).Wait();
}

}  // namespace QL::Testing
