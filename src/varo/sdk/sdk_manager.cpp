/*
 * Picks the adapters of this build's package from a table and routes the game's calls to them. The
 * constructor chooses the table entry, Startup creates the adapters and subscribes to the login
 * events, and later calls mostly forward through Tell or Ask, which cope with an absent adapter.
 * Login records the callback, the channel and the bind flag; outside the editor the result comes
 * back as events, and OnLogin then uses the record up and passes the callback on with a broadcast.
 */
#include "varo/sdk/sdk_manager.h"

#include <ranges>

#include <nlohmann/json.hpp>

#include "platform/runtime/clock.h"
#include "platform/runtime/scope_exit.h"
#include "platform/scene/application.h"
#include "varo/sdk/ad_mediation_manager.h"
#include "varo/sdk/analytics_managers.h"
#include "varo/sdk/customer_service_manager.h"
#include "varo/sdk/social_login_helper.h"
#include "varo/utility/local_data.h"
#include "varo/utility/varo_logger.h"
#include "varo/websystem/server_config.h"

namespace VARO {
namespace {

using EventSystem::EEventType;

bool IsSuccess(const std::any& rst) {
    return EventSystem::PayloadText(rst) == "0";
}

/// None for a platform that has no adapter.
std::unique_ptr<PlatformAdapter> MakePlatformAdapter(std::string_view platform) {
    if (platform == "Android") {
        return std::make_unique<AndroidHelper>();
    }
    if (platform == "iOS") {
        return std::make_unique<IOSHelper>();
    }
    if (platform == "Windows") {
        return std::make_unique<WindowsHelper>();
    }
    return nullptr;
}

/// The names of a comma-separated list.
std::vector<std::string_view> Tags(std::string_view list) {
    // The views point into `list`, so its characters must outlive them. "attribution,appanalytics"
    // gives two names, an empty list gives none, and a space after a comma would stay in the name.
    std::vector<std::string_view> tags;
    for (const auto tag : std::views::split(list, ',')) {
        tags.emplace_back(tag.begin(), tag.end());
    }
    return tags;
}

/// Null when it fails: the game can do without any of the SDKs.
template <class Adapter>
Adapter* Start() {
    try {
        Adapter::Instance().Init();
        return &Adapter::Instance();
    } catch (const std::exception&) {
        VAROLogger::Exception(std::current_exception());
        return nullptr;
    }
}

// Takes a raw pointer or a unique_ptr alike. The operation is named on the interface, so the call
// is virtual and reaches the adapter's override; without an adapter the arguments are left
// untouched.
template <class Adapter, class Interface, class... Parameters, class... Arguments>
void Tell(const Adapter& adapter, void (Interface::*operation)(Parameters...),
          Arguments&&... arguments) {
    if (adapter) {
        (*adapter.*operation)(std::forward<Arguments>(arguments)...);
    }
}

// An empty optional means that there was no adapter, which differs from an adapter that answered
// with an empty string.
template <class Adapter, class Interface, class Answer>
std::optional<Answer> Ask(const Adapter& adapter, Answer (Interface::*question)() const) {
    return adapter ? std::optional((*adapter.*question)()) : std::nullopt;
}

}  // namespace

SDKManager::SDKManager() {
    const auto id = [](BUNDLE bundle) { return std::string(BundleID::Bundle_ID(bundle)); };
    // Has no "third" and no "appId", so StartAdapters starts no social login on desktop and
    // m_AppId stays empty.
    const Config desktop = {{"platform", "Windows"},
                            {"trace", "attribution"},
                            {"advertise", "mediation"},
                            {"customer", "customerservice"}};
    const auto phone = [](std::string platform, std::string appId) {
        return Config{{"platform", std::move(platform)}, {"trace", "attribution,appanalytics"},
                      {"advertise", "mediation"},        {"customer", "customerservice"},
                      {"third", "sociallogin"},          {"appId", std::move(appId)}};
    };
    m_Configs = {{id(BUNDLE::WINDOWS), desktop},
                 {id(BUNDLE::H5), desktop},
                 {id(BUNDLE::GOOGLE), phone("Android", id(BUNDLE::GOOGLE))},
                 {id(BUNDLE::IOS), phone("iOS", GetPublishSettings().stores.iosAppId)}};
    // The pointer goes into m_Configs, which must keep this entry from here on. A bundle id
    // outside the table leaves it null; localConfig then gives an empty table, and no adapter is
    // started.
    if (const auto found = m_Configs.find(BundleID::Instance().bundleId());
        found != m_Configs.end()) {
        m_LocalConfig = &found->second;
    }
    m_AppId = std::string(LocalValue("appId"));
}

const SDKManager::Config& SDKManager::localConfig() const {
    static const Config s_None;
    return m_LocalConfig ? *m_LocalConfig : s_None;
}

std::string_view SDKManager::LocalValue(std::string_view key) const {
    const auto found = localConfig().find(key);
    return found != localConfig().end() ? std::string_view(found->second) : "";
}

void SDKManager::Startup() {
    // The subscriptions double as the mark that Startup has run.
    if (!m_Subscriptions.IsEmpty()) {
        return;
    }
    StartAdapters();
    m_Subscriptions.Add(EEventType::Login_Rst, Platform::Bind<&SDKManager::OnLogin>(this));
    m_Subscriptions.Add(EEventType::Logout_Rst, Platform::Bind<&SDKManager::OnLogout>(this));
    m_Subscriptions.Add(EEventType::Set_OpenId, Platform::Bind<&SDKManager::OnSetOpenId>(this));
    EnterGame();
}

void SDKManager::StartAdapters() {
    m_PlatformHandler = MakePlatformAdapter(LocalValue("platform"));
    if (m_PlatformHandler) {
        m_PlatformHandler->InitPlatform();
    }
    for (const std::string_view tracker : Tags(LocalValue("trace"))) {
        if (tracker == "attribution") {
            m_Attribution = Start<AttributionManager>();
            m_Trackers.push_back(m_Attribution);
        } else if (tracker == "appanalytics") {
            m_Trackers.push_back(Start<AppAnalyticsManager>());
        }
    }
    // Start gives null for a tracker that failed; with those gone, TrackEvent can loop without a
    // test. m_Attribution keeps its own null, which getAttributionAdid turns into no answer.
    std::erase(m_Trackers, nullptr);
    if (LocalValue("advertise") == "mediation") {
        m_AdvertiseHandler = Start<AdMediationManager>();
    }
    if (LocalValue("customer") == "customerservice") {
        m_CustomerHandler = Start<CustomerServiceManager>();
    }
    for (const std::string_view login : Tags(LocalValue("third"))) {
        if (login == "sociallogin") {
            // The result is not kept, because Login and Logout reach the helper through
            // Instance().
            Start<SocialLoginHelper>();
        }
    }
}

void SDKManager::EnterGame() const {
    Tell(m_PlatformHandler, &IPlatform::EnterGame);
}

void SDKManager::QuitGame() const {
    Tell(m_PlatformHandler, &IPlatform::QuitGame);
}

void SDKManager::RestartGame() const {
    Tell(m_PlatformHandler, &IPlatform::RestartGame);
}

void SDKManager::gotoAppraise() const {
    Tell(m_PlatformHandler, &IPlatform::gotoAppraise, m_AppId);
}

std::optional<std::string> SDKManager::getCurLang() const {
    return Ask(m_PlatformHandler, &IPlatform::getCurLang);
}

std::optional<std::string> SDKManager::getAdid() const {
    return Ask(m_PlatformHandler, &IPlatform::getAdid);
}

std::optional<std::string> SDKManager::getAnotherId() const {
    return Ask(m_PlatformHandler, &IPlatform::getAnotherId);
}

bool SDKManager::hasNotchInScreen() const {
    return Ask(m_PlatformHandler, &IPlatform::hasNotchInScreen).value_or(false);
}

void SDKManager::Login(CHANNEL_NAME platform, Callback callback, bool bind) {
    // The whole record is in place before a login starts, since the result may arrive before this
    // method returns, as it does in the editor.
    ++m_LoginCount;
    m_LoginCallback = std::move(callback);
    m_ChannelRecord = platform;
    m_IsBind = bind;
    if (Platform::Application::IsEditor()) {
        // The openid goes out before the result, because OnLogin clears m_IsBind, by which
        // OnSetOpenId chooses where the openid belongs.
        EventSystem::EventManager::Instance().Brocast(EEventType::Set_OpenId,
                                                      GetLocalOpenid(VARO::ToString(platform)));
        OnLogin("0");
    } else if (platform == CHANNEL_NAME::FACEBOOK) {
        SocialLoginHelper::Instance().LogInWithRead();
    } else if (platform == CHANNEL_NAME::EMPTY) {
        VAROLogger::Error("Please input correct channel name.");
    } else {
        Tell(m_PlatformHandler, &ILogin::Login, VARO::ToString(platform));
    }
}

void SDKManager::Logout(bool isBind) const {
    const CHANNEL_NAME channel = isBind ? m_ChannelRecord : BundleID::Instance().LoginChannel();
    if (channel == CHANNEL_NAME::FACEBOOK) {
        SocialLoginHelper::Instance().LogOut();
    } else if (channel == CHANNEL_NAME::EMPTY) {
        VAROLogger::Error("Please login first.");
    } else {
        Tell(m_PlatformHandler, &ILogin::Logout, VARO::ToString(channel));
    }
}

// The callback is taken before anyone hears of the login, so that it may start the next one. The
// channel stays until the account has heard, so that its listeners can still log out of it, and
// then goes unless a login started meanwhile has put its own there.
void SDKManager::OnLogin(const std::any& rst) {
    // Both are taken before the result is looked at, so a failed login uses up its callback
    // without calling it and leaves no bind flag behind for the next one.
    const Callback callback = std::exchange(m_LoginCallback, nullptr);
    const bool wasBind = std::exchange(m_IsBind, false);
    if (!IsSuccess(rst)) {
        return;
    }
    // A login with `bind` ends here even on success: it logs that third-party binding has been
    // given up, and neither sets the login channel nor passes the callback on.
    if (wasBind) {
        VAROLogger::Error("第三方绑定需求已废弃!");
        return;
    }
    // Set before the broadcast, so that a listener that calls Logout() finds the new channel.
    BundleID::Instance().SetLoginChannel(m_ChannelRecord);
    // If the count is 3 here and a listener starts another login, it becomes 4, the comparison
    // below fails and the new login keeps its channel.
    const unsigned login = m_LoginCount;
    const Platform::ScopeExit forget([&] {
        if (m_LoginCount == login) {
            m_ChannelRecord = CHANNEL_NAME::EMPTY;
        }
    });
    EventSystem::EventManager::Instance().Brocast(EEventType::On_Third_Account_Login, callback);
}

void SDKManager::OnLogout(const std::any& rst) const {
    // A failed logout leaves both the user info and the login channel as they are.
    if (IsSuccess(rst)) {
        Tell(m_CustomerHandler, &ICustomer::ResetUserInfo);
        BundleID::Instance().SetLoginChannel(CHANNEL_NAME::EMPTY);
    }
}

void SDKManager::OnSetOpenId(const std::any& value) {
    if (m_IsBind) {
        m_RecordOpenId = EventSystem::PayloadText(value);
    } else {
        EventSystem::EventManager::Instance().Brocast(EEventType::Set_OpenId_Real, value);
    }
}

std::string SDKManager::GetLocalOpenid(const std::string& channel) {
    // The channel is the storage key as it stands, while underscores are erased from the openid:
    // "MY_CHANNEL" at Unix second 100 is stored under "MY_CHANNEL" as "MYCHANNEL100". Later calls
    // read that back, so the id does not change with the clock.
    std::string openid = LocalData::Instance().GetString(channel, "", SaveMode::Direct);
    if (openid.empty()) {
        openid = channel + std::to_string(Platform::Clock::UnixSeconds());
        std::erase(openid, '_');
        LocalData::Instance().SetString(channel, openid, SaveMode::Direct);
    }
    return openid;
}

void SDKManager::TrackEvent(std::string_view eventId) const {
    TrackEvent(eventId, nullptr);
}

void SDKManager::TrackEvent(std::string_view eventId, const Json& param, float sale,
                            std::string_view currency) const {
    // Calls itself once with the id filled in; the new object is not null, so the second call goes
    // on to the trackers. A caller's own parameters go out as they are, without the id being
    // added.
    if (param.is_null()) {
        TrackEvent(eventId, {{"ta_account_id", ServerConfig::Instance().uid()}}, sale, currency);
        return;
    }
    for (IAnalysis* tracker : m_Trackers) {
        tracker->TrackEvent(eventId, param, sale, currency);
    }
}

std::optional<std::string> SDKManager::getAttributionAdid() const {
    return Ask(m_Attribution, &IAnalysis::getAdid);
}

void SDKManager::ShowRewardedAd(RewardCallback callback) const {
    // Without an advertising adapter the callback is dropped and never called.
    Tell(m_AdvertiseHandler, &IAdvertise::ShowRewardedAd, std::move(callback));
}

void SDKManager::ShowDebugger() const {
    Tell(m_AdvertiseHandler, &IAdvertise::ShowDebugger);
}

void SDKManager::showRobot() const {
    Tell(m_CustomerHandler, &ICustomer::showRobot);
}

void SDKManager::showHelpCenter() const {
    Tell(m_CustomerHandler, &ICustomer::showHelpCenter);
}

void SDKManager::SetUserInfo(const std::string& uid, const std::string& name) const {
    Tell(m_CustomerHandler, &ICustomer::SetUserInfo, uid, name);
}

}  // namespace VARO
