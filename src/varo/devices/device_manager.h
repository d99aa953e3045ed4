#pragma once

#include <string>
#include <string_view>

#include "varo/utility/singleton.h"

namespace VARO {

/// Facts about the device, in the forms that the account service takes.
class DeviceManager final : public PlainSingleton<DeviceManager> {
public:
    static constexpr std::string_view defaultIdfa = "65AB3335-F7B6-3A42-A5BC-A31739C02804";

    /// Asks for the advertising id, which is kept when it comes unless the user forbids tracking.
    void RequestAID();

    /// The advertising id, or else UUID, or else defaultIdfa.
    [[nodiscard]] std::string GetDeviceIDFA() const;

    /// The same for the life of the installation: the digest of the file "AD_ID", which the first
    /// call writes. Empty, with a warning, when that file cannot be read or written.
    [[nodiscard]] std::string UUID() const;

    [[nodiscard]] std::string GetDeviceId() const;

    /// Both are filtered, and then Base64 unless `useOriginal`.
    [[nodiscard]] std::string GetDeviceModel(bool useOriginal) const;
    [[nodiscard]] std::string GetOperatingSystem(bool useOriginal) const;

    /// With "." in place of every space, "?", "&", "," and "_".
    [[nodiscard]] static std::string StringFilter(std::string text);

    /// Facts of this build, which is the Android one.
    [[nodiscard]] static std::string GetDeviceType() { return "1"; }
    [[nodiscard]] static std::string GetDeviceTypeStr() { return "Android"; }
    [[nodiscard]] static constexpr bool IsAndroid() { return true; }
    [[nodiscard]] static constexpr bool IsiOS() { return false; }
    [[nodiscard]] static constexpr bool IsWindows() { return false; }
    [[nodiscard]] static constexpr bool IsH5() { return false; }
    [[nodiscard]] static constexpr bool IsEditor() { return false; }

    /// The application's identifier, and its persistent data directory.
    [[nodiscard]] std::string GetBundleName() const;
    [[nodiscard]] std::string WritePath() const;

    /// Whether a network can be reached at all, and whether that is a local one.
    [[nodiscard]] bool CheckNetword() const;
    [[nodiscard]] bool IsWifi() const;

    /// The last of the device's, or "127.0.0.1".
    [[nodiscard]] std::string GetIPv4Addr() const;
    [[nodiscard]] std::string IPv4Address() const { return GetIPv4Addr(); }

    void ExitGame() const;
    void Restart() const;

private:
    std::string m_AdvertisingId;
};

}  // namespace VARO
