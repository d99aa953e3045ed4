#include "varo/websystem/web_url_config.h"

#include <algorithm>

#include "varo/websystem/web_addr_config.h"
#include "varo/websystem/web_info.h"

namespace VARO {
namespace {

using enum WebMsgType;

constexpr WebURLConfig::Route WebInterface[] = {
    {GET_WEB_INFO, "Info", "/version"},
    {YOMB_REGISTER, "Reg", "/yomb/register"},
    {YOMB_VERIFY, "Verify", "/yomb/verify"},
    {YOMB_LOGIN, "Login", "/yomb/login"},
    {YOMB_GUEST_LOGIN, "Guest", "/yomb/guest/login"},
    {YOMB_GUEST_BIND, "Bind", "/yomb/guest/bind"},
    {YOMB_BIND_CHECK, "Check", "/bind/check"},
    {YOMB_MODIFY_PASSWORD, "Modify", "/yomb/change/password"},
    {YOMB_FIND_PASSWORD, "Find", "/yomb/send/mail"},
    {YOMB_MAIL_BIND, "Mail", "/yomb/bind/mail"},
    {REGION_GET, "Get", "/region/get"},
    {REGION_FIND, "Region", "/region/findNew"},
    {RECORD_SEND, "Record", "/log/loss"},
    {CDKEY_GIFT, "Gift", "/cdkey"},
    {OPENID_BIND_CHECK, "CheckOP", "/yomb/check/openidbound"},
    {GET_CPOPENID, "CP", "/yomb/get/cpopenid"},
    {BIND_BY_CPOPENID, "BindCP", "/yomb/bind/cpopenid"},
};

}  // namespace

const WebURLConfig::Route* WebURLConfig::FindRoute(WebMsgType msgType) {
    const Route* route = std::ranges::find(WebInterface, msgType, &Route::type);
    return route != std::end(WebInterface) ? route : nullptr;
}

std::string WebURLConfig::GetIP(WebMsgType msgType) const {
    if (msgType == GET_WEB_INFO) {
        return WebAddrConfig::Instance().GetWebAddr();
    }
    return WebInfo::Instance().Entry(msgType == CDKEY_GIFT ? "active" : "url");
}

std::string WebURLConfig::GetURL(WebMsgType msgType) const {
    const Route* route = FindRoute(msgType);
    std::string host = GetIP(msgType);
    return route && !host.empty() ? host.append(route->path) : "";
}

}  // namespace VARO
