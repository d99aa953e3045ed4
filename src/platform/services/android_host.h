#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace QL::Platform {

class IHostObject;

/// An argument or a result of a call into the host. A method without a result gives the first.
using HostValue = std::variant<std::monostate, bool, int, std::string, IHostObject*>;

/// An object inside the Android host. A call blocks, and throws when the host has no such method or
/// the method fails.
class IHostObject {
public:
    virtual ~IHostObject() = default;

    virtual HostValue Call(std::string_view method, std::span<const HostValue> arguments) = 0;

    /// Calls a static method of the object's class.
    virtual HostValue CallStatic(std::string_view method, std::span<const HostValue> arguments) = 0;
};

/// The Android application that the game runs in. Main thread only.
class IAndroidHost {
public:
    virtual ~IAndroidHost() = default;

    /// Null when there is none.
    [[nodiscard]] virtual std::unique_ptr<IHostObject> CurrentActivity() = 0;

    /// Made without arguments. Null when the host has no such class.
    [[nodiscard]] virtual std::unique_ptr<IHostObject> NewObject(std::string_view className) = 0;
};

/// The host's way back, from any thread: the next frame calls `method` on the scene object of that
/// name (see CallByName), and logs an error when there is none.
void PostHostMessage(std::string objectName, std::string method, std::string argument);

}  // namespace QL::Platform
