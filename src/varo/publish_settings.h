#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/runtime/type_traits.h"
#include "varo/callback.h"

namespace VARO {

/// From the name of an event to what an analytics service knows it by.
using EventTable = std::map<std::string, std::string, std::less<>>;

/// The account service of each environment: a scheme and a host, without a "/" at the end.
struct WebAddresses {
    std::string lan;
    std::string wan;
    std::string wanTest;

    static void Describe(Platform::TypeBuilder& type);
};

struct StoreSettings {
    /// In both addresses "{0}" stands for the application's id at that store.
    std::string androidPage;
    std::string iosReviewPage;
    std::string iosAppId;

    static void Describe(Platform::TypeBuilder& type);
};

struct AttributionDefine {
    // clang-format off
    /// The events that go to the attribution service. Others are not sent, whatever the settings
    /// say.
    static constexpr std::array<std::string_view, 37> EventNames = {
        "Login", "agree", "disagree", "accesssure",
        "analstart", "analyzesucc", "analyzefailed", "resourcestart",
        "resourcefailed", "Loading", "guestsucc", "Visitorlogin",
        "accountreg", "registerID", "accountfinish", "accountlogin",
        "Registration", "agreeUA", "disagreeUA", "startLoadAssemble",
        "enterPreload", "enterLogin", "changeAccountLogin", "directLogin",
        "sdkLogin", "accountLogin", "guestLogin", "loginWeb",
        "createGameConnect", "auth", "role_create", "yombBind",
        "bindSuccessOSKARET", "bindSuccessWEIXIN", "bindSuccessAPPLE_ID", "bindSuccessGOOGLE",
        "bindSuccessFACEBOOK",
    };
    // clang-format on

    std::string Token;
    /// The account's token of each event, by its name. An event without one is not sent.
    EventTable EventTokens;

    static void Describe(Platform::TypeBuilder& type);
};

struct AdMediationDefine {
    std::string SdkKey;
    std::string RewardedAdUnitId;

    static void Describe(Platform::TypeBuilder& type);
};

struct CustomerServiceDefine {
    static constexpr const char* Robot_Entrance = "E001";
    static constexpr const char* HelpCenter_Entrance = "E002";

    std::string AppKey;
    std::string Domain;
    std::string Android_AppId;
    std::string iOS_AppId;

    static void Describe(Platform::TypeBuilder& type);
};

/// The publisher's addresses and accounts, which differ from build to build (docs/formats.md).
struct PublishSettings {
    WebAddresses accountService;
    /// The longest answer of the account service, in bytes. A longer one is cut off and refused.
    /// It bounds the values that an answer may hold too (WebManager::MostAnswerValues).
    std::uint64_t accountAnswerLimit = std::uint64_t{1} << 20;
    StoreSettings stores;
    AttributionDefine attribution;
    AdMediationDefine adMediation;
    CustomerServiceDefine customerService;

    static void Describe(Platform::TypeBuilder& type);
};

/// The host fills them in before it loads the first scene.
[[nodiscard]] PublishSettings& GetPublishSettings();

}  // namespace VARO
