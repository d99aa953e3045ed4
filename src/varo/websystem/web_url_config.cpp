/*
 * Builds each request's address from a host and a route's path. The first request uses the build's
 * own host, and its answer supplies the hosts of the others, so those have no address until it has
 * been stored.
 */
#include "varo/websystem/web_url_config.h"

#include <algorithm>

#include "varo/websystem/web_addr_config.h"
#include "varo/websystem/web_info.h"

namespace VARO {

using enum WebMsgType;

const WebURLConfig::Route* WebURLConfig::FindRoute(WebMsgType msgType) {
    const Route* route = std::ranges::find(WebInterface, msgType, &Route::type);
    return route != std::end(WebInterface) ? route : nullptr;
}

std::string_view WebURLConfig::HostKey(WebMsgType msgType) {
    switch (msgType) {
        case GET_WEB_INFO: return "";
        case CDKEY_GIFT: return "active";
        default: return "url";
    }
}

std::string WebURLConfig::GetIP(WebMsgType msgType) const {
    const std::string_view key = HostKey(msgType);
    return key.empty() ? WebAddrConfig::Instance().GetWebAddr() : WebInfo::Instance().Entry(key);
}

std::string WebURLConfig::GetURL(WebMsgType msgType) const {
    const Route* route = FindRoute(msgType);
    std::string host = GetIP(msgType);
    // The paths begin with a slash, and WebInfo has taken one off the end of its hosts.
    return route && !host.empty() ? host.append(route->path) : "";
}

}  // namespace VARO
