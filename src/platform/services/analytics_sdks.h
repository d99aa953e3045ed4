#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QL::Platform {

/// Names and values, in their order.
using EventParameters = std::vector<std::pair<std::string, std::string>>;

/// The SDK that tells which campaign brought a player. Main thread only.
class IAttributionSdk {
public:
    enum class Environment { Test, Production };
    enum class LogLevel { Errors, Verbose };

    struct Revenue {
        float amount = 0;
        std::string currency;
    };

    struct Event {
        std::string token;
        /// Passed on to the publisher's own servers.
        EventParameters callbackParameters;
        std::optional<Revenue> revenue;
    };

    virtual ~IAttributionSdk() = default;

    virtual void Start(const std::string& appToken, Environment environment, LogLevel logLevel) = 0;
    virtual void Track(const Event& event) = 0;

    /// The SDK's own id for the device; empty while it has none.
    [[nodiscard]] virtual std::string DeviceId() const = 0;
};

/// The SDK that counts what happens in the application. Main thread only.
class IAppAnalyticsSdk {
public:
    /// Gets nothing when the SDK is available, and otherwise its status. Any thread may run it.
    using CheckCallback = std::function<void(const std::optional<std::string>& problem)>;

    virtual ~IAppAnalyticsSdk() = default;

    /// Checks what the SDK needs of the device, and mends what it can.
    virtual void CheckDependencies(CheckCallback callback) = 0;

    virtual void Log(const std::string& eventName, const EventParameters& parameters) = 0;
};

}  // namespace QL::Platform
