/*
 * Relays TCP connections from a loopback port to a target port, with the delay and bandwidth of a
 * slower link. One thread does all the relaying: in each pass it refills the two buckets, reads
 * from the senders in rotation while bandwidth lasts, stamps each piece with the time it is due,
 * and sends on the pieces whose time has come. All connections share one bucket for each direction
 * and so compete for it. The destructor wakes the thread through an eventfd and joins it before it
 * closes the sockets.
 */
#include "link.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace QL::Bench {
namespace {

using Clock = std::chrono::steady_clock;

/// The most that one turn of a connection takes off the link.
constexpr std::size_t TurnBytes = 16 << 10;
/// What one direction of a connection may hold, on its way or waiting for its reader. The rest
/// waits in the sender's socket, as it would in front of a slow link.
constexpr std::size_t HeldBytes = 1 << 20;

// Call it straight after the failure, since a later call may overwrite errno.
[[noreturn]] void ThrowSystemError(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::system_category().message(errno));
}

// One thread serves all sockets, so a read or send that blocked would hold up the other
// connections. TCP_NODELAY turns off Nagle's algorithm, which could hold back small writes and add
// a delay of its own.
void MakeNonBlocking(int socket) {
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

/// The bandwidth of one direction, as a bucket of bytes that may go into debt by one turn.
struct Bucket {
    double bytesPerSecond = 0;
    double bytes = 0;
    Clock::time_point last = Clock::now();

    // Adds what the time since the last refill has earned, up to one turn, so that an idle link
    // saves up no burst. At 1,000,000 bytes per second, 10 ms earn 10,000 bytes; 100 ms would earn
    // 100,000 and are cut to 16,384.
    void Refill(Clock::time_point now) {
        bytes = std::min<double>(
            TurnBytes, bytes + bytesPerSecond * std::chrono::duration<double>(now - last).count());
        last = now;
    }

    // Anything above 0 admits a whole turn: with 1 byte left, a read of 16,384 leaves -16,383,
    // which refills have to pay off before the next read.
    [[nodiscard]] bool HasRoom() const { return bytes > 0; }

    // The time at which the balance reaches 1, counted from the last refill. From -16,383 at
    // 1,000,000 bytes per second that is 16.384 ms. Aiming at 1 rather than 0 leaves HasRoom true
    // when rounding makes the wait slightly short. Needs a rate above 0.
    [[nodiscard]] Clock::time_point WhenRoom() const {
        return last + std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double>((1 - bytes) / bytesPerSecond));
    }
};

struct Piece {
    // The delay is the same for each piece of the relay, so a queue is in order of due times and
    // looking at its front is enough.
    Clock::time_point due;
    std::string bytes;
    /// The sender shut its side: pass that on.
    bool isEnd = false;
};

struct Direction {
    int from = -1;
    int to = -1;
    Bucket* bucket = nullptr;
    std::deque<Piece> pieces;
    // The bytes of all queued pieces. A piece counts in full until its last byte is sent;
    // sentOfFirst says how much of the front one has gone.
    std::size_t held = 0;
    std::size_t sentOfFirst = 0;
    // Stays set while data waits for bandwidth. Polling such a socket would return at once, over
    // and over, until the bucket had room.
    bool isReadable = false;
    // The sender's end has been read, but pieces may still be queued. hasEnded follows once the
    // end has been passed on behind them.
    bool hasReadEnd = false;
    bool hasEnded = false;
    bool isWriteBlocked = false;

    [[nodiscard]] bool MayRead() const { return !hasReadEnd && held < HeldBytes; }
};

// Two sockets, each of them the source of one direction and the destination of the other. Closing
// both sources therefore closes the whole connection.
struct Connection {
    Direction up;
    Direction down;
    bool isBroken = false;

    // One finished direction is not enough: a client may shut its side and still wait for the
    // answer.
    [[nodiscard]] bool IsOver() const { return isBroken || (up.hasEnded && down.hasEnded); }
};

}  // namespace

