// Serves the sample's account service, CDN and game server on loopback, for a player to launch
// against. `ql-sample-services --help` lists its options.

#include <csignal>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "sample/services.h"

namespace {

constexpr std::string_view Usage =
    R"(Usage: ql-sample-services [--until-input-closes] <CDN folder>
       ql-sample-services [--until-input-closes] --cdn-url <address of another CDN>

Serves the sample's account service, a CDN of the folder (which holds Android/ and the other
platforms' folders) and the game server, each on a free loopback port. With --cdn-url no CDN is
served, and the start-up information names that address instead.

Prints the addresses in one line, "account=<address> cdn=<address> game=<address>", and serves
until SIGINT (Ctrl-C) or SIGTERM, then closes its servers and exits with status 0.

  --until-input-closes  stop, in the same way, also when the standard input closes, as when the
                        script that started it ends
  --help                show this and exit
)";

// Unless help is set, a parsed result comes from either a folder or a non-empty CDN address, never
// both.
struct Arguments {
    QL::Sample::SampleServices::Options options;
    bool untilInputCloses = false;
    bool help = false;
};

/// Nothing, after a message on the standard error, when the arguments are not understood.
std::optional<Arguments> Parse(const std::vector<std::string_view>& given) {
    Arguments arguments;
    // Kept apart from the options so that a second folder can be told from the first.
    std::optional<std::string_view> folder;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string_view argument = given[i];
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on after this, so an unknown option later in the line still fails.
            arguments.help = true;
        } else if (argument == "--until-input-closes") {
            arguments.untilInputCloses = true;
        } else if (argument == "--cdn-url" && i + 1 < given.size()) {
            // Takes the next argument as the address whatever it looks like, and a repeated option
            // replaces the earlier address. As the last argument, "--cdn-url" falls through to the
            // branch below, which reports the missing address.
            arguments.options.cdnUrl = given[++i];
        } else if (argument.starts_with("-")) {
            std::cerr << "ql-sample-services: " << argument
                      << (argument == "--cdn-url" ? " needs an address" : " is no option") << "\n";
            return std::nullopt;
        } else if (folder) {
            std::cerr << "ql-sample-services: one CDN folder only, not also " << argument << "\n";
            return std::nullopt;
        } else {
            folder = argument;
        }
    }
    // Both sides say whether a source was given, so equality means both or neither: a folder with
    // an address gives true == true and is refused, as is an empty command line with false ==
    // false.
    if (!arguments.help && folder.has_value() == !arguments.options.cdnUrl.empty()) {
        std::cerr << "ql-sample-services: give either a CDN folder or --cdn-url\n";
        return std::nullopt;
    }
    if (folder) {
        arguments.options.cdnRoot = *folder;
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> arguments =
        Parse(std::vector<std::string_view>(argv + 1, argv + argc));
    if (!arguments) {
        std::cerr << "Try ql-sample-services --help.\n";
        // Status 2 marks arguments that were not understood; 1 is kept for a failure while
        // starting or serving.
        return 2;
    }
    if (arguments->help) {
        std::cout << Usage;
        return 0;
    }
    // Blocked before any thread starts, so that every thread leaves them to the wait below.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    // New threads inherit this mask. A stop signal that arrives while the servers are still
    // starting stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // Otherwise a write to a connection or pipe that the other end has closed could end the whole
    // process; ignored, it fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const QL::Sample::SampleServices services(arguments->options);
        // Printed once the constructor has returned, so the ports are known. The flush matters
        // when the output is a pipe, where the line would otherwise sit in the buffer during the
        // wait.
        std::cout << services.Addresses() << '\n' << std::flush;
        if (arguments->untilInputCloses) {
            // Detached because it may still be blocked reading when a signal ends the wait, and a
            // join would then hang.
            std::thread([] {
                while (std::cin.get() != std::char_traits<char>::eof()) {
                }
                // Sent to the process, not to this thread, so that the sigwait in the main thread
                // receives it and both ways of stopping share one path.
                kill(getpid(), SIGTERM);
            }).detach();
        }
        int stop = 0;
        sigwait(&stops, &stop);
        // The servers close as `services` goes.
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "ql-sample-services: " << error.what() << "\n";
        return 1;
    }
}
