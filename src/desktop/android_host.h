#pragma once

#include <functional>
#include <memory>

#include "platform/services/android_host.h"

namespace QL::Desktop {

/// Stands in for the Android host (docs/protocols.md) and claims nothing: it knows no facts, and a
/// login through it fails. It does end the game. A restart calls `restart`, or else ends it too.
[[nodiscard]] std::unique_ptr<Platform::IAndroidHost> MakeAndroidHost(
    std::function<void()> restart = {});

}  // namespace QL::Desktop
