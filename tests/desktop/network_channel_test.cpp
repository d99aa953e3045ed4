/*
 * Runs game channels and bare service connections against WebSocket servers in the same process,
 * and checks the order of reported states and errors, how requests end, and the bounds on bytes
 * that wait. The Channel fixture installs the service and passes itself to each channel as its
 * helper, so the codec, the reply handler and the listeners that write to `trace` are in place
 * once Create returns. Server scripts run on threads of their own, while the test drives its
 * channels by calling FrameworkEntry::Update, mostly through RunUntil. The WebSocketConnection
 * tests leave the channel out and poll a connection through Inbound.
 */
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/framework_entry.h"
#include "core/network/network_manager.h"
#include "desktop/web_socket_service.h"
#include "platform/runtime/scope_exit.h"
#include "platform/services/service.h"
#include "sample/web_socket_server.h"
#include "support/certificate.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Network;
using Platform::Task;
using Sample::WebSocketPeer;
using Sample::WebSocketServer;
using ::testing::Optional;
using ::testing::StartsWith;

/// On the wire it is its text, whose first character is its id.
struct Message final : Packet {
    explicit Message(std::string content = {}) : text(std::move(content)) {}
    // The value of the first digit: "7unhandled" has id 7, and "1early#1" has id 1. An empty text,
    // as after Clear, has no id, and `at` throws std::out_of_range.
    [[nodiscard]] int Id() const override { return text.at(0) - '0'; }
    void Clear() override { text.clear(); }

    std::string text;
};

struct Codec final : IEncoder, IDecoder {
    // A text that ends in '!' makes the encoder fail on demand, so a test can see what a failed
    // send costs. A packet of another type fails as well, with std::bad_cast from the cast to a
    // reference.
    Bytes Encode(const Packet& packet) override {
        const std::string& text = dynamic_cast<const Message&>(packet).text;
        return text.ends_with('!') ? throw FrameworkException("unencodable")
                                   : Bytes(text.begin(), text.end());
    }

    // Two messages fail to decode, each in its own way: an empty one gives a null packet, and
    // "junk" throws. In both cases the acquired message is still owned by `message` and goes back
    // to the pool, which the tests check by expecting InUse<Message>() to be 0.
    Pooled<Packet> Decode(ByteView data) override {
        auto message = ReferencePool::Acquire<Message>();
        message->text = AsText(data);
        if (data.empty()) {
            return nullptr;
        }
        return message->text == "junk" ? throw std::runtime_error("junk") : std::move(message);
    }
};

/// Takes the packets of id 1 for replies.
struct ReplyHandler final : IPacketHandler {
    [[nodiscard]] int Id() const override { return 1; }
    // Hands the packet back to the channel it came from, which gives it to the requests that wait
    // for its id. The sender has to be held as exactly INetClient*, or any_cast throws
    // std::bad_any_cast.
    void Handle(const std::any& sender, Packet& packet) override {
        std::any_cast<INetClient*>(sender)->OnHandlePacket(packet);
    }
};

/// Numbers its answers, so that they show how many frames arrived.
void Echo(WebSocketPeer& peer) {
    for (int count = 1; const auto message = peer.Receive(); ++count) {
        peer.SendBinary(*message + "#" + std::to_string(count));
    }
}

// The script keeps the view and not the bytes, so they must outlive the server; the callers pass
// string literals, which last as long as the program.
WebSocketServer::Script SendAndLinger(std::string_view bytes) {
    return [bytes](WebSocketPeer& peer) {
        peer.SendRaw(bytes);
        peer.Linger();
    };
}

class Channel : public ::testing::Test, public IMessageHelper {
protected:
    Channel() { Trust({}); }

    // Replaces the installed service, so it has to be called before the channel that should use it
    // connects. The constructor calls it without authorities, and the tests that need a bound or a
    // certificate install another service before they create their channel.
    static void Trust(std::string authorities) {
        Platform::InstallService<Platform::IWebSocketService>(
            Desktop::MakeWebSocketService(std::move(authorities)));
    }

