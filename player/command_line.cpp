/*
 * Turns the arguments into Options with CLI11, then makes the checks that the library is not asked
 * for. A validator returns an empty text to accept a value, or else the reason for refusing it.
 * The account address and the goal go into local strings first, because one is trimmed and the
 * other mapped to an enum before it reaches Options. A request for help is no error: the text is
 * written out and no options come back.
 */
#include "player/command_line.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include <CLI/CLI.hpp>

namespace QL::Player {
namespace {

template <class Number>
std::optional<Number> NumberIn(const std::string& text) {
    Number number{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // from_chars stops at the first character it cannot use, so the whole text must have been
    // consumed: "30fps" gives 30 but stops at the "f", and is refused.
    return error == std::errc() && stop == end ? std::optional(number) : std::nullopt;
}

/// The validators' texts follow the option's name in the message.
const CLI::Validator FrameRate(
    [](const std::string& text) {
        const auto rate = NumberIn<int>(text);
        return rate && *rate >= 0 ? "" : "must be a whole number, 0 or more, not " + text;
    },
    "");

const CLI::Validator Seconds(
    [](const std::string& text) {
        const auto seconds = NumberIn<double>(text);
        // from_chars also reads "inf" and "nan" as doubles, hence the test for a finite number.
        return seconds && std::isfinite(*seconds) && *seconds > 0
                   ? ""
                   : "must be a number of seconds above 0, not " + text;
    },
    "");

const CLI::Validator Goal(
    [](const std::string& text) {
        return text == "handover" || text == "done" ? "" : "must be handover or done, not " + text;
    },
    "");

const CLI::Validator AccountUrl(
    [](const std::string& text) {
        const std::size_t scheme = text.find("://");
        const bool isWeb = text.starts_with("http://") || text.starts_with("https://");
        return isWeb && text.find_first_not_of('/', scheme + 3) != std::string::npos
                   ? ""
                   : "must be an http:// or https:// address, not " + text;
    },
    "");

}  // namespace

std::optional<Options> ParseCommandLine(int argc, const char* const* argv, std::ostream& out) {
    Options options;
    std::string accountUrl;
    std::string until;
    CLI::App app("Runs a package of the game: its launch, and then the game.", "ql-player");
    app.add_option("--package", options.package, "the package: a folder, or a zip of one")
        ->required()
        ->type_name("PATH");
    app.add_option("--data", options.data, "the persistent data directory, made when missing")
        ->required()
        ->type_name("DIR");
    app.add_option("--account-url", accountUrl,
                   "the account service to use instead of those that the package names")
        ->check(AccountUrl)
        ->type_name("URL");
    app.add_flag("--headless", options.headless,
                 "open no window or sound device, and no GPU but for --screenshot");
    app.add_option("--screenshot", options.screenshot,
                   "write the last frame as a PNG when the player ends")
        ->type_name("FILE");
    app.add_option("--frame-rate", options.frameRate,
                   "frames per second instead of the launch scene's; 0 is uncapped")
        ->check(FrameRate)
        ->type_name("N");
    app.add_option("--until", until,
                   "quit once the game has taken over from the launch, or has said it is done")
        ->check(Goal)
        ->type_name("handover|done");
    app.add_option("--timeout", options.timeout,
                   "fail when --until has not come true after this many seconds")
        ->check(Seconds)
        ->type_name("SECONDS");
    app.add_option("--trust", options.trust,
                   "a PEM file of certificate authorities to trust besides the system's")
        ->check(CLI::ExistingFile)
        ->type_name("FILE");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        throw UsageError(error.what());
    }
    // required() asks only that the option is given, so an empty value is refused here.
    if (options.package.empty() || options.data.empty()) {
        throw UsageError(options.package.empty() ? "--package is empty" : "--data is empty");
    }
    if (options.screenshot && options.screenshot->empty()) {
        throw UsageError("--screenshot is empty");
    }
    if (app.count("--account-url") > 0) {
        // A route is appended with its own "/".
        accountUrl.erase(accountUrl.find_last_not_of('/') + 1);
        options.accountUrl = std::move(accountUrl);
    }
    if (!until.empty()) {
        // The validator lets only two texts through, so what is not "done" is "handover".
        options.until = until == "done" ? Until::Done : Until::Handover;
    }
    return options;
}

}  // namespace QL::Player
