#pragma once

#include <memory>

#include "platform/services/device.h"

namespace QL::Desktop {

/// This computer. It has no advertising id and asks for no permissions; an address that is to be
/// opened goes to the log.
[[nodiscard]] std::unique_ptr<Platform::IDevice> MakeDevice();

}  // namespace QL::Desktop
