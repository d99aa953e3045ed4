#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

/// A network link of a phone, stood in for by a TCP proxy on loopback: every connection to its port
/// goes on to the target port, each direction delayed by half the round trip and held to one
/// bandwidth that all connections share, taken in turns. The kernel's own delaying of packets is
/// not at hand, and a proxy needs no privileges.
///
/// A thread of the benchmark's process moves the bytes rather than a program of its own: the
/// benchmark waits in waitpid for what it measures, and the link dies with it whatever happens.
namespace QL::Bench {

struct LinkSettings {
    std::chrono::microseconds roundTrip{0};
    /// Of each direction.
    double bitsPerSecond = 0;
};

class Link {
public:
    /// Listens on a free loopback port. Throws std::runtime_error when it cannot.
    Link(int targetPort, LinkSettings settings);
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    /// Closes every connection.
    ~Link();

    [[nodiscard]] int Port() const;

private:
    class Relay;
    std::unique_ptr<Relay> m_Relay;
};

}  // namespace QL::Bench
