#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace QL::Testing {

/// ql-player, run as a process of its own with its standard output and error read back.
class PlayerProcess {
public:
    struct Finished {
        /// The exit status, or 128 plus the signal that ended the process.
        int status = 0;
        std::string out;
        std::string err;
    };

    /// Starts it with the arguments after its name, through `launcher` when that names a program
    /// and its own arguments, such as a tracer. Throws std::runtime_error when it cannot.
    explicit PlayerProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& launcher = {});
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;
    /// Kills it when it is still running.
    ~PlayerProcess();

    /// Read until the standard error holds `text`. False when it ended first.
    bool AwaitError(std::string_view text) { return Await(m_Err, m_Finished.err, text); }

    void Signal(int signal) const;

    /// Reads to the end of both outputs, and waits for the process to end.
    Finished Wait();

private:
    /// False once both outputs have ended.
    bool ReadSome();
    /// `end` is the descriptor that fills `read`, which ReadSome closes at its end.
    bool Await(const int& end, const std::string& read, std::string_view text);

    int m_Process = -1;
    int m_Out = -1;
    int m_Err = -1;
    Finished m_Finished;
};

/// Runs it to its end.
[[nodiscard]] PlayerProcess::Finished RunPlayer(const std::vector<std::string>& arguments,
                                                const std::vector<std::string>& launcher = {});

}  // namespace QL::Testing
