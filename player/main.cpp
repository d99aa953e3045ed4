#include <cerrno>
#include <cstdio>
#include <exception>
#include <system_error>

#include <malloc.h>
#include <unistd.h>

#include "player/player.h"

int main(int argc, char** argv) {
    // One heap for every thread. What the network thread allocates for a message, the main thread
    // lets go of, and with a heap for each the memory freed in one serves only the other's next
    // allocations: under a game server's flood that kept some 3 MiB more resident, beyond anything
    // a bound counts. The allocator's per-thread caches keep the workers apart all the same.
    mallopt(M_ARENA_MAX, 1);  // NOLINT(concurrency-mt-unsafe): no other thread runs yet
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
