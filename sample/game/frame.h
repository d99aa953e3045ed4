#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How the game's messages travel between the game and its server: one binary WebSocket message
// each, made of the message's id as four bytes, lowest first, and then its text in UTF-8. Both ends
// include this header; the server is no part of the game's code.
namespace SampleGame::Protocol {

struct Frame {
    int id = 0;
    std::string text;
};

[[nodiscard]] inline std::string Encode(const Frame& frame) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((static_cast<std::uint32_t>(frame.id) >> (8 * i)) & 0xFF);
    }
    return bytes + frame.text;
}

/// Nothing for a message too short to hold an id.
[[nodiscard]] inline std::optional<Frame> Decode(std::string_view bytes) {
    if (bytes.size() < 4) {
        return std::nullopt;
    }
    std::uint32_t id = 0;
    for (int i = 0; i < 4; ++i) {
        id |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return Frame{static_cast<int>(id), std::string(bytes.substr(4))};
}

/// The request that opens a session: "<uid> <token>" from the account service's login. Its reply
/// has the same id and greets the player.
inline constexpr int HelloId = 1;

}  // namespace SampleGame::Protocol
