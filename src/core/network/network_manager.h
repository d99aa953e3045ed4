#pragma once

#include "core/network/net_client.h"

namespace QL::Network {

/// Owns the game's channels by name, until it shuts down. Main thread only.
class INetworkManager {
public:
    /// Carried for the game's code; no channel depends on them.
    struct CreateParameters {
        int ReceiveBufferSize = 0;
        int SendBufferSize = 0;
        float HeartbeatInterval = 0;
        bool DebugMode = false;
        float LongResponseLimit = 0;
        float NotifySendTimeoutLimit = 0;
    };

    virtual ~INetworkManager() = default;

    virtual void OnCreate(const CreateParameters& createParameters) = 0;

    /// `ip` holds scheme and host, as in "wss://game.example.com". The channel does not connect
    /// yet.
    virtual INetClient& CreateChannel(std::string_view name, std::string_view ip, int port,
                                      IMessageHelper& messageHelper) = 0;

    /// Null when absent.
    [[nodiscard]] virtual INetClient* GetChannel(std::string_view name) const = 0;
};

}  // namespace QL::Network