    // Has run by the time CreateChannel returns: a second handler for id 1 is refused right after
    // Create. One codec object serves in both directions. The listeners capture the fixture, so
    // the channels must not report anything after it is gone, which TearDown sees to.
    void Initialize(INetClient& owner) override {
        const auto codec = std::make_shared<Codec>();
        owner.Register(codec, codec);
        owner.RegisterHandler(std::make_shared<ReplyHandler>());
        owner.ConnectionStateChangeHandler().Add([this](const auto&, const auto& e) {
            // Indexed by the value of the state, so the names must stand in the order of the
            // enumeration, from 0 to 3.
            constexpr const char* Names[] = {"Connecting", "Open", "Closing", "Closed"};
            Note(Names[static_cast<int>(e.State)]);
        });
        owner.ConnectionErrorHandler().Add(
            [this](const auto&, const auto& e) { Note("error: " + e.ErrorMsg); });
    }

    // Every state and error passes through here, so the thread check covers all of them: they are
    // reported on the test's own thread although the connections work on others. That is also why
    // `trace` needs no lock.
    void Note(std::string entry) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        trace.push_back(std::move(entry));
    }

    // Names the channels "1", "2" and so on in the order of creation, which the first test relies
    // on when it asks for them by name. The port stays an int, so that a number beyond 65535
    // reaches the channel unchanged.
    INetClient& Create(int port, std::string_view host = "ws://127.0.0.1") {
        return network.CreateChannel(std::to_string(++channelCount), host, port, *this);
    }

    // The coroutine runs at once up to its first wait, so a request that cannot be encoded has
    // failed before Ask returns. The request lives in the coroutine's frame until the reply comes,
    // and the text is copied out while the reply is still held.
    static Task<std::string> Ask(INetClient* channel, std::string text) {
        const Message request(std::move(text));
        const auto reply = co_await channel->SendRequest(request);
        co_return dynamic_cast<Message&>(*reply).text;
    }

    // The condition is tested before each update, so no update runs once it holds, and `trace`
    // ends with what the last update brought. The updates pass no time.
    static void RunUntil(const std::function<bool()>& isDone) {
        Testing::RunUntil([&] {
            if (isDone()) {
                return true;
            }
            FrameworkEntry::Update(0, 0);
            return false;
        });
    }

    // Result rethrows what ended the task, so awaiting a cancelled request throws
    // OperationCanceled.
    template <class T>
    static T Await(const Task<T>& task) {
        RunUntil([&] { return task.IsDone(); });
        return task.Result();
    }

    // Waits for "Closed" as the last entry. Where something follows it within the same update, as
    // with a loop that reconnects at once, a test has to wait for something else, such as the
    // length of the trace. The trace is emptied for the next attempt.
    Trace TraceUntilClosed() {
        RunUntil([&] { return !trace.empty() && trace.back() == "Closed"; });
        return std::exchange(trace, {});
    }

    // Shuts down while `trace` and the other members still exist, since the listeners write to
    // them. Some tests have shut down already, so this may be the second call.
    void TearDown() override { FrameworkEntry::Shutdown(); }

    INetworkManager& network = FrameworkEntry::GetModule<INetworkManager>();
    const std::thread::id mainThread = std::this_thread::get_id();
    Trace trace;
    int channelCount = 0;
};

TEST_F(Channel, ConnectsExchangesRequestsAndCloses) {
    const WebSocketServer server(Echo);
    INetClient& channel = Create(server.Port());
    EXPECT_FAILS(network.CreateChannel("1", "", 0, *this), "channel 1 is already created");
    EXPECT_EQ(network.GetChannel("1"), &channel);
    EXPECT_EQ(network.GetChannel("2"), nullptr);

    // Both requests are made before the channel is open and wait for it. They share id 1, so the
    // first reply, "1early#1", answers both, and "1unsent" does not go out: the server counts the
    // large message below as its second. Closing a channel that is not open yet leaves no
    // "Closing" in the trace and cancels nothing.
    const auto early = Ask(&channel, "1early");
    const auto sameId = Ask(&channel, "1unsent");
    channel.Close("not open yet");
    // The second call joins the attempt that is under way, and a third on the open channel is done
    // at once. The trace at the end of the test shows a single "Connecting".
    const Task<> connecting = channel.ConnectAsync();
    Await(channel.ConnectAsync());
    EXPECT_TRUE(connecting.IsDone() && channel.IsAlive() && channel.ConnectAsync().IsDone());
    EXPECT_EQ(Await(early), "1early#1");
    EXPECT_EQ(Await(sameId), "1early#1");

    const std::string large = "1" + std::string(3 << 20, 'x');
    EXPECT_TRUE(Await(Ask(&channel, large)) == large + "#2");
    // A reply is there for the coroutine that awaits it, as Ask does. Here the task is read only
    // after the update that brought the reply, and its result is empty.
    EXPECT_FALSE(Await(channel.SendRequest(Message("1readTooLate"))));

    // Close cancels the request within the call, before any update runs, while "Closed" is
    // reported only by a later one.
    const auto unanswered = Ask(&channel, "1unanswered");
    channel.Close("bye");
    EXPECT_TRUE(unanswered.IsCanceled());
    EXPECT_THAT(TraceUntilClosed(), ElementsAre("Connecting", "Open", "Closing", "Closed"));
    EXPECT_EQ(InUse<Message>(), 0);
}