class Link::Relay {
public:
    Relay(int targetPort, LinkSettings settings)
        : m_TargetPort(targetPort),
          m_HalfTrip(std::chrono::duration_cast<Clock::duration>(settings.roundTrip / 2)) {
        // From bits to bytes: 8,000,000 bits per second give 1,000,000 bytes. Each direction has
        // the full rate to itself.
        m_Up.bytesPerSecond = m_Down.bytesPerSecond = settings.bitsPerSecond / 8;
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        // Port 0 has the kernel choose a free port, which getsockname then writes into address.
        sockaddr_in address = LoopbackAddress(0);
        socklen_t length = sizeof address;
        if (m_Listener < 0 ||
            bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_Listener, 64) != 0 ||
            getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ThrowSystemError("The link does not listen");
        }
        m_Port = ntohs(address.sin_port);
        m_Wake = eventfd(0, EFD_NONBLOCK);
        if (m_Wake < 0) {
            ThrowSystemError("The link has no way to stop");
        }
        m_Thread = std::thread([this] { Run(); });
    }

    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // The write makes the eventfd readable, upon which Run returns. The join has to come before
    // the closing, as the thread uses the sockets until then. Pieces still queued are dropped.
    ~Relay() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(m_Wake, &one, sizeof one);
        m_Thread.join();
        for (Connection& connection : m_Connections) {
            close(connection.up.from);
            close(connection.down.from);
        }
        close(m_Listener);
        close(m_Wake);
    }

    [[nodiscard]] int Port() const { return m_Port; }

