/*
 * Joins the framing of frame.h to the channel's packets. MessageHelper::Initialize registers one
 * codec for both directions, a handler for the id of the hello and a listener that logs errors.
 * The codec turns a Message into bytes and bytes into a Message, and the handler passes a reply on
 * to the client that came with it as sender.
 */
#include "sample/game/protocol.h"

#include <charconv>
#include <stdexcept>

#include "base/framework_log.h"
#include "platform/runtime/composite_format.h"

namespace SampleGame::Protocol {
namespace {

using namespace QL;

class Codec final : public Network::IEncoder, public Network::IDecoder {
public:
    Bytes Encode(const Network::Packet& packet) override {
        // The cast to a reference throws std::bad_cast for a packet that is no Message.
        const auto& message = dynamic_cast<const Message&>(packet);
        const std::string bytes = Protocol::Encode({message.Id(), message.Text()});
        return {bytes.begin(), bytes.end()};
    }

    Pooled<Network::Packet> Decode(ByteView data) override {
        auto frame = Protocol::Decode(AsText(data));
        if (!frame) {
            throw std::invalid_argument("A message is too short for its id.");
        }
        return Message::Create(frame->id, std::move(frame->text));
    }
};

class ReplyHandler final : public Network::IPacketHandler {
public:
    [[nodiscard]] int Id() const override { return HelloId; }

    void Handle(const std::any& sender, Network::Packet& packet) override {
        // The sender must hold exactly an INetClient pointer, or the any_cast throws.
        std::any_cast<Network::INetClient*>(sender)->OnHandlePacket(packet);
    }
};

}  // namespace

int ServerPort(std::string_view text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // Comparing the end refuses trailing text: "80a" parses as 80 but stops before the "a". Empty
    // text fails in from_chars, and "70000" fits an int but not the range.
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        throw std::invalid_argument(QL::Platform::Format(
            "The login gave the game server's port as '{0}', which is no port from 1 to 65535.",
            text));
    }
    return port;
}

Pooled<Message> Message::Create(int id, std::string text) {
    auto message = ReferencePool::Acquire<Message>();
    message->m_Id = id;
    message->m_Text = std::move(text);
    return message;
}

void Message::Clear() {
    m_Id = 0;
    m_Text.clear();
}

void MessageHelper::Initialize(Network::INetClient& owner) {
    const auto codec = std::make_shared<Codec>();
    owner.Register(codec, codec);
    owner.RegisterHandler(std::make_shared<ReplyHandler>());
    owner.ConnectionErrorHandler().Add([](const std::any& sender,
                                          Network::ConnectionErrorEventArgs& e) {
        const auto* channel = std::any_cast<Network::INetClient*>(sender);
        Log::Warning("The game server {0}:{1}: {2}", channel->Host(), channel->Port(), e.ErrorMsg);
    });
}

}  // namespace SampleGame::Protocol
