#pragma once

#include <string>

#include "varo/utility/singleton.h"

namespace VARO {

/// The Android host's methods (docs/protocols.md). They fail as JavaBridge does.
class AndroidBridge final : public PlainSingleton<AndroidBridge> {
public:
    /// Makes the object that the host sends its messages to.
    void init() const;

    /// `platform` is the name of a login channel. The host answers with messages.
    void Login(const std::string& platform) const;
    void Logout(const std::string& platform) const;

    void startHome() const;
    void exitGame() const;
    void restartGame() const;
    void gotoSettings() const;

    [[nodiscard]] int getAvailableStorageSize() const;

    /// The API level.
    [[nodiscard]] int getAndroidVersion() const;

    [[nodiscard]] std::string getCurrentLanguage() const;
    [[nodiscard]] std::string getCurrentLanguageUseResources() const;
    [[nodiscard]] bool hasNotchInScreen() const;
    [[nodiscard]] std::string getAndroidId() const;

    /// The advertising id.
    [[nodiscard]] std::string getGaid() const;
};

}  // namespace VARO
