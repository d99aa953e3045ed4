#include "core/network/network_manager.h"

#include <algorithm>

#include "core/framework_module.h"
#include "core/network/web_socket_client.h"
#include "platform/runtime/type_registry.h"

namespace QL::Network {

// The walks go by index, because a handler may create a channel.
class NetworkManager final : public FrameworkModule, public INetworkManager {
public:
    [[nodiscard]] int Priority() const override { return 3; }

    void Update(float elapseSeconds, float realElapseSeconds) override {
        for (std::size_t i = 0; i < m_WebClients.size(); ++i) {
            m_WebClients[i]->Update(elapseSeconds, realElapseSeconds);
        }
    }

    void Shutdown() override {
        for (std::size_t i = 0; i < m_WebClients.size(); ++i) {
            m_WebClients[i]->Shutdown();
        }
        std::exchange(m_WebClients, {});
    }

    void OnCreate(const CreateParameters& /*createParameters*/) override {}

    INetClient& CreateChannel(std::string_view name, std::string_view ip, int port,
                              IMessageHelper& messageHelper) override {
        if (GetChannel(name)) {
            throw FrameworkException(Utility::Text::Format("channel {0} is already created", name));
        }
        auto channel = std::make_unique<WebSocketClient>(std::string(name), std::string(ip), port);
        messageHelper.Initialize(*channel);
        return *m_WebClients.emplace_back(std::move(channel));
    }

    [[nodiscard]] INetClient* GetChannel(std::string_view name) const override {
        const auto found = std::ranges::find(m_WebClients, name, &WebSocketClient::Name);
        return found != m_WebClients.end() ? found->get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<WebSocketClient>> m_WebClients;
};

QL_REGISTER_TYPE(NetworkManager);

}  // namespace QL::Network
