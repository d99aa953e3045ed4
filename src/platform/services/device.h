#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace QL::Platform {

struct DeviceFacts {
    /// As its owner has named it.
    std::string name;
    std::string model;
    /// "Handheld" or "Desktop".
    std::string type;
    std::string operatingSystem;
    /// The same on every run of this application on this device.
    std::string uniqueIdentifier;
};

enum class NetworkReachability { None, CarrierData, LocalArea };

/// The device and its operating system. Main thread only.
class IDevice {
public:
    using AdvertisingIdCallback = std::function<void(const std::string& id, bool mayTrack)>;

    virtual ~IDevice() = default;

    [[nodiscard]] virtual DeviceFacts Facts() const = 0;
    [[nodiscard]] virtual NetworkReachability Reachability() const = 0;

    /// The device's own IPv4 and IPv6 addresses, in their text forms.
    [[nodiscard]] virtual std::vector<std::string> Addresses() const = 0;

    /// Answers in a later frame, or never on a device that has no such id.
    virtual void RequestAdvertisingId(AdvertisingIdCallback callback) = 0;

    [[nodiscard]] virtual bool HasPermission(std::string_view permission) const = 0;

    /// Shows the system's dialog. The application regains the focus once the user has answered.
    virtual void RequestPermission(std::string_view permission) = 0;

    /// Hands the address to the application that the system has for it.
    virtual void OpenUrl(const std::string& url) = 0;
};

}  // namespace QL::Platform
