#include <cstdlib>
#include <fstream>
#include <future>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "faults/fault_support.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/json.h"
#include "platform/runtime/scope_exit.h"
#include "sample/game/frame.h"
#include "sample/services.h"
#include "sample/web_socket_server.h"
#include "support/checks.h"
#include "support/http_server.h"
#include "support/temp_directory.h"

// Peers that send without end, or answers that cost more than they are long: the launch holds no
// more than its bounds, its frames go on, it says why it waits, and the next healthy launch hands
// over.
namespace QL::Testing {
namespace {

using Platform::Format;
using Sample::WebSocketPeer;

/// The bound of what a game server's channel holds. An account service's answer is held to less.
constexpr long BoundKib = 16 << 10;

/// What a launch under a flood holds beyond a healthy launch and the most that its channel counted,
/// which no bound can count: the library's buffers, and the allocator's slack for the messages let
/// go of. Measured over 10 floods on a loaded machine, with the most that the channel counted
/// logged: the peak less the healthy launch's and the count's most came to between -3.6 and +0.1
/// MiB. Before the player kept one heap for all its threads it came to as much as +1.9 MiB.
constexpr long UncountedKib = 1 << 10;

/// The most that a launch may hold above a healthy one.
constexpr long AllowanceKib = BoundKib + UncountedKib;

/// A launch of ql-player until `until`, with the peak of its resident memory.
struct Measured {
    PlayerProcess::Finished launch;
    long peakKib = 0;
};

Measured Launch(const std::string& data, const std::string& accountUrl, const char* until,
                int timeoutSeconds) {
    const TempDirectory directory;
    const std::string peak = directory / "peak";
    Measured measured{.launch =
                          RunPlayer({"--package", SamplePackage, "--data", data, "--account-url",
                                     accountUrl, "--headless", "--until", until, "--timeout",
                                     std::to_string(timeoutSeconds), "--frame-rate", "60"},
                                    {"/usr/bin/time", "-f", "%M", "-o", peak})};
    // After a failure the line before says so.
    std::ifstream read(peak);
    for (std::string word; read >> word;) {
        measured.peakKib = std::atol(word.c_str());
    }
    return measured;
}

/// What a healthy first launch holds at its peak, until the game is done.
long HealthyPeakKib() {
    static const long s_Peak = [] {
        const Sample::SampleServices services{{.cdnRoot = FirstCdn}};
        const TempDirectory directory;
        const Measured healthy = Launch(directory / "data", services.AccountUrl(), "done", 60);
        EXPECT_EQ(healthy.launch.status, 0) << healthy.launch.out << healthy.launch.err;
        return healthy.peakKib;
    }();
    return s_Peak;
}

void ExpectBounded(const Measured& faulty) {
    const long healthy = HealthyPeakKib();
    EXPECT_GT(faulty.peakKib, 0);
    EXPECT_LE(faulty.peakKib, healthy + AllowanceKib) << "healthy: " << healthy << " KiB";
    std::cout << Format("peak resident memory: {0} KiB, a healthy launch's {1} KiB\n",
                        faulty.peakKib, healthy);
}

struct AccountCase {
    std::string name;
    HttpServer::Script answer;
};

void PrintTo(const AccountCase& account, std::ostream* out) {
    *out << account.name;
}

std::vector<AccountCase> AccountCases() {
    const auto piece = std::make_shared<std::string>(64 << 10, ' ');
    return {{"AnswerThatNeverEnds",
             [piece](HttpCall& call) {
                 call.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                 while (call.Send(Format("{0:x}\r\n{1}\r\n", piece->size(), *piece))) {
                 }
             }},
            {"AnswerOf100MiB", [piece](HttpCall& call) {
                 constexpr std::size_t Length = std::size_t{100} << 20;
                 call.SendHead(200, Length);
                 for (std::size_t sent = 0; sent < Length && call.Send(*piece);
                      sent += piece->size()) {
                 }
             }}};
}

class AccountServiceFault : public ::testing::TestWithParam<AccountCase> {};

TEST_P(AccountServiceFault, IsCutOffAtTheLimitAndTheLaunchSaysWhyItWaits) {
    const Sample::SampleServices services{{.cdnRoot = FirstCdn}};
    const HttpServer faulty(GetParam().answer);
    const TempDirectory directory;
    const std::string data = directory / "data";

    const Measured measured = Launch(data, faulty.Url(), "handover", 6);
    EXPECT_EQ(FailureFaults(measured.launch), "");
    EXPECT_EQ(LastLine(measured.launch.err),
              Format("ql-player: the last warning: The request to {0}/version failed: The answer "
                     "is refused: it is longer than 1048576 bytes.",
                     faulty.Url()));
    ExpectBounded(measured);
    EXPECT_EQ(HealthyLaunchFaults(data, services.AccountUrl(), FirstCdn + "/Android"), "");
}

INSTANTIATE_TEST_SUITE_P(Faults, AccountServiceFault, ::testing::ValuesIn(AccountCases()),
                         [](const auto& test) { return test.param.name; });

/// The longest answer that the default limit lets through, and the most values that it may hold.
constexpr std::size_t AnswerLimit = 1 << 20;
constexpr std::size_t MostAnswerValues = 16384;

/// What a launch may hold above a healthy one while it reads an answer that the limit lets through.
/// Measured over 5 launches of each case, three side by side: the most that an answer may hold
/// came to between +2.0 and +5.2 MiB, and answers refused for their values to below a healthy
/// launch's peak, which they do not reach. Without the bound on values those came to +24 MiB.
constexpr long AnswerAllowanceKib = 16 << 10;

std::size_t ValuesOf(const Platform::Json& json) {
    std::size_t values = 1;
    if (json.is_structured()) {
        for (const auto& inner : json) {
            values += ValuesOf(inner);
        }
    }
    return values;
}

/// The swollen answer, from the service's.
using Swell = std::function<std::string(Platform::Json answer)>;

/// The sample's account service behind a front that swells its answer to `path`.
AccountFront SwellingFront(std::string behind, std::string path, Swell swell) {
    return {std::move(behind), [path = std::move(path), swell = std::move(swell)](
                                   const std::string& target, Platform::Json answer) {
                return target == path ? swell(std::move(answer)) : answer.dump();
            }};
}

/// A successful answer whose content is a list of `element` as long as the limit lets it be.
std::string ListAnswer(std::string_view element) {
    const std::string head = R"({"code":0,"msg":"","content":[)";
    std::string answer = head;
    answer.reserve(AnswerLimit);
    while (answer.size() + element.size() + 1 + 2 <= AnswerLimit) {
        answer.append(answer.size() == head.size() ? "" : ",").append(element);
    }
    return answer + "]}";
}

/// The answer with members beside those of its content, as many as it may hold, with keys that
/// make it as long as the limit lets it be: the most that an answer can cost.
std::string FullestAnswer(Platform::Json answer) {
    const std::size_t members = MostAnswerValues - ValuesOf(answer);
    // Each member is "<key>":0, beside the comma.
    const std::size_t keyLength = (AnswerLimit - answer.dump().size()) / members - 5;
    Platform::Json& content = answer["content"];
    for (std::size_t i = 0; i < members; ++i) {
        std::string key = std::to_string(i);
        content[key.insert(0, keyLength - key.size(), 'k')] = 0;
    }
    EXPECT_EQ(ValuesOf(answer), MostAnswerValues);
    std::string text = answer.dump();
    EXPECT_LE(text.size(), AnswerLimit);
    EXPECT_GT(text.size(), AnswerLimit - members);
    return text;
}

struct AnswerCase {
    std::string name;
    std::string path;
    /// What the request is called in the log.
    std::string request;
    Swell swell;
    /// Empty when the answer is taken.
    std::string problem;
};

void PrintTo(const AnswerCase& answer, std::ostream* out) {
    *out << answer.name;
}

std::vector<AnswerCase> AnswerCases() {
    const auto zeros = [](const Platform::Json& /*answer*/) { return ListAnswer("0"); };
    const auto empties = [](const Platform::Json& /*answer*/) { return ListAnswer("{}"); };
    const std::string tooMany =
        Format("The JSON text holds more than {0} values.", MostAnswerValues);
    std::vector<AnswerCase> cases;
    for (const auto& [path, request] :
         {std::pair("/version", "Info"), std::pair("/yomb/guest/login", "Guest")}) {
        const std::string name = request == std::string("Info") ? "StartUp" : "GuestLogin";
        cases.push_back({name + "OfZeros", path, request, zeros, tooMany});
        cases.push_back({name + "OfEmptyObjects", path, request, empties, tooMany});
        cases.push_back({name + "OfTheMostValues", path, request, FullestAnswer, ""});
    }
    return cases;
}

class AccountAnswerFault : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AccountAnswerFault, IsHeldToItsBoundAndOnePastItIsRefusedWithItsAddressAndWhy) {
    const AnswerCase& answer = GetParam();
    const Sample::SampleServices services{{.cdnRoot = FirstCdn}};
    const AccountFront front = SwellingFront(services.AccountUrl(), answer.path, answer.swell);
    const TempDirectory directory;
    const std::string data = directory / "data";

