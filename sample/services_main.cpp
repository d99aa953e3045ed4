// Serves the sample's account service, CDN and game server on loopback, for a player to launch
// against:
//
//     ql-sample-services <CDN folder>
//
// It prints their addresses in one line, "account=<address> cdn=<address> game=<address>", and
// serves until its standard input closes or it is told to stop by SIGTERM or SIGINT.

#include <csignal>
#include <iostream>
#include <thread>

#include <unistd.h>

#include "sample/services.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ql-sample-services <CDN folder>\n";
        return 2;
    }
    // Blocked before any thread starts, so that every thread leaves them to the wait below.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const QL::Sample::SampleServices services({.cdnRoot = argv[1]});
        std::cout << services.Addresses() << '\n' << std::flush;
        std::thread([] {
            while (std::cin.get() != std::char_traits<char>::eof()) {
            }
            kill(getpid(), SIGTERM);
        }).detach();
        int stop = 0;
        sigwait(&stops, &stop);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "ql-sample-services: " << error.what() << "\n";
        return 1;
    }
}
