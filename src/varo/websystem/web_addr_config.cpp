#include "varo/websystem/web_addr_config.h"

#include "varo/publish_settings.h"
#include "varo/varo.h"

namespace VARO {

void WebAddrConfig::Start() {
    const WebAddresses& addresses = GetPublishSettings().accountService;
    m_WebAddr = {{EEnv::LAN, addresses.lan},
                 {EEnv::WAN, addresses.wan},
                 {EEnv::WAN_TEST, addresses.wanTest}};
}

std::string WebAddrConfig::GetWebAddr() const {
    const auto behaviour = Varo::Behaviour();
    if (!behaviour || !BundleID::Instance().Bundle()) {
        return {};
    }
    const auto found = m_WebAddr.find(behaviour->Env());
    return found != m_WebAddr.end() ? found->second : "";
}

}  // namespace VARO
