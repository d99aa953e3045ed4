#include "varo/websystem/login_manager.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/clock.h"
#include "platform/runtime/type_registry.h"
#include "varo/devices/device_manager.h"
#include "varo/sdk/sdk_manager.h"
#include "varo/utility/base64.h"
#include "varo/utility/local_data.h"
#include "varo/utility/varo_logger.h"
#include "varo/websystem/server_config.h"
#include "varo/websystem/web_info.h"

namespace VARO {
namespace {

using enum WebMsgType;

ServerConfig& Record() {
    return ServerConfig::Instance();
}

std::optional<int> IdOf(CHANNEL_NAME channel) {
    return BundleID::Instance().GetLoginChannelID(channel);
}

std::optional<int> IdOfLoginChannel() {
    return BundleID::Instance().GetLoginChannelID();
}

/// Takes a game login's answer into the record, whole or not at all.
bool TakeGameLogin(WebMsgType msgType, const std::string& text) {
    SrvCfgData login;
    const bool isWellFormed = WebManager::ReadContent(msgType, text, [&](const Json& content) {
        login.openId = TextField(content, "openid");
        login.region = IntegerField(content, "region");
        login.uid = TextField(content, "uid");
        login.token = TextField(content, "secret");
        login.serverIp = TextField(content, "server");
        login.serverPort = TextField(content, "port");
    });
    if (isWellFormed) {
        Record().SetOpenId(login.openId);
        login.regionName = Record().srvCfgData().regionName;
        Record().srvCfgData().Update(login);
        LocalData::Instance().SetUid(login.uid);
        SDKManager::Instance().TrackEvent("UserId", {{"UserId", login.uid}});
    }
    return isWellFormed;
}

}  // namespace

QL_REGISTER_TYPE(LoginManager);

void LoginManager::GetWebInfo(Callback callback) {
    m_Pending[GET_WEB_INFO] = std::move(callback);
    WebInfo::Instance().GetWebInfo();
}

void LoginManager::Register(std::string_view userName, std::string_view pwd, Callback callback) {
    Send(YOMB_REGISTER, {{"account", userName}, {"password", Encode(pwd)}}, std::move(callback));
}

void LoginManager::AccountLogin(std::string_view userName, std::string_view pwd,
                                Callback callback) {
    Send(YOMB_VERIFY, {{"account", userName}, {"password", Encode(pwd)}}, std::move(callback));
}

void LoginManager::OnAccountLogin(const std::any& obj) {
    FinishAccountLogin();
    if (const auto* callback = std::any_cast<Callback>(&obj)) {
        CallIfSet(*callback);
    }
}

void LoginManager::Login(Callback callback) {
    const DeviceManager& device = DeviceManager::Instance();
    if (const auto channelId = IdOfLoginChannel()) {
        Send(YOMB_LOGIN,
             {{"openid", Record().openId()},
              {"deviceType", device.GetDeviceModel(false)},
              {"bundleId", BundleID::Instance().bundleId()},
              {"idfa", device.GetDeviceIDFA()},
              {"region", Record().region()},
              {"channel", *channelId}},
             std::move(callback));
    }
}

void LoginManager::GuestLogin(int region, Callback callback) {
    const DeviceManager& device = DeviceManager::Instance();
    BundleID::Instance().SetLoginChannel(CHANNEL_NAME::GUEST);
    const auto channelId = IdOfLoginChannel();
    if (!channelId) {
        return;
    }
    std::string account = GetGuestAccount();
    // The service is never to hear of a guest that this device could forget.
    if (!LocalData::Instance().Save()) {
        m_Pending[YOMB_GUEST_LOGIN] = std::move(callback);
        VAROLogger::Error("The guest account can not be stored, so the guest login is not sent.");
        return;
    }
    Send(YOMB_GUEST_LOGIN,
         {{"account", std::move(account)},
          {"idfa", device.GetDeviceIDFA()},
          {"deviceType", device.GetDeviceModel(false)},
          {"channel", *channelId},
          {"region", region}},
         std::move(callback));
}

std::string LoginManager::GetGuestAccount() {
    constexpr std::size_t LongestAccount = 50;
    const LocalData& local = LocalData::Instance();
    std::string account = local.GetString(Guest_Account, "", SaveMode::Direct);
    if (account.empty()) {
        account = DeviceManager::Instance().GetDeviceId() +
                  std::to_string(Platform::Clock::UnixSeconds());
        local.SetString(Guest_Account, account, SaveMode::Direct);
    }
    std::erase(account, '.');
    return account.substr(account.size() - std::min(account.size(), LongestAccount));
}

void LoginManager::DelGuestLocalAccount() {
    LocalData::Instance().SetString(Guest_Account, "", SaveMode::Direct);
}

void LoginManager::GuestBind(std::string_view userName, std::string_view pwd,
                             std::string_view email, CHANNEL_NAME channel, Callback callback) {
    if (const auto channelId = IdOf(channel)) {
        Send(YOMB_GUEST_BIND,
             {{"openid", Record().openId()},
              {"account", userName},
              {"password", Encode(pwd)},
              {"uid", Record().uid()},
              {"channel", *channelId},
              {"region", Record().region()},
              {"email", email}},
             std::move(callback));
    }
}

void LoginManager::CheckOpenIDBind(std::optional<std::string> openid, Callback callback) {
    m_CheckBindOpenId = std::move(openid).value_or(Record().openId());
    Send(OPENID_BIND_CHECK, {{"openid", m_CheckBindOpenId}}, std::move(callback));
}

void LoginManager::BindByCpOpenId(CHANNEL_NAME channel, std::string_view openId,
                                  Callback callback) {
    if (const auto channelId = IdOf(channel)) {
        Send(BIND_BY_CPOPENID,
             {{"openid", openId}, {"channel", *channelId}, {"cpopenid", Record().openId()}},
             std::move(callback));
    }
}

void LoginManager::BindEmail(std::string_view account, std::string_view password,
                             std::string_view email, CHANNEL_NAME channel,
                             ContentCallback callback) {
    if (const auto channelId = IdOf(channel)) {
        m_BindEmailCallback = std::move(callback);
        WebManager::Instance().Send(YOMB_MAIL_BIND, {{"account", account},
                                                     {"password", Encode(password)},
                                                     {"mail", email},
                                                     {"channel", *channelId}});
    }
}

void LoginManager::FindBackPwd(std::string_view account, std::string_view email,
                               std::string_view /*area*/, Callback callback) {
    Send(YOMB_FIND_PASSWORD, {{"account", account}, {"region", GetRegion()}, {"mail", email}},
         std::move(callback));
}

void LoginManager::cdKey(std::string_view cdkey, Callback callback) {
    if (const auto channelId = IdOfLoginChannel()) {
        Send(CDKEY_GIFT, {{"uid", Record().uid()}, {"key", cdkey}, {"channel", *channelId}},
             std::move(callback));
    }
}

std::string LoginManager::Encode(std::string_view text) {
    return Base64::Encode(text);
}

std::string LoginManager::Decode(std::string_view text) {
    return Base64::Decode(text);
}

void LoginManager::Init() {
    using Platform::Bind;
    using Self = LoginManager;
    m_Subscriptions.Add(GET_WEB_INFO, Bind<&Self::OnWebInfo>(this));
    m_Subscriptions.Add(YOMB_VERIFY, Bind<&Self::OnVerified>(this));
    m_Subscriptions.Add(YOMB_LOGIN, Bind<&Self::OnGameLogin>(this));
    m_Subscriptions.Add(YOMB_GUEST_LOGIN, Bind<&Self::OnGuestLogin>(this));
    m_Subscriptions.Add(YOMB_GUEST_BIND, Bind<&Self::OnGuestBind>(this));
    m_Subscriptions.Add(OPENID_BIND_CHECK, Bind<&Self::OnOpenIdCheck>(this));
    m_Subscriptions.Add(YOMB_MAIL_BIND, Bind<&Self::OnMailBind>(this));
    for (const WebMsgType type :
         {YOMB_REGISTER, CDKEY_GIFT, BIND_BY_CPOPENID, YOMB_FIND_PASSWORD}) {
        m_Subscriptions.Add(
            type, [this, type](const std::string& /*content*/) { CallPending(m_Pending[type]); });
    }
    m_Subscriptions.Add(EventSystem::EEventType::On_Third_Account_Login,
                        Bind<&Self::OnAccountLogin>(this));
}

void LoginManager::Send(WebMsgType msgType, const Json& fields, Callback callback) {
    m_Pending[msgType] = std::move(callback);
    WebManager::Instance().Send(msgType, fields);
}

void LoginManager::OnWebInfo(const std::string& content) {
    if (WebInfo::Instance().ProcURL(content)) {
        CallPending(m_Pending[GET_WEB_INFO]);
    }
}

// An answer without content tells of no account: the login ends with the record as it is.
void LoginManager::OnVerified(const std::string& content) {
    if (content.empty()) {
        FinishAccountLogin();
        return;
    }
    const auto read = [](const Json& object) { Record().SetOpenId(TextField(object, "openid")); };
    if (WebManager::ReadContent(YOMB_VERIFY, content, read)) {
        BundleID::Instance().SetLoginChannel(CHANNEL_NAME::OSKARET);
        FinishAccountLogin();
    }
}

void LoginManager::FinishAccountLogin() {
    LocalData::Instance().SetOpenid(Record().openId());
    SDKManager::Instance().TrackEvent("OpenId", {{"OpenId", Record().openId()}});
    CallPending(m_Pending[YOMB_VERIFY]);
}

void LoginManager::OnGameLogin(const std::string& content) {
    if (TakeGameLogin(YOMB_LOGIN, content)) {
        CallPending(m_Pending[YOMB_LOGIN]);
    }
}

void LoginManager::OnGuestLogin(const std::string& content) {
    if (TakeGameLogin(YOMB_GUEST_LOGIN, content)) {
        // Taken first: a guest login that the other callback starts must wait for its own answer.
        const Callback callback = std::exchange(m_Pending[YOMB_GUEST_LOGIN], nullptr);
        CallPending(m_Pending[YOMB_LOGIN]);
        CallIfSet(callback);
    }
}

void LoginManager::OnGuestBind(const std::string& /*content*/) {
    DelGuestLocalAccount();
    CallPending(m_Pending[YOMB_GUEST_BIND]);
}

void LoginManager::OnOpenIdCheck(const std::string& content) {
    int count = 0;
    const auto read = [&](const Json& object) { count = IntegerField(object, "count"); };
    if (!WebManager::ReadContent(OPENID_BIND_CHECK, content, read)) {
        return;
    }
    if (count > 0) {
        SDKManager::Instance().Logout(true);
    } else {
        CallPending(m_Pending[OPENID_BIND_CHECK]);
    }
}

// The slot stays set: every later mail-bind answer goes to the same callback.
void LoginManager::OnMailBind(const std::string& content) {
    CallIfSet(m_BindEmailCallback, content);
}

}  // namespace VARO