TEST_F(Channel, EndsWhatIsPendingHoweverTheServerLeavesAndReconnectsAfterwards) {
    const auto isError = StartsWith("error: ");
    // The explicit lengths are needed because those literals contain zero bytes, at which a view
    // made from the pointer alone would end. A script that simply returns drops the line without a
    // goodbye, which counts as an error.
    const std::pair<WebSocketServer::Script, ::testing::Matcher<Trace>> cases[] = {
        {&WebSocketPeer::Close, ElementsAre("Connecting", "Open", "Closed")},
        {SendAndLinger({"\x88\x00", 2}), ElementsAre("Connecting", "Open", "Closed")},
        {[](WebSocketPeer&) {}, ElementsAre("Connecting", "Open", isError, "Closed")},
        {SendAndLinger("\xFF\xFF garbage, not a frame"),
         ElementsAre("Connecting", "Open", isError, "Closed")},
        {SendAndLinger({"\x82\x7F\0\0\1\0\0\0\0\0", 10}),
         ElementsAre("Connecting", "Open", isError, "Closed")},
    };
    for (const auto& [leave, expected] : cases) {
        // Waits for both requests before it answers the first, so that the other is surely pending
        // when the server leaves. It answers id 1 only, and "2" has to end by cancellation.
        const WebSocketServer server([leaveNow = leave](WebSocketPeer& peer) {
            if (peer.Receive() && peer.Receive()) {
                peer.SendBinary("1last words");
                leaveNow(peer);
            }
        });
        INetClient& channel = Create(server.Port());
        // The second attempt runs on the same channel, to show that nothing of the first
        // connection is left in the way of the next.
        for (int attempt = 0; attempt < 2; ++attempt) {
            Await(channel.ReconnectAsync());
            const auto answered = Ask(&channel, "1");
            const auto unanswered = Ask(&channel, "2");
            EXPECT_THAT(TraceUntilClosed(), expected);
            EXPECT_EQ(answered.Result(), "1last words");
            EXPECT_TRUE(unanswered.IsCanceled());
        }
        // A request on a closed channel neither fails nor reports anything within the call. The
        // cancellation and its error come with the next frame.
        const auto tooLate = Ask(&channel, "1");
        EXPECT_TRUE(trace.empty() && !tooLate.IsDone());
        StepFrames();
        FrameworkEntry::Update(0, 0);
        EXPECT_TRUE(tooLate.IsCanceled());
        EXPECT_THAT(std::exchange(trace, {}), ElementsAre(isError));
    }
}

TEST_F(Channel, AnAttemptThatFailsEndsCancelledWithAnError) {
    // Only 127.0.0.1 is listened on.
    const WebSocketServer plain(Echo);
    // In turn: an address nobody listens on, an address without a scheme, a port out of range, and
    // a secure client at a plain server. The third would reach the real server if the port were
    // cut to 16 bits: 40000 + 65536 is 105536, whose low 16 bits are 40000 again.
    const std::pair<std::string_view, int> cases[] = {{"ws://127.0.0.2", plain.Port()},
                                                      {"127.0.0.1", plain.Port()},
                                                      {"ws://127.0.0.1", plain.Port() + 65536},
                                                      {"wss://127.0.0.1", plain.Port()}};
    for (const auto& [host, port] : cases) {
        INetClient& channel = Create(port, host);
        const Task<> connecting = channel.ConnectAsync();
        const auto request = Ask(&channel, "1");
        EXPECT_THAT(TraceUntilClosed(), ElementsAre("Connecting", StartsWith("error: "), "Closed"));
        EXPECT_TRUE(connecting.IsCanceled() && request.IsCanceled());
    }
}

