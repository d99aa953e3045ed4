// Serves the sample's account service, CDN and game server on loopback, for a player to launch
// against:
//
//     ql-sample-services <CDN folder>
//     ql-sample-services --cdn-url <address of another CDN>
//
// It prints their addresses in one line, "account=<address> cdn=<address> game=<address>", and
// serves until its standard input closes or it is told to stop by SIGTERM or SIGINT.

#include <csignal>
#include <iostream>
#include <thread>
#include <vector>

#include <unistd.h>

#include "sample/services.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    QL::Sample::SampleServices::Options options;
    if (arguments.size() == 1 && !arguments[0].starts_with("-")) {
        options.cdnRoot = arguments[0];
    } else if (arguments.size() == 2 && arguments[0] == "--cdn-url") {
        options.cdnUrl = arguments[1];
    } else {
        std::cerr << "usage: ql-sample-services <CDN folder>\n"
                     "       ql-sample-services --cdn-url <address of another CDN>\n";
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
        const QL::Sample::SampleServices services(options);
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
