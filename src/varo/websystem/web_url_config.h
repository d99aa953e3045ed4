#pragma once

#include <string>
#include <string_view>

#include "varo/utility/singleton.h"

namespace VARO {

/// The requests of the account service (docs/protocols.md). The game's code knows the numbers.
enum class WebMsgType {
    GET_WEB_INFO = 0,
    YOMB_REGISTER = 1,
    YOMB_VERIFY = 2,
    YOMB_LOGIN = 3,
    YOMB_GUEST_LOGIN = 4,
    YOMB_GUEST_BIND = 5,
    YOMB_BIND_CHECK = 6,
    YOMB_MODIFY_PASSWORD = 7,
    YOMB_FIND_PASSWORD = 8,
    YOMB_MAIL_BIND = 9,
    REGION_GET = 10,
    REGION_FIND = 11,
    RECORD_SEND = 15,
    CDKEY_GIFT = 16,
    OPENID_BIND_CHECK = 17,
    GET_CPOPENID = 18,
    BIND_BY_CPOPENID = 19,
};

/// Where each request goes.
class WebURLConfig final : public PlainSingleton<WebURLConfig> {
public:
    struct Route {
        WebMsgType type;
        /// What a tip calls the request.
        std::string_view shortName;
        std::string_view path;
    };

    static constexpr Route WebInterface[] = {
        {WebMsgType::GET_WEB_INFO, "Info", "/version"},
        {WebMsgType::YOMB_REGISTER, "Reg", "/yomb/register"},
        {WebMsgType::YOMB_VERIFY, "Verify", "/yomb/verify"},
        {WebMsgType::YOMB_LOGIN, "Login", "/yomb/login"},
        {WebMsgType::YOMB_GUEST_LOGIN, "Guest", "/yomb/guest/login"},
        {WebMsgType::YOMB_GUEST_BIND, "Bind", "/yomb/guest/bind"},
        {WebMsgType::YOMB_BIND_CHECK, "Check", "/bind/check"},
        {WebMsgType::YOMB_MODIFY_PASSWORD, "Modify", "/yomb/change/password"},
        {WebMsgType::YOMB_FIND_PASSWORD, "Find", "/yomb/send/mail"},
        {WebMsgType::YOMB_MAIL_BIND, "Mail", "/yomb/bind/mail"},
        {WebMsgType::REGION_GET, "Get", "/region/get"},
        {WebMsgType::REGION_FIND, "Region", "/region/findNew"},
        {WebMsgType::RECORD_SEND, "Record", "/log/loss"},
        {WebMsgType::CDKEY_GIFT, "Gift", "/cdkey"},
        {WebMsgType::OPENID_BIND_CHECK, "CheckOP", "/yomb/check/openidbound"},
        {WebMsgType::GET_CPOPENID, "CP", "/yomb/get/cpopenid"},
        {WebMsgType::BIND_BY_CPOPENID, "BindCP", "/yomb/bind/cpopenid"},
    };

    /// Null for a number that is no request's.
    [[nodiscard]] static const Route* FindRoute(WebMsgType msgType);

    /// The entry of the start-up information that holds the request's host; empty for the request
    /// of that information, whose host is the build's own.
    [[nodiscard]] static std::string_view HostKey(WebMsgType msgType);

    /// The scheme and host, and the whole address. Both are empty while the host is not known.
    [[nodiscard]] std::string GetIP(WebMsgType msgType) const;
    [[nodiscard]] std::string GetURL(WebMsgType msgType) const;
};

}  // namespace VARO
