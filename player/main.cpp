#include <cerrno>
#include <cstdio>
#include <system_error>

#include <unistd.h>

#include "player/player.h"

int main(int argc, char** argv) {
    const QL::Player::Outcome outcome = QL::Player::Main(argc, argv);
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