TEST_F(Channel, ALoopThatRetriesSeesEachAttemptInOrderAndDoesNotHoldUpTheShutdown) {
    // The channel comes in as a parameter, because parameters are copied into the coroutine's
    // frame, while captures would go with the temporary lambda. The handle becomes empty when the
    // channel is destroyed, and that is what ends the loop.
    const auto retry = [](Platform::Handle<INetClient> channel) -> Task<> {
        while (channel) {
            try {
                co_await channel->ReconnectAsync();
            } catch (const Platform::OperationCanceled&) {  // NOLINT(bugprone-empty-catch)
            }
        }
    }(&Create(1, "nowhere"));
    RunUntil([&] { return trace.size() >= 4; });
    EXPECT_THAT(trace, ElementsAre("Connecting", StartsWith("error: "), "Closed", "Connecting"));

    // The shutdown cancels the attempt under way without waiting for the loop. The loop goes on in
    // the frames after it, finds its handle empty and returns.
    FrameworkEntry::Shutdown();
    StepFrames();
    EXPECT_TRUE(retry.IsDone());
}

TEST_F(Channel, ReconnectingGivesUpWhatThereIsEvenFromInsideAHandler) {
    // Any text but "1stay" makes the script return, so the line drops without a goodbye and the
    // client sees an error.
    const WebSocketServer server([](WebSocketPeer& peer) {
        while (peer.Receive() == "1stay") {
            peer.SendBinary("1here");
        }
    });
    INetClient& channel = Create(server.Port());
    const Task<> first = channel.ConnectAsync();
    Await(channel.ReconnectAsync());
    EXPECT_TRUE(first.IsCanceled());

    const auto lost = Ask(&channel, "1stay");
    Await(channel.ReconnectAsync());
    EXPECT_TRUE(lost.IsCanceled());
    trace.clear();

    // Added after the fixture's own listener, so "error" is noted before this one starts over.
    // Because it reconnects from inside the handler, the old connection's "Closed" is not
    // reported, and "Connecting" follows the error directly.
    channel.ConnectionErrorHandler().Add(
        [&](const auto&, const auto&) { channel.ReconnectAsync().Forget(); });
    EXPECT_THROW(Await(Ask(&channel, "1drop the line")), Platform::OperationCanceled);
    EXPECT_EQ(Await(Ask(&channel, "1stay")), "1here");
    EXPECT_THAT(trace, ElementsAre(StartsWith("error: "), "Connecting", "Open"));
}

TEST_F(Channel, ABadFrameOrPacketCostsOnlyItself) {
    const WebSocketServer server([](WebSocketPeer& peer) {
        if (peer.Receive()) {
            peer.SendText("1text is ignored");
            for (const char* message : {"junk", "", "7unhandled", "1reply"}) {
                peer.SendBinary(message);
            }
            Echo(peer);
        }
    });
    INetClient& channel = Create(server.Port());
    EXPECT_FAILS(channel.RegisterHandler(std::make_shared<ReplyHandler>()),
                 "Event '1' not allow multi handler.");
    Await(channel.ConnectAsync());
    trace.clear();

    // Fails in the encoder, so nothing reaches the server, whose first Receive still waits for the
    // "1" of the next request.
    EXPECT_FAILS(Ask(&channel, "1!").Result(), "unencodable");
    // The packet without a handler arrives in the same update as the reply, which still gets
    // through, and the update throws nothing: the modules after this one are not held up.
    EXPECT_EQ(Await(Ask(&channel, "1")), "1reply");

    // Encoded within the call, so it goes out although the codec is removed right after it. The
    // echo then arrives without a decoder and makes the fourth error.
    channel.Send(Message("1"));
    channel.Register(nullptr, nullptr);
    EXPECT_FAILS(channel.Send(Message("1")), "Encode is null");
    EXPECT_FAILS(Ask(&channel, "1").Result(), "Encode is null");
    RunUntil([&] { return trace.size() == 4; });
    EXPECT_THAT(trace, ElementsAre("error: A frame could not be decoded: junk",
                                   "error: A frame could not be decoded: no packet",
                                   "error: A packet was dropped: Event '7' not allow no handler.",
                                   "error: A frame could not be decoded: Decode is null"));
    EXPECT_TRUE(channel.IsAlive());
    EXPECT_EQ(InUse<Message>(), 0);
}

