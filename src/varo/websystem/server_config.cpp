/*
 * Keeps the login record in step with the account's openid and passes each one received on to
 * LocalData.
 */
#include "varo/websystem/server_config.h"

#include "varo/utility/local_data.h"

namespace VARO {

void ServerConfig::Start() {
    // Without this a second Start would add the handler twice.
    m_Subscriptions.Clear();
    m_Subscriptions.Add(EventSystem::EEventType::Set_OpenId_Real,
                        Platform::Bind<&ServerConfig::OnSetOpenId>(this));
}

void ServerConfig::OnSetOpenId(const std::any& value) {
    std::string text = EventSystem::PayloadText(value);
    if (text != m_SrvCfgData.openId) {
        m_SrvCfgData = {.region = lastRegion, .openId = text};
    }
    LocalData::Instance().SetOpenid(std::move(text));
}

}  // namespace VARO
