#pragma once

#include <memory>
#include <optional>

#include "platform/runtime/stream.h"

namespace QL {

/// A codec for Utility::Compression. The operations answer whether they succeeded.
class ICompressionHelper {
public:
    virtual ~ICompressionHelper() = default;

    virtual bool Compress(ByteView bytes, Platform::Stream& compressedStream) = 0;
    virtual bool Compress(Platform::Stream& stream, Platform::Stream& compressedStream) = 0;
    virtual bool Decompress(ByteView bytes, Platform::Stream& decompressedStream) = 0;
    virtual bool Decompress(Platform::Stream& stream, Platform::Stream& decompressedStream) = 0;

    /// Whether the data begin as this helper's output does. The stream's position is not put back.
    [[nodiscard]] virtual bool IsSupportedCompression(Platform::Stream& stream) = 0;
    [[nodiscard]] virtual bool IsSupportedCompression(ByteView bytes) = 0;
};

/// A failure that the helper reports gives false or no bytes, and may leave a part of the output in
/// the stream. A missing helper, a bad range and whatever the helper throws give
/// FrameworkException.
namespace Utility::Compression {

void SetCompressionHelper(std::shared_ptr<ICompressionHelper> helper);

[[nodiscard]] std::optional<Bytes> Compress(ByteView bytes);
[[nodiscard]] std::optional<Bytes> Compress(ByteView bytes, int offset, int length);
[[nodiscard]] std::optional<Bytes> Compress(Platform::Stream& stream);
[[nodiscard]] bool Compress(ByteView bytes, Platform::Stream& compressedStream);
[[nodiscard]] bool Compress(ByteView bytes, int offset, int length,
                            Platform::Stream& compressedStream);
[[nodiscard]] bool Compress(Platform::Stream& stream, Platform::Stream& compressedStream);

[[nodiscard]] std::optional<Bytes> Decompress(ByteView bytes);
[[nodiscard]] std::optional<Bytes> Decompress(ByteView bytes, int offset, int length);
[[nodiscard]] std::optional<Bytes> Decompress(Platform::Stream& stream);
[[nodiscard]] bool Decompress(ByteView bytes, Platform::Stream& decompressedStream);
[[nodiscard]] bool Decompress(ByteView bytes, int offset, int length,
                              Platform::Stream& decompressedStream);
[[nodiscard]] bool Decompress(Platform::Stream& stream, Platform::Stream& decompressedStream);

[[nodiscard]] bool IsSupportedCompression(ByteView bytes);
[[nodiscard]] bool IsSupportedCompression(Platform::Stream& stream);

}  // namespace Utility::Compression
}  // namespace QL