/// Counts the bytes of the packets of id 2.
struct Counter final : IPacketHandler {
    [[nodiscard]] int Id() const override { return 2; }
    void Handle(const std::any& /*sender*/, Packet& packet) override {
        bytes += dynamic_cast<Message&>(packet).text.size();
    }

    std::size_t bytes = 0;
};

TEST_F(Channel, APeerThatOutrunsTheGameIsClosedBeforeWhatWaitsPassesTheBound) {
    constexpr std::size_t Bound = 1 << 20;
    constexpr std::size_t Size = 10'000;
    Platform::InstallService<Platform::IWebSocketService>(Desktop::MakeWebSocketService({}, Bound));
    std::promise<void> left;
    // Sends as many messages of id 2 as each request asks for.
    const WebSocketServer server([&](WebSocketPeer& peer) {
        // The first character of a request is its id and the rest is the count: "150" asks for 50
        // messages, or 500,000 bytes, and "1500" for 500. An exception while sending means that
        // the client has closed the line, which is how the flood ends.
        try {
            while (const auto request = peer.Receive()) {
                for (int i = std::stoi(request->substr(1)); i > 0; --i) {
                    peer.SendBinary("2" + std::string(Size - 1, 'x'));
                }
            }
        } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the client left
        }
        left.set_value();
    });
    INetClient& channel = Create(server.Port());
    const auto counter = std::make_shared<Counter>();
    channel.RegisterHandler(counter);
    Await(channel.ConnectAsync());

    // Taken as they come, any number of messages may pass.
    for (std::size_t round = 1; round <= 4; ++round) {
        // One round stays below the bound of 1,048,576 bytes, but the four together bring
        // 2,000,000. They pass only because a message stops counting once the game has taken it.
        channel.Send(Message("150"));
        RunUntil([&] { return counter->bytes == round * 50 * Size; });
    }
    // No frame runs while the peer sends 5 MB, as when the game is busy.
    channel.Send(Message("1500"));
    // Blocks without an update, so nothing is handled while the peer sends; the request has to
    // leave without the help of a frame.
    left.get_future().wait();
    EXPECT_THAT(TraceUntilClosed(),
                ElementsAre("Connecting", "Open",
                            "error: The peer sent more than the game took in time: its messages "
                            "would hold more than 1048576 bytes, and the connection is closed.",
                            "Closed"));
    // A message that arrives in fragments may hold twice its length until it is whole.
    const std::size_t flooded = counter->bytes - 4 * 50 * Size;
    // What arrived before the close is still handled. The two limits, 1,048,576 and 998,576 bytes,
    // admit from 100 to 104 messages of 10,000 bytes.
    EXPECT_LE(flooded, Bound);
    EXPECT_GE(flooded, Bound - 5 * Size);
    EXPECT_EQ(InUse<Message>(), 0);
}

