#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "varo/bundle_id.h"
#include "varo/nativebridge/platform_adapters.h"
#include "varo/sdk/adapters.h"
#include "varo/subscriptions.h"

namespace VARO {

/// Starts and drives the adapters that this build's package has. An operation whose adapter it
/// lacks does nothing, and a question then gets no answer.
class SDKManager final : public SceneSingleton<SDKManager> {
public:
    /// A package's adapters, by what they do: "platform" ("Android", "iOS" or "Windows"), "trace"
    /// (a comma-separated list of "attribution" and "appanalytics"), "advertise" ("mediation"),
    /// "customer" ("customerservice") and "third" ("sociallogin"); and "appId", the game's id at
    /// the package's store.
    using Config = std::map<std::string, std::string, std::less<>>;

    /// Takes the package from BundleID, which must have started.
    SDKManager();

    /// Every package's, by bundle id.
    [[nodiscard]] const std::map<std::string, Config, std::less<>>& configs() const {
        return m_Configs;
    }

    /// This package's; empty when the bundle id is that of no package.
    [[nodiscard]] const Config& localConfig() const;

    /// Only the first call counts. An adapter that throws is logged and left out.
    void Startup() override;
    void Dispose() override { QuitGame(); }

    void EnterGame() const;
    void QuitGame() const;
    void RestartGame() const;
    void gotoAppraise() const;
    [[nodiscard]] std::optional<std::string> getCurLang() const;
    [[nodiscard]] std::optional<std::string> getAdid() const;
    [[nodiscard]] std::optional<std::string> getAnotherId() const;
    [[nodiscard]] bool hasNotchInScreen() const;

    /// Logs in through the host, or for FACEBOOK through the social-login SDK; the editor makes up
    /// an openid instead. Only a success calls back, and none is possible with `bind`.
    void Login(CHANNEL_NAME platform = CHANNEL_NAME::EMPTY, Callback callback = {},
               bool bind = false);

    /// Of the login record's channel, or with `isBind` of the SDK login under way, which lasts
    /// until the account has heard of its success.
    void Logout(bool isBind = false) const;

    /// The listeners of Login_Rst, Logout_Rst and Set_OpenId.
    void OnLogin(const std::any& rst);
    void OnLogout(const std::any& rst) const;
    void OnSetOpenId(const std::any& value);

    /// The openid that was last reported during a login with `bind`.
    [[nodiscard]] const std::string& recordOpenId() const { return m_RecordOpenId; }

    /// The editor's openid for a channel, made on first use and stored.
    [[nodiscard]] static std::string GetLocalOpenid(const std::string& channel);

    /// Without `param`, or with null, the event carries the user's id as "ta_account_id".
    void TrackEvent(std::string_view eventId) const;
    void TrackEvent(std::string_view eventId, const Json& param, float sale = 0,
                    std::string_view currency = {}) const;

    [[nodiscard]] std::optional<std::string> getAttributionAdid() const;

    void ShowRewardedAd(RewardCallback callback = {}) const;
    void ShowDebugger() const;

    void showRobot() const;
    void showHelpCenter() const;
    void SetUserInfo(const std::string& uid, const std::string& name) const;

private:
    void OnDestroy() override { Owner().Destroy(); }

    void StartAdapters();
    /// Into the table; empty when this package has none.
    [[nodiscard]] std::string_view LocalValue(std::string_view key) const;

    std::map<std::string, Config, std::less<>> m_Configs;
    /// Into m_Configs.
    const Config* m_LocalConfig = nullptr;
    /// At the package's store.
    std::string m_AppId;

    std::unique_ptr<PlatformAdapter> m_PlatformHandler;
    /// These are singletons, which are never destroyed.
    std::vector<IAnalysis*> m_Trackers;
    IAnalysis* m_Attribution = nullptr;
    IAdvertise* m_AdvertiseHandler = nullptr;
    ICustomer* m_CustomerHandler = nullptr;

    CHANNEL_NAME m_ChannelRecord = CHANNEL_NAME::EMPTY;
    /// Tells whether a login has started since another.
    unsigned m_LoginCount = 0;
    Callback m_LoginCallback;
    bool m_IsBind = false;
    std::string m_RecordOpenId;

    Subscriptions m_Subscriptions;
};

}  // namespace VARO
