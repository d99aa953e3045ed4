#pragma once

#include <string>

namespace VARO {

/// The host application, whichever system it runs on.
class IPlatform {
public:
    virtual ~IPlatform() = default;

    virtual void InitPlatform() = 0;
    virtual void EnterGame() = 0;
    virtual void QuitGame() = 0;
    virtual void RestartGame() = 0;

    /// Opens the store's page on which the application can be rated.
    virtual void gotoAppraise(const std::string& appId) = 0;

    [[nodiscard]] virtual std::string getCurLang() const = 0;
    [[nodiscard]] virtual bool hasNotchInScreen() const = 0;

    /// The advertising id, and the system's own id for the device.
    [[nodiscard]] virtual std::string getAdid() const = 0;
    [[nodiscard]] virtual std::string getAnotherId() const = 0;
};

/// `platform` is the name of a login channel. The results come on the event bus.
class ILogin {
public:
    virtual ~ILogin() = default;

    virtual void Login(const std::string& platform = {}) = 0;
    virtual void Logout(const std::string& platform = {}) = 0;
};

/// What is left of both on a system without a host to ask.
class PlatformAdapter : public IPlatform, public ILogin {
public:
    void InitPlatform() override {}
    void EnterGame() override {}
    void QuitGame() override {}

    /// Only quits; the player starts the game again.
    void RestartGame() override;

    void gotoAppraise(const std::string& /*appId*/) override {}
    [[nodiscard]] std::string getCurLang() const override { return {}; }
    [[nodiscard]] bool hasNotchInScreen() const override { return false; }
    [[nodiscard]] std::string getAdid() const override { return {}; }
    [[nodiscard]] std::string getAnotherId() const override { return {}; }

    void Login(const std::string& /*platform*/ = {}) override {}
    void Logout(const std::string& /*platform*/ = {}) override {}
};

class AndroidHelper final : public PlatformAdapter {
public:
    void InitPlatform() override;
    void QuitGame() override;
    void RestartGame() override;
    void gotoAppraise(const std::string& appId) override;
    [[nodiscard]] std::string getCurLang() const override;
    [[nodiscard]] bool hasNotchInScreen() const override;
    [[nodiscard]] std::string getAdid() const override;
    [[nodiscard]] std::string getAnotherId() const override;

    void Login(const std::string& platform = {}) override;
    void Logout(const std::string& platform = {}) override;
};

class IOSHelper final : public PlatformAdapter {
public:
    void gotoAppraise(const std::string& appId) override;
};

class WindowsHelper final : public PlatformAdapter {
public:
    [[nodiscard]] std::string getCurLang() const override { return "CN"; }
};

}  // namespace VARO