TEST_F(Channel, APeerThatStopsReadingIsClosedAtTheBoundAndOneThatReadsSlowlyIsNot) {
    using namespace std::chrono_literals;
    constexpr std::size_t Bound = 1 << 20;
    Platform::InstallService<Platform::IWebSocketService>(Desktop::MakeWebSocketService({}, Bound));
    const std::string piece = "2" + std::string(64 << 10, 'x');

    // Takes each message a while after it came, and says so: the game sends a batch of eight,
    // less than the bound, and waits for them to be taken. In all it sends far more than the bound.
    const WebSocketServer slow([](WebSocketPeer& peer) {
        while (peer.Receive()) {
            std::this_thread::sleep_for(1ms);
            peer.SendBinary("2");
        }
    });
    INetClient& reading = Create(slow.Port());
    const auto counter = std::make_shared<Counter>();
    reading.RegisterHandler(counter);
    Await(reading.ConnectAsync());
    // A piece has 65,537 bytes and a batch 524,296, about half the bound. 8 * 1,048,576 / 524,296
    // rounds down to 15 batches, or 7,864,440 bytes in all.
    for (std::size_t batch = 1; batch <= 8 * Bound / (8 * piece.size()); ++batch) {
        for (int i = 0; i < 8; ++i) {
            reading.Send(Message(piece));
        }
        // Each answer is a single byte, so the bytes counted are the pieces that the peer has
        // taken so far.
        RunUntil([&] { return counter->bytes == 8 * batch; });
    }
    EXPECT_TRUE(reading.IsAlive());
    trace.clear();

    std::promise<void> done;
    // Never calls Receive, so nothing is read from the line. A shared future is used because the
    // script may be copied, which a plain future does not allow.
    const WebSocketServer deaf([stop = done.get_future().share()](WebSocketPeer&) { stop.wait(); });
    INetClient& flooding = Create(deaf.Port());
    Await(flooding.ConnectAsync());
    // The line takes some megabytes before it stops.
    for (int frame = 0; frame < 100'000 && trace.size() < 3; ++frame) {
        // Sixteen pieces are 1,048,592 bytes a frame, so the line soon fills. The loop stops at
        // the third entry, the error after "Connecting" and "Open", and its limit of frames keeps
        // it from running forever.
        for (int i = 0; i < 16; ++i) {
            flooding.Send(Message(piece));
        }
        FrameworkEntry::Update(0, 0);
    }
    EXPECT_THAT(
        TraceUntilClosed(),
        ElementsAre("Connecting", "Open",
                    "error: The peer stopped taking what the game sent: what waited to be "
                    "sent would hold more than 1048576 bytes, and the connection is closed.",
                    "Closed"));
    // Lets the deaf script return. `deaf` is destroyed before `done`, so without this line the
    // script would still be waiting while its server is torn down.
    done.set_value();
}

TEST_F(Channel, FramesThatWaitForTheOpenAreHeldToTheBound) {
    constexpr std::size_t Bound = 1 << 20;
    Platform::InstallService<Platform::IWebSocketService>(Desktop::MakeWebSocketService({}, Bound));
    // Takes connections into its backlog and never answers their handshake.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // The bind asked for port 0, which lets the system choose a free one; this reads back which it
    // was, in network byte order.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const Platform::ScopeExit closeListener([listener] { ::close(listener); });

    INetClient& channel = Create(ntohs(address.sin_port));
    const Task<> connecting = channel.ConnectAsync();
    const std::string piece = "2" + std::string(64 << 10, 'x');
    // One call queues 524,296 bytes and two queue 1,048,592, just past the bound of 1,048,576. The
    // frames after the sends give an error the time to show, so that a trace of "Connecting" alone
    // means something.
    const auto sendPieces = [&] {
        for (int i = 0; i < 8; ++i) {
            channel.Send(Message(piece));
        }
        for (int frame = 0; frame < 10; ++frame) {
            FrameworkEntry::Update(0, 0);
        }
    };
    // Half the bound waits, and the channel goes on connecting.
    sendPieces();
    EXPECT_THAT(trace, ElementsAre("Connecting"));
    EXPECT_FALSE(connecting.IsDone());
    sendPieces();
    EXPECT_THAT(TraceUntilClosed(),
                ElementsAre("Connecting",
                            "error: The frames that wait for the connection would hold more than "
                            "1048576 bytes, and the channel is closed.",
                            "Closed"));
    EXPECT_TRUE(connecting.IsDone());
}

/// A connection of the service itself, and what it has reported.
struct Inbound {
    Inbound(Platform::IWebSocketService& service, int port)
        : connection(service.Connect("ws://127.0.0.1:" + std::to_string(port))) {}

