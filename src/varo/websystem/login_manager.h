#pragma once

#include <any>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "varo/bundle_id.h"
#include "varo/websystem/game_server_manager.h"

namespace VARO {

/// The account operations (docs/protocols.md). What they learn goes into ServerConfig.
///
/// Each operation has one pending callback, which the next call replaces and a successful answer
/// calls once. After a failure, a refusal or a malformed answer it stays pending. An operation on a
/// channel that the package does not offer logs an error and sends nothing.
class LoginManager final : public SceneSingleton<LoginManager> {
public:
    /// The LocalData key of the guest's account.
    static constexpr std::string_view Guest_Account = "GuestAccount";

    /// Comes first: the other operations go to the addresses that it fetches.
    void GetWebInfo(Callback callback = {});

    void Register(std::string_view userName, std::string_view pwd, Callback callback = {});

    /// Learns the account's openid, which Login needs.
    void AccountLogin(std::string_view userName, std::string_view pwd, Callback callback = {});

    /// Ends a login through the host or an SDK. `obj` holds that login's Callback, if any.
    void OnAccountLogin(const std::any& obj);

    /// Logs the record's openid in to the game, and learns the user, the token and the server.
    void Login(Callback callback = {});

    /// Does both for this device's guest. Its answer also calls a pending callback of Login. The
    /// guest's account is on the disk before the request leaves; when it can not be stored, the
    /// error is logged, nothing is sent and the callback stays pending.
    void GuestLogin(int region, Callback callback = {});

    /// Made from the device's id and the time on first use, and kept until it is bound or deleted.
    [[nodiscard]] static std::string GetGuestAccount();
    static void DelGuestLocalAccount();

    /// Turns the guest who is logged in into an account.
    void GuestBind(std::string_view userName, std::string_view pwd, std::string_view email,
                   CHANNEL_NAME channel, Callback callback = {});

    /// Calls back when the openid, by default the record's, is bound to nothing yet. Otherwise the
    /// SDK login that brought it is logged out.
    void CheckOpenIDBind(std::optional<std::string> openid = {}, Callback callback = {});
    [[nodiscard]] const std::string& CheckBindOpenId() const { return m_CheckBindOpenId; }

    /// Binds `openId`, an account at the channel's provider, to the one that is logged in.
    void BindByCpOpenId(CHANNEL_NAME channel, std::string_view openId, Callback callback = {});

    /// The callback hears the answer's content, and that of every mail-bind answer after it until
    /// another BindEmail replaces it.
    void BindEmail(std::string_view account, std::string_view password, std::string_view email,
                   CHANNEL_NAME channel, ContentCallback callback = {});

    /// Asks for a mail that resets the password. The service has one area, so `area` is not sent.
    void FindBackPwd(std::string_view account, std::string_view email, std::string_view area = "CT",
                     Callback callback = {});
    [[nodiscard]] static std::string GetRegion() { return "CT"; }

    /// Redeems a gift code.
    void cdKey(std::string_view cdkey, Callback callback = {});

    /// The form in which a password travels.
    [[nodiscard]] static std::string Encode(std::string_view text);
    [[nodiscard]] static std::string Decode(std::string_view text);

    /// Listens from its creation on: an answer may come between two frames, before any start hook.
    void Init() override;
    void Dispose() override { m_Subscriptions.Clear(); }

private:
    void Send(WebMsgType msgType, const Json& fields, Callback callback);

    void OnWebInfo(const std::string& content);
    void OnVerified(const std::string& content);
    void OnGameLogin(const std::string& content);
    void OnGuestLogin(const std::string& content);
    void OnGuestBind(const std::string& content);
    void OnOpenIdCheck(const std::string& content);
    void OnMailBind(const std::string& content);
    void FinishAccountLogin();

    std::map<WebMsgType, Callback> m_Pending;
    ContentCallback m_BindEmailCallback;
    std::string m_CheckBindOpenId;
    Subscriptions m_Subscriptions;
};

}  // namespace VARO
