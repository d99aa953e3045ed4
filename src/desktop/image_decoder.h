#pragma once

#include <memory>

#include "platform/services/image_decoder.h"

namespace QL::Desktop {

/// Pictures through SDL2_image, for the host to install. Any thread may call it. A PNG of more than
/// 8192 pixels a side is refused before it is inflated.
[[nodiscard]] std::unique_ptr<Platform::IImageDecoder> MakeImageDecoder();

}  // namespace QL::Desktop