    // The game's code logs in after the hand-over.
    const bool isTaken = answer.problem.empty();
    const Measured measured = Launch(data, front.Url(), "done", isTaken ? 60 : 12);
    if (isTaken) {
        EXPECT_EQ(measured.launch.status, 0) << measured.launch.out << measured.launch.err;
        EXPECT_THAT(measured.launch.out, HasSubstr("The launch is done."));
    } else {
        EXPECT_EQ(FailureFaults(measured.launch), "");
        EXPECT_EQ(LastLine(measured.launch.err),
                  Format("ql-player: the last error: The answer to '{0}' from {1}{2} is dropped: "
                         "{3}",
                         answer.request, front.Url(), answer.path, answer.problem))
            << measured.launch.out << measured.launch.err;
    }
    const long healthy = HealthyPeakKib();
    EXPECT_LE(measured.peakKib, healthy + AnswerAllowanceKib) << "healthy: " << healthy << " KiB";
    std::cout << Format("peak resident memory: {0} KiB, a healthy launch's {1} KiB\n",
                        measured.peakKib, healthy);
    EXPECT_EQ(HealthyLaunchFaults(data, services.AccountUrl(), FirstCdn + "/Android"), "");
}

INSTANTIATE_TEST_SUITE_P(Faults, AccountAnswerFault, ::testing::ValuesIn(AnswerCases()),
                         [](const auto& test) { return test.param.name; });

/// A game server that answers nothing until the game has taken over, and then misbehaves. The
/// launch is led there by an account service of its own, beside the sample's CDN.
struct GameServerFault {
    explicit GameServerFault(Sample::WebSocketServer::Script script,
                             const std::string& cdn = FirstCdn)
        : services({.cdnRoot = cdn}),
          server(std::move(script)),
          accounts({.cdnUrl = services.CdnUrl(),
                    .gameServer = "ws://127.0.0.1",
                    .gamePort = server.Port()}) {}