    /// Takes what has arrived, and keeps the messages' events when asked to.
    void Take(bool keepsEvents = false) {
        using Kind = Platform::WebSocketEvent::Kind;
        // Poll adds to the queue, and the loop takes the events out one by one. An event that is
        // not kept is destroyed as it is popped, which gives its bytes back to the bound; a kept
        // one goes on counting.
        connection->Poll(events);
        for (; !events.empty(); events.pop_front()) {
            Platform::WebSocketEvent& event = events.front();
            isOpen |= event.kind == Kind::Opened;
            if (event.kind == Kind::BinaryMessage) {
                ++messages;
                lastSize = event.message.size();
            }
            if (event.kind == Kind::Closed) {
                end = event.error;
            } else if (keepsEvents) {
                kept.push_back(std::move(event));
            }
        }
    }

    /// Until there have been `count` messages in all, or the end.
    void TakeUntil(int count, bool keepsEvents = false) {
        // `count` is the total since the connection was made, not a number of further messages.
        // With 0 it waits for the opening alone. This is the plain RunUntil, which runs no frames
        // of the framework.
        RunUntil([&] {
            Take(keepsEvents);
            return (isOpen && messages >= count) || end;
        });
    }

    std::unique_ptr<Platform::IWebSocket> connection;
    std::deque<Platform::WebSocketEvent> events;
    std::vector<Platform::WebSocketEvent> kept;
    bool isOpen = false;
    int messages = 0;
    std::size_t lastSize = 0;
    std::optional<std::string> end;
};

