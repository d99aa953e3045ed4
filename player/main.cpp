#include <cerrno>
#include <cstdio>
#include <exception>
#include <system_error>

#include <unistd.h>

#include "player/player.h"

int main(int argc, char** argv) {
    QL::Player::Outcome outcome;
    try {
        outcome = QL::Player::Main(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ql-player: %s\n", error.what());
        return QL::Player::Failure;
    }
    if (!outcome.restart) {
        return outcome.status;
    }
    // As a phone starts the application again: a new process, with the same command line.
    std::fflush(nullptr);
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "ql-player: could not start again: %s\n",
                 std::system_category().message(errno).c_str());
    return QL::Player::Failure;
}
