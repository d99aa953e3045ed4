#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace QL::Platform {

/// The SDK that logs a player in with a social network's account. Main thread only, and so are its
/// callbacks.
class ISocialLoginSdk {
public:
    enum class Access { Read, Publish };

    /// The error is empty after a login, and also after the user has cancelled one.
    using LoginCallback = std::function<void(const std::string& error)>;

    virtual ~ISocialLoginSdk() = default;

    /// `onDone` comes on failure too. `onGameShown` tells when a screen of the SDK covers the game,
    /// and when it leaves again.
    virtual void Initialize(std::function<void()> onDone,
                            std::function<void(bool isShown)> onGameShown) = 0;
    [[nodiscard]] virtual bool IsInitialized() const = 0;

    /// Tells the network that the application is in use.
    virtual void ReportActivation() = 0;

    virtual void LogIn(Access access, const std::vector<std::string>& permissions,
                       LoginCallback callback) = 0;
    virtual void LogOut() = 0;

    /// Of the current access token; nothing while nobody is logged in.
    [[nodiscard]] virtual std::optional<std::string> UserId() const = 0;
};

}  // namespace QL::Platform
