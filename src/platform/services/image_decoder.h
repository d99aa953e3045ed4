#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/bytes.h"

namespace QL::Platform {

/// Pixels as RGBA bytes, 8 bits each, row by row from the top.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

/// Turns image files into pixels. Any thread may call.
class IImageDecoder {
public:
    virtual ~IImageDecoder() = default;

    /// Throws std::runtime_error, with the reason, for bytes that are no whole PNG.
    [[nodiscard]] virtual DecodedImage DecodePng(ByteView bytes) = 0;
};

}  // namespace QL::Platform