private:
    void Run() {
        std::vector<pollfd> polled;
        std::vector<Direction*> readers;
        std::vector<Direction*> writers;
        for (;;) {
            const Clock::time_point now = Clock::now();
            m_Up.Refill(now);
            m_Down.Refill(now);
            ReadInTurns(now);
            for (Connection& connection : m_Connections) {
                Deliver(connection, connection.up, now);
                Deliver(connection, connection.down, now);
            }
            // Comes before the pointers to directions are collected below, so that none of them
            // points into a removed connection.
            m_Connections.remove_if([](const Connection& connection) {
                if (connection.IsOver()) {
                    close(connection.up.from);
                    close(connection.down.from);
                }
                return connection.IsOver();
            });

            polled.assign({{m_Wake, POLLIN, 0}, {m_Listener, POLLIN, 0}});
            readers.clear();
            writers.clear();
            // Stays empty when no bandwidth or piece is waited for; ppoll then gets no timeout and
            // sleeps until a socket has news.
            std::optional<Clock::time_point> wake;
            const auto wakeAt = [&](Clock::time_point when) {
                wake = std::min(wake.value_or(when), when);
            };
            for (Connection& connection : m_Connections) {
                for (Direction* direction : {&connection.up, &connection.down}) {
                    if (direction->MayRead() && !direction->isReadable) {
                        polled.push_back({direction->from, POLLIN, 0});
                        readers.push_back(direction);
                    } else if (direction->MayRead()) {
                        wakeAt(direction->bucket->WhenRoom());
                    }
                    if (direction->isWriteBlocked) {
                        polled.push_back({direction->to, POLLOUT, 0});
                        writers.push_back(direction);
                    } else if (!direction->pieces.empty()) {
                        wakeAt(direction->pieces.front().due);
                    }
                }
            }
            timespec timeout{};
            if (wake) {
                // A moment already past would give a negative wait, which ppoll rejects as
                // invalid, so it becomes 0.
                const auto wait = std::max(Clock::duration(0), *wake - Clock::now());
                timeout.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
                // What is left after the whole seconds: 1.25 s become 1 s and 250,000,000 ns.
                timeout.tv_nsec = (wait - std::chrono::seconds(timeout.tv_sec)).count();
            }
            if (ppoll(polled.data(), polled.size(), wake ? &timeout : nullptr, nullptr) < 0 &&
                errno != EINTR) {
                return;
            }
            if (polled[0].revents != 0) {
                return;
            }
            for (std::size_t i = 0; i < readers.size(); ++i) {
                readers[i]->isReadable = polled[2 + i].revents != 0;
            }
            for (std::size_t i = 0; i < writers.size(); ++i) {
                writers[i]->isWriteBlocked = polled[2 + readers.size() + i].revents == 0;
            }
            if (polled[1].revents != 0) {
                Accept();
            }
        }
    }

    void Accept() {
        const int client = accept(m_Listener, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        // Connects while the socket still blocks, so that the outcome is known here. If the target
        // refuses, the client is closed as well.
        const sockaddr_in target = LoopbackAddress(m_TargetPort);
        if (server < 0 ||
            connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            close(client);
            close(server);
            return;
        }
        MakeNonBlocking(client);
        MakeNonBlocking(server);
        Connection& connection = m_Connections.emplace_back();
        connection.up = {.from = client, .to = server, .bucket = &m_Up};
        connection.down = {.from = server, .to = client, .bucket = &m_Down};
    }

    /// One turn of each connection that has something to send, in rotation, until the bandwidth
    /// or the senders run out.
    void ReadInTurns(Clock::time_point now) {
        if (m_Connections.empty()) {
            return;
        }
        std::vector<Direction*> turns;
        for (Connection& connection : m_Connections) {
            turns.push_back(&connection.up);
            turns.push_back(&connection.down);
        }
        // Connections may have gone since the last pass, so the index is brought into range first.
        // With two connections there are four turns, and successive passes start at 0, 1, 2, 3 and
        // 0 again, so that no direction is always first at a fresh bucket.
        m_FirstTurn %= turns.size();
        std::rotate(turns.begin(), turns.begin() + static_cast<std::ptrdiff_t>(m_FirstTurn),
                    turns.end());
        ++m_FirstTurn;
        // Goes round until nobody could read. That comes to an end, as the bucket is not refilled
        // in between and each read takes from it.
        for (bool isAnyRead = true; isAnyRead;) {
            isAnyRead = false;
            for (Direction* direction : turns) {
                if (direction->isReadable && direction->MayRead() && direction->bucket->HasRoom()) {
                    isAnyRead |= Read(*direction, now);
                }
            }
        }
    }

    bool Read(Direction& direction, Clock::time_point now) {
        // MayRead has made sure that at least 1 byte fits; a read of 0 bytes would return 0 and
        // pass for the sender's end. With 1,040,000 bytes held, 8,576 are left to ask for.
        std::string bytes(std::min(TurnBytes, HeldBytes - direction.held), '\0');
        const ssize_t count = read(direction.from, bytes.data(), bytes.size());
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            direction.isReadable = false;
            return false;
        }
        const Clock::time_point due = now + m_HalfTrip;
        // Other errors count as an end too. It is queued like data, so that it arrives after the
        // bytes read before it.
        if (count <= 0) {
            direction.hasReadEnd = true;
            direction.pieces.push_back({.due = due, .isEnd = true});
            return false;
        }
        bytes.resize(static_cast<std::size_t>(count));
        direction.bucket->bytes -= static_cast<double>(count);
        direction.held += bytes.size();
        direction.pieces.push_back({.due = due, .bytes = std::move(bytes)});
        return true;
    }

    static void Deliver(Connection& connection, Direction& direction, Clock::time_point now) {
        while (!connection.isBroken && !direction.isWriteBlocked && !direction.pieces.empty() &&
               direction.pieces.front().due <= now) {
            Piece& piece = direction.pieces.front();
            if (piece.isEnd) {
                // Shuts the writing side alone, so the opposite direction can go on.
                shutdown(direction.to, SHUT_WR);
                direction.hasEnded = true;
                direction.pieces.pop_front();
                continue;
            }
            // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE and by
            // default end the process.
            const ssize_t count = send(direction.to, piece.bytes.data() + direction.sentOfFirst,
                                       piece.bytes.size() - direction.sentOfFirst, MSG_NOSIGNAL);
            if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
                direction.isWriteBlocked = true;
            } else if (count < 0) {
                // Ends both directions; Run closes the sockets later in the same pass.
                connection.isBroken = true;
            } else {
                direction.sentOfFirst += static_cast<std::size_t>(count);
                // After a partial send the piece stays in front: if 10,000 of 16,384 bytes went,
                // the next send starts there with the other 6,384.
                if (direction.sentOfFirst == piece.bytes.size()) {
                    direction.held -= piece.bytes.size();
                    direction.sentOfFirst = 0;
                    direction.pieces.pop_front();
                }
            }
        }
    }

    const int m_TargetPort;
    // Applied once each way, so with a round trip of 50 ms a request and its answer are each held
    // for 25 ms.
    const Clock::duration m_HalfTrip;
    int m_Listener = -1;
    int m_Wake = -1;
    int m_Port = 0;
    Bucket m_Up;
    Bucket m_Down;
    std::list<Connection> m_Connections;
    std::size_t m_FirstTurn = 0;
    /// Declared last, and so started once everything else is there.
    std::thread m_Thread;
};

Link::Link(int targetPort, LinkSettings settings)
    : m_Relay(std::make_unique<Relay>(targetPort, settings)) {}

// Defined here, where Relay is complete, as unique_ptr needs the full type to delete it.
Link::~Link() = default;

int Link::Port() const {
    return m_Relay->Port();
}

}  // namespace QL::Bench