    Sample::SampleServices services;
    Sample::WebSocketServer server;
    Sample::AccountService accounts;
    TempDirectory directory;
    std::string data = directory / "data";
};

TEST(GameServerFaults, AFloodIsHeldToTheBoundAndTheFramesGoOn) {
    namespace Protocol = SampleGame::Protocol;
    // Replies to the hello as fast as the line takes them: the first answers it, and the game
    // passes over the others.
    GameServerFault fault([](WebSocketPeer& peer) {
        const std::string reply = Protocol::Encode({Protocol::HelloId, std::string(16 << 10, 'x')});
        if (peer.Receive()) {
            for (;;) {
                peer.SendBinary(reply);
            }
        }
    });
    const Measured measured = Launch(fault.data, fault.accounts.Url(), "done", 30);
    EXPECT_EQ(measured.launch.status, 0) << measured.launch.err;
    EXPECT_THAT(measured.launch.out, HasSubstr("The launch is done."));
    ExpectBounded(measured);
    EXPECT_EQ(HealthyLaunchFaults(fault.data, fault.services.AccountUrl(), FirstCdn + "/Android"),
              "");
}

TEST(GameServerFaults, AMessagePastTheBoundClosesTheChannelAndTheLaunchSaysWhyItWaits) {
    GameServerFault fault([](WebSocketPeer& peer) {
        if (peer.Receive()) {
            peer.SendBinary(std::string(20 << 20, 'x'));
            peer.Linger();
        }
    });
    const Measured measured = Launch(fault.data, fault.accounts.Url(), "done", 12);
    EXPECT_EQ(FailureFaults(measured.launch), "") << measured.launch.out << measured.launch.err;
    EXPECT_THAT(measured.launch.out, HasSubstr(HandedOver));
    EXPECT_EQ(LastLine(measured.launch.err),
              Format("ql-player: the last error: std.runtime_error: The game server "
                     "ws://127.0.0.1:{0} did not answer the hello: The peer sent more than the "
                     "game took in time: its messages would hold more than 16777216 bytes, and "
                     "the connection is closed.",
                     fault.server.Port()))
        << measured.launch.out << measured.launch.err;
    ExpectBounded(measured);
    EXPECT_EQ(HealthyLaunchFaults(fault.data, fault.services.AccountUrl(), FirstCdn + "/Android"),
              "");
}

TEST(GameServerFaults, APeerThatStopsReadingClosesTheChannelAtTheBoundAndTheLaunchGoesOn) {
    // Takes the connection, and never reads from it.
    std::promise<void> done;
    const auto heard = done.get_future().share();
    GameServerFault fault([heard](WebSocketPeer&) { heard.wait(); }, SendingCdn);
    const Platform::ScopeExit release([&done] { done.set_value(); });
    const Measured measured = Launch(fault.data, fault.accounts.Url(), "done", 30);
    EXPECT_EQ(measured.launch.status, 0) << measured.launch.err;
    EXPECT_THAT(measured.launch.out, HasSubstr("The sending game sends to its server."));
    EXPECT_THAT(measured.launch.err,
                HasSubstr(Format("The game server ws://127.0.0.1:{0}: The peer stopped taking what "
                                 "the game sent: what waited to be sent would hold more than "
                                 "16777216 bytes, and the connection is closed.",
                                 fault.server.Port())))
        << measured.launch.err;
    EXPECT_THAT(measured.launch.out, HasSubstr("The sending game is done."));
    ExpectBounded(measured);
}

TEST(GameServerFaults, APortThatIsNoneFailsTheLaunchAndIsNamed) {
    const Sample::SampleServices services({.cdnRoot = FirstCdn});
    const Sample::AccountService accounts(
        {.cdnUrl = services.CdnUrl(), .gameServer = "ws://127.0.0.1", .gamePort = 70000});
    const TempDirectory directory;
    const Measured measured = Launch(directory / "data", accounts.Url(), "done", 10);
    EXPECT_EQ(FailureFaults(measured.launch), "");
    EXPECT_THAT(measured.launch.out, HasSubstr(HandedOver));
    EXPECT_EQ(LastLine(measured.launch.err),
              "ql-player: the last error: std.invalid_argument: The login gave the game server's "
              "port as '70000', which is no port from 1 to 65535.")
        << measured.launch.out << measured.launch.err;
}

TEST(GameServerFaults, PacketsWithoutAHandlerHoldNothingUp) {
    namespace Protocol = SampleGame::Protocol;
    // Were each to cost the modules a frame, either burst alone would outlast the 30 s that the
    // launch has at 60 frames a second.
    constexpr int Burst = 2'000;
    GameServerFault fault([](WebSocketPeer& peer) {
        const std::string unknown = Protocol::Encode({99, "?"});
        if (const auto hello = peer.Receive()) {
            for (int i = 0; i < 2 * Burst; ++i) {
                if (i == Burst) {
                    peer.SendBinary(Protocol::Encode({Protocol::HelloId, "welcome"}));
                }
                peer.SendBinary(unknown);
            }
            peer.Linger();
        }
    });
    const Measured measured = Launch(fault.data, fault.accounts.Url(), "done", 30);
    EXPECT_EQ(measured.launch.status, 0) << measured.launch.err;
    EXPECT_THAT(measured.launch.out, HasSubstr("The launch is done."));
    EXPECT_THAT(measured.launch.err,
                HasSubstr(Format("warning: The game server ws://127.0.0.1:{0}: A packet was "
                                 "dropped: Event '99' not allow no handler.",
                                 fault.server.Port())));
    ExpectBounded(measured);
    EXPECT_EQ(HealthyLaunchFaults(fault.data, fault.services.AccountUrl(), FirstCdn + "/Android"),
              "");
}

}  // namespace
}  // namespace QL::Testing
