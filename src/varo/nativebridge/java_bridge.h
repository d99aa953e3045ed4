#pragma once

#include <string_view>
#include <vector>

#include "platform/services/android_host.h"
#include "varo/callback.h"

/// Calls into the Android host (docs/protocols.md). Without a host, and when a call fails, nothing
/// happens, nothing is logged, and the result is the default of its type.
namespace VARO::JavaBridge {

using Platform::HostValue;

/// A method of the current activity.
HostValue FuncCall(std::string_view methodName, const std::vector<HostValue>& param = {});

/// A static method of the host's tool class, which is given the activity.
HostValue ToolsCall(std::string_view methodName);

template <class T>
[[nodiscard]] T ResultAs(const HostValue& result) {
    const T* value = std::get_if<T>(&result);
    return value ? *value : T();
}

template <class T>
[[nodiscard]] T FuncCall(std::string_view methodName, const std::vector<HostValue>& param = {}) {
    return ResultAs<T>(FuncCall(methodName, param));
}

template <class T>
[[nodiscard]] T ToolsCall(std::string_view methodName) {
    return ResultAs<T>(ToolsCall(methodName));
}

}  // namespace VARO::JavaBridge
