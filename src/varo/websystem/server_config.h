#pragma once

#include <any>
#include <string>
#include <string_view>

#include "varo/subscriptions.h"

namespace VARO {

struct SrvCfgData {
    int region = 1;
    std::string regionName;
    /// The account at the account service.
    std::string openId;
    /// The account's user in the game.
    std::string uid;
    /// What the game server takes as proof of the login.
    std::string token;
    std::string serverIp;
    std::string serverPort;

    void Update(const SrvCfgData& data) { *this = data; }
    void Clear() { *this = {.region = -1}; }
};

/// The login record. It is never stored.
class ServerConfig final : public PlainSingleton<ServerConfig> {
public:
    static constexpr std::string_view Service_Config = "ServerConfig";
    static constexpr int lastRegion = 1;

    /// Between these two the record follows the event Set_OpenId_Real.
    void Start();
    void Dispose() { m_Subscriptions.Clear(); }

    /// Another account's openid drops all that the record knew of the old one.
    void OnSetOpenId(const std::any& value);

    /// For the game's code, which calls it after a login; there is nothing to save.
    void SaveLastData() const {}

    [[nodiscard]] SrvCfgData& srvCfgData() { return m_SrvCfgData; }

    [[nodiscard]] const std::string& openId() const { return m_SrvCfgData.openId; }
    void SetOpenId(std::string value) { OnSetOpenId(std::move(value)); }

    [[nodiscard]] int region() const { return m_SrvCfgData.region; }
    void SetRegion(int value) { m_SrvCfgData.region = value; }

    [[nodiscard]] const std::string& uid() const { return m_SrvCfgData.uid; }
    void SetUid(std::string value) { m_SrvCfgData.uid = std::move(value); }

    [[nodiscard]] const std::string& token() const { return m_SrvCfgData.token; }
    void SetToken(std::string value) { m_SrvCfgData.token = std::move(value); }

    [[nodiscard]] const std::string& serverIp() const { return m_SrvCfgData.serverIp; }
    void SetServerIp(std::string value) { m_SrvCfgData.serverIp = std::move(value); }

    [[nodiscard]] const std::string& serverPort() const { return m_SrvCfgData.serverPort; }
    void SetServerPort(std::string value) { m_SrvCfgData.serverPort = std::move(value); }

private:
    SrvCfgData m_SrvCfgData;
    Subscriptions m_Subscriptions;
};

}  // namespace VARO
