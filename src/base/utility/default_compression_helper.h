#pragma once

#include <array>

#include "base/utility/compression.h"

namespace QL {

/// gzip with a fixed modification time, so that the first eight bytes tell its output from anything
/// else. It inflates other writers' gzip too. Compress and Decompress never throw: data that are
/// cut short, damaged or followed by something else answer false. Any thread may call.
class DefaultCompressionHelper final : public ICompressionHelper {
public:
    static constexpr std::array<std::uint8_t, 8> GzipHeader = {0x1F, 0x8B, 0x08, 0x00,
                                                               0x19, 0x86, 0x02, 0x20};

    bool Compress(ByteView bytes, Platform::Stream& compressedStream) override;
    bool Compress(Platform::Stream& stream, Platform::Stream& compressedStream) override;
    bool Decompress(ByteView bytes, Platform::Stream& decompressedStream) override;
    bool Decompress(Platform::Stream& stream, Platform::Stream& decompressedStream) override;
    [[nodiscard]] bool IsSupportedCompression(Platform::Stream& stream) override;
    [[nodiscard]] bool IsSupportedCompression(ByteView bytes) override;

    /// Stamps the fixed time into the gzip data at the start of the stream. The position stays.
    static void ProcessHeader(Platform::Stream& compressedStream);
};

}  // namespace QL
