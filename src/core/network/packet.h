#pragma once

#include <any>
#include <cstdint>

#include "base/event_args.h"
#include "platform/runtime/bytes.h"

// What the game implements to give its channels a protocol.
namespace QL::Network {

/// One message. Its Id names its kind, and a request and its reply have the same.
class Packet : public BaseEventArgs {
public:
    /// For the game's own use.
    [[nodiscard]] std::uint32_t SerialId() const { return m_SerialId; }
    void SetSerialId(std::uint32_t serialId) { m_SerialId = serialId; }

private:
    std::uint32_t m_SerialId = 0;
};

class IPacketHandler {
public:
    virtual ~IPacketHandler() = default;

    [[nodiscard]] virtual int Id() const = 0;

    /// `sender` holds the INetClient*. The packet is released when the call returns.
    virtual void Handle(const std::any& sender, Packet& packet) = 0;
};

class IEncoder {
public:
    virtual ~IEncoder() = default;

    [[nodiscard]] virtual Bytes Encode(const Packet& packet) = 0;
};

class IDecoder {
public:
    virtual ~IDecoder() = default;

    /// Throwing, or answering null, drops the frame and reports it as the channel's error.
    [[nodiscard]] virtual Pooled<Packet> Decode(ByteView data) = 0;
};

}  // namespace QL::Network
