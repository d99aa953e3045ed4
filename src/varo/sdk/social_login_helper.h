#pragma once

#include "varo/nativebridge/platform_adapters.h"
#include "varo/utility/singleton.h"

namespace VARO {

/// The login with a social network's account. It reports on the event bus, as the host does; a
/// login that fails or is cancelled is only logged.
class SocialLoginHelper final : public PlainSingleton<SocialLoginHelper>, public ILogin {
public:
    void Init() const;

    /// Before the SDK has initialised, both only warn and try Init again.
    void LogInWithRead() const;
    void LogInWithPublish() const;

    void LogOut() const;

    /// Pauses the game while a screen of the SDK covers it.
    static void OnHideGame(bool isGameShown);

    /// SDKManager goes by the operations above, which need no channel's name.
    void Login(const std::string& /*platform*/ = {}) override {}
    void Logout(const std::string& /*platform*/ = {}) override {}
};

}  // namespace VARO
