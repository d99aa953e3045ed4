/*
 * Gives the analytics events compile-time names, so that the code which reports them shares one
 * spelling. Being listed here does not send an event to the attribution service: its text must
 * also be in AttributionDefine::EventNames and have a token in the settings. The format at the end
 * yields one name for each login channel, so "GOOGLE" gives "bindSuccessGOOGLE".
 */
#pragma once

#include <string_view>

/// The names of the analytics events. The services know them by these texts, so those that two
/// constants share must stay the same.
namespace VARO::RecordConstants {

inline constexpr std::string_view s_Agree = "agree";
inline constexpr std::string_view s_Disagree = "disagree";
inline constexpr std::string_view s_AgreeUA = "agreeUA";
inline constexpr std::string_view s_DisagreeUA = "disagreeUA";
inline constexpr std::string_view s_Analstart = "analstart";
inline constexpr std::string_view s_Analyzesucc = "analyzesucc";
inline constexpr std::string_view s_Analyzefailed = "analyzefailed";
inline constexpr std::string_view s_Resourcestart = "resourcestart";
inline constexpr std::string_view s_Resourcefailed = "resourcefailed";
inline constexpr std::string_view s_Loading = "Loading";
inline constexpr std::string_view s_StartLoadAssemble = "startLoadAssemble";
// The same text as s_StartLoadAssemble, so the services receive start and finish as one and the
// same event.
inline constexpr std::string_view s_FinishedLoadAssemble = "startLoadAssemble";
inline constexpr std::string_view s_EnterPreload = "enterPreload";
// Not in AttributionDefine::EventNames, unlike s_EnterPreload. The same holds for the names below
// that end in "Finished" or "Failed".
inline constexpr std::string_view s_ExitPreload = "exitPreload";
inline constexpr std::string_view s_EnterLogin = "enterLogin";
inline constexpr std::string_view s_ChangeAccountLogin = "changeAccountLogin";
inline constexpr std::string_view s_DirectLogin = "directLogin";
inline constexpr std::string_view s_SDKLogin = "sdkLogin";
inline constexpr std::string_view s_SDKLoginFinished = "sdkLoginFinished";
// Case matters: EventNames also holds "accountlogin", which is a different event.
inline constexpr std::string_view s_AccountLogin = "accountLogin";
inline constexpr std::string_view s_AccountLoginFinished = "accountLoginFinished";
inline constexpr std::string_view s_GuestLogin = "guestLogin";
inline constexpr std::string_view s_GuestLoginFinished = "guestLoginFinished";
inline constexpr std::string_view s_LoginWeb = "loginWeb";
inline constexpr std::string_view s_LoginWebFinished = "loginWebFinished";
inline constexpr std::string_view s_Role_create = "role_create";
inline constexpr std::string_view s_CreateGameConnect = "createGameConnect";
inline constexpr std::string_view s_CreateGameConnectFailed = "createGameConnectFailed";
inline constexpr std::string_view s_Auth = "auth";
inline constexpr std::string_view s_AuthFinished = "authFinished";
inline constexpr std::string_view s_Login = "Login";
inline constexpr std::string_view s_YombBind = "yombBind";
// Shares its text with s_YombBind, so both kinds of binding are counted together under "yombBind".
inline constexpr std::string_view s_3rdBind = "yombBind";
/// A format that takes the name of a login channel.
inline constexpr std::string_view s_BindSuccessxxx = "bindSuccess{0}";

}  // namespace VARO::RecordConstants