TEST(WebSocketConnection, AMessageCountsAgainstTheBoundUntilItsEventIsGone) {
    const WebSocketServer server([](WebSocketPeer& peer) {
        while (peer.Receive()) {
            for (int i = 0; i < 3; ++i) {
                peer.SendBinary(std::string(10'000, 'x'));
            }
        }
    });
    // Room for nine messages of 10,000 bytes with what their events take.
    const auto service = Desktop::MakeWebSocketService({}, 100'000);
    // Dropped events let 30 messages through, three times the bound. Kept ones add up: nine hold
    // 90,000 bytes and their overhead, while ten would need 100,000 for the text alone, so the
    // tenth ends the connection.
    for (const bool keepsEvents : {false, true}) {
        SCOPED_TRACE(keepsEvents);
        Inbound inbound(*service, server.Port());
        inbound.TakeUntil(0);
        for (int round = 1; round <= 10 && !inbound.end; ++round) {
            inbound.connection->Send({'?'});
            inbound.TakeUntil(3 * round, keepsEvents);
        }
        if (keepsEvents) {
            EXPECT_EQ(inbound.messages, 9);
            EXPECT_THAT(inbound.end, Optional(HasSubstr("more than 100000 bytes")));
        } else {
            EXPECT_EQ(inbound.messages, 30);
            EXPECT_EQ(inbound.end, std::nullopt);
        }
    }
}

/// A binary message of `size` bytes, at least 65,536, whose last fragment is empty.
std::string EndingInAnEmptyFragment(std::size_t size) {
    // The length takes eight bytes, the highest first: 65,536 becomes 0, 0, 0, 0, 0, 1, 0, 0. The
    // headers are built from lists of characters because a literal would end at its zero byte.
    std::string frames = {'\x02', '\x7F'};
    for (int shift = 56; shift >= 0; shift -= 8) {
        frames += static_cast<char>((size >> shift) & 0xFF);
    }
    frames.append(size, 'x');
    return frames + std::string{'\x80', '\x00'};
}

/// A binary message of `size` bytes, fewer than 65,536, in one frame: its bytes hold no more than
/// its length.
std::string InOneFrame(std::size_t size) {
    // The length takes two bytes, the high one first: 10,000 becomes 39 and 16, as 39 * 256 + 16.
    return std::string{'\x82', '\x7E', static_cast<char>(size >> 8),
                       static_cast<char>(size & 0xFF)} +
           std::string(size, 'x');
}

TEST(WebSocketConnection, AMessageHasTheRoomThatIsFreeWhenItArrives) {
    constexpr std::size_t Overhead = Platform::WebSocketMessageOverhead;
    constexpr std::size_t Size = 10'000;
    // Nine messages leave less room than the next one needs, or not even room for an empty one.
    for (const std::size_t bound : {std::size_t{100'000}, 9 * (Size + Overhead) + Overhead - 1}) {
        SCOPED_TRACE(bound);
        std::promise<void> asked;
        const WebSocketServer server([&](WebSocketPeer& peer) {
            // Together with its overhead this message takes all of the bound but one byte.
            peer.SendRaw(EndingInAnEmptyFragment(bound - Overhead - 1));
            for (int i = 0; i < 9 && peer.Receive(); ++i) {
                peer.SendRaw(InOneFrame(Size));
            }
            // The request is read and not answered; the promise tells the test that it has arrived
            // and that the peer stays silent. Only the request after it brings the eleventh
            // message.
            static_cast<void>(peer.Receive());
            asked.set_value();
            if (peer.Receive()) {
                peer.SendRaw(InOneFrame(Size));
            }
            while (peer.Receive()) {
            }
        });
        const auto service = Desktop::MakeWebSocketService({}, bound);
        Inbound inbound(*service, server.Port());

        // A message that fills the whole room is taken, with the byte that the read of its last
        // fragment asks for.
        inbound.TakeUntil(1);
        ASSERT_EQ(inbound.end, std::nullopt);
        EXPECT_EQ(inbound.lastSize, bound - Overhead - 1);

        for (int i = 0; i < 9; ++i) {
            inbound.connection->Send({'?'});
        }
        inbound.TakeUntil(10, true);
        // While the game holds them, a peer that sends nothing more has done nothing wrong.
        inbound.connection->Send({'?'});
        asked.get_future().wait();
        inbound.Take();
        ASSERT_EQ(inbound.end, std::nullopt);

        // Destroying the kept events frees the room of nine messages, and the connection that had
        // stalled for lack of it takes the next one.
        inbound.kept.clear();
        inbound.connection->Send({'?'});
        inbound.TakeUntil(11);
        EXPECT_EQ(inbound.messages, 11);
        EXPECT_EQ(inbound.end, std::nullopt);
    }
}

TEST_F(Channel, ASecureServerNeedsATrustedCertificateForItsHostName) {
    const Certificate certificate;
    const WebSocketServer server(Echo, {{certificate.File(), certificate.KeyFile()}});
    // The same refusal is expected for two reasons: first the certificate is not trusted at all,
    // then it is trusted but does not name the address 127.0.0.1.
    const auto expectRefused = [&](std::string_view host) {
        Create(server.Port(), host).ConnectAsync().Forget();
        EXPECT_THAT(TraceUntilClosed(),
                    ElementsAre("Connecting", HasSubstr("certificate verify failed"), "Closed"));
    };
    expectRefused("wss://localhost");
    Trust(certificate.File());
    expectRefused("wss://127.0.0.1");

    INetClient& channel = Create(server.Port(), "wss://localhost");
    Await(channel.ConnectAsync());
    EXPECT_EQ(Await(Ask(&channel, "1secret")), "1secret#1");
    channel.Close("");
    EXPECT_THAT(TraceUntilClosed(), ElementsAre("Connecting", "Open", "Closing", "Closed"));
}

TEST_F(Channel, ShutdownSendsWhatIsQueuedSaysGoodbyeAndCancelsTheRest) {
    std::promise<std::pair<int, bool>> seen;
    // Only the first channel connects, so the script runs once and sets the promise once. It
    // counts 50 queued messages and the request after them, 51 in all.
    const WebSocketServer server([&](WebSocketPeer& peer) {
        int count = 0;
        while (peer.Receive()) {
            ++count;
        }
        seen.set_value({count, peer.SaidGoodbye()});
    });
    const Platform::Handle channel = &Create(server.Port());
    Await(channel->ConnectAsync());
    for (int i = 0; i < 50; ++i) {
        channel->Send(Message("2" + std::string(10'000, 'x')));
    }
    const auto request = Ask(channel.Get(), "1");
    const auto neverSent = Ask(&Create(server.Port()), "1");

    FrameworkEntry::Shutdown();
    EXPECT_TRUE(request.IsCanceled() && neverSent.IsCanceled() && !channel);
    // No update follows the shutdown, so the trace ends with "Closing".
    EXPECT_THAT(trace, ElementsAre("Connecting", "Open", "Closing"));
    EXPECT_EQ(seen.get_future().get(), std::pair(51, true));
}

}  // namespace
}  // namespace QL::Testing
