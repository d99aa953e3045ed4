/*
 * Gives four packages the same three account service addresses, then picks one by this package's
 * bundle id and the behaviour's environment.
 */
#include "varo/websystem/web_addr_config.h"

#include "varo/publish_settings.h"
#include "varo/varo.h"

namespace VARO {

void WebAddrConfig::Start() {
    const WebAddresses& addresses = GetPublishSettings().accountService;
    m_WebAddr = {{EEnv::LAN, addresses.lan},
                 {EEnv::WAN, addresses.wan},
                 {EEnv::WAN_TEST, addresses.wanTest}};
    // emplace keeps an entry that is already there, so without this a second Start would leave the
    // old addresses.
    m_BundleWeb.clear();
    for (const BUNDLE bundle : {BUNDLE::WINDOWS, BUNDLE::H5, BUNDLE::GOOGLE, BUNDLE::IOS}) {
        m_BundleWeb.emplace(BundleID::Bundle_ID(bundle), m_WebAddr);
    }
}

std::string WebAddrConfig::GetWebAddr() const {
    const auto behaviour = Varo::Behaviour();
    const auto bundle = m_BundleWeb.find(BundleID::Instance().bundleId());
    if (!behaviour || bundle == m_BundleWeb.end()) {
        return {};
    }
    const auto found = bundle->second.find(behaviour->Env());
    return found != bundle->second.end() ? found->second : "";
}

}  // namespace VARO
