#pragma once

#include <string>
#include <string_view>

#include "core/network/net_client.h"
#include "sample/game/frame.h"

/// What the game's code takes from the metadata supplement SampleProtocol, which the launch loads
/// before the code and whose symbols the code links against.
#define SAMPLE_PROTOCOL_API [[gnu::visibility("default")]]

// The game's side of its channel to the game server. Main thread only, as the channel is.
namespace SampleGame::Protocol {

/// One message, in either direction.
class SAMPLE_PROTOCOL_API Message final : public QL::Network::Packet {
public:
    [[nodiscard]] static QL::Pooled<Message> Create(int id, std::string text);

    [[nodiscard]] int Id() const override { return m_Id; }
    [[nodiscard]] const std::string& Text() const { return m_Text; }

    void Clear() override;

private:
    int m_Id = 0;
    std::string m_Text;
};

/// The game server's port, from the text that the login gave. Throws std::invalid_argument, naming
/// the text, unless it is a whole number from 1 to 65535.
[[nodiscard]] SAMPLE_PROTOCOL_API int ServerPort(std::string_view text);

/// Gives a new channel the codec of frame.h, and hands each reply to the request that waits for
/// it. A message of any other id is the channel's error, and the channel's errors are logged as
/// warnings with the server's address.
class SAMPLE_PROTOCOL_API MessageHelper final : public QL::Network::IMessageHelper {
public:
    void Initialize(QL::Network::INetClient& owner) override;
};

}  // namespace SampleGame::Protocol
