#pragma once

#include <functional>
#include <utility>

namespace QL::Platform {}

/// The publishing layer. It stands on the platform alone, runs on the main thread, and reports a
/// failure as a tip, a log entry or a result code instead of throwing it.
namespace VARO {

namespace Platform = QL::Platform;

/// May be empty wherever the layer takes one.
using Callback = std::function<void()>;

/// Calls a copy, if there is anything to call, so that the call may replace the original.
template <class... Parameters, class... Arguments>
void CallIfSet(const std::function<void(Parameters...)>& callback, const Arguments&... arguments) {
    if (callback) {
        std::function<void(Parameters...)>{callback}(arguments...);
    }
}

/// Empties the slot first, so that the callback may start the same operation again.
template <class... Parameters, class... Arguments>
void CallPending(std::function<void(Parameters...)>& slot, const Arguments&... arguments) {
    if (const auto callback = std::exchange(slot, nullptr)) {
        callback(arguments...);
    }
}

}  // namespace VARO
