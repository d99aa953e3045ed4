#include "base/utility/compression.h"

#include "base/utility/helper_call.h"
#include "base/utility/range_check.h"
#include "platform/runtime/memory_stream.h"
#include "platform/runtime/shared_slot.h"

namespace QL::Utility::Compression {
namespace {

using Platform::Stream;

constexpr std::string_view CompressFailed = "Can not compress with exception '{0}'.";
constexpr std::string_view DecompressFailed = "Can not decompress with exception '{0}'.";

Platform::SharedSlot<ICompressionHelper> s_CompressionHelper;

std::shared_ptr<ICompressionHelper> Helper() {
    auto helper = s_CompressionHelper.Get();
    return helper ? helper : throw FrameworkException("Compressed helper is invalid.");
}

/// A missing helper is reported ahead of a bad range.
ByteView Slice(ByteView bytes, int offset, int length) {
    Helper();
    return CheckedRange(bytes, offset, length);
}

template <class Convert>
std::optional<Bytes> ToBytes(Convert convert) {
    Platform::MemoryStream output;
    return convert(output) ? std::optional(std::move(output).TakeContents()) : std::nullopt;
}

}  // namespace

void SetCompressionHelper(std::shared_ptr<ICompressionHelper> helper) {
    s_CompressionHelper.Set(std::move(helper));
}

std::optional<Bytes> Compress(ByteView bytes) {
    return ToBytes([&](Stream& output) { return Compress(bytes, output); });
}

std::optional<Bytes> Compress(ByteView bytes, int offset, int length) {
    return Compress(Slice(bytes, offset, length));
}

std::optional<Bytes> Compress(Stream& stream) {
    return ToBytes([&](Stream& output) { return Compress(stream, output); });
}

bool Compress(ByteView bytes, Stream& compressedStream) {
    return CallHelper(CompressFailed, [&] { return Helper()->Compress(bytes, compressedStream); });
}

bool Compress(ByteView bytes, int offset, int length, Stream& compressedStream) {
    return Compress(Slice(bytes, offset, length), compressedStream);
}

bool Compress(Stream& stream, Stream& compressedStream) {
    return CallHelper(CompressFailed, [&] { return Helper()->Compress(stream, compressedStream); });
}

std::optional<Bytes> Decompress(ByteView bytes) {
    return ToBytes([&](Stream& output) { return Decompress(bytes, output); });
}

std::optional<Bytes> Decompress(ByteView bytes, int offset, int length) {
    return Decompress(Slice(bytes, offset, length));
}

std::optional<Bytes> Decompress(Stream& stream) {
    return ToBytes([&](Stream& output) { return Decompress(stream, output); });
}

bool Decompress(ByteView bytes, Stream& decompressedStream) {
    return CallHelper(DecompressFailed,
                      [&] { return Helper()->Decompress(bytes, decompressedStream); });
}

bool Decompress(ByteView bytes, int offset, int length, Stream& decompressedStream) {
    return Decompress(Slice(bytes, offset, length), decompressedStream);
}

bool Decompress(Stream& stream, Stream& decompressedStream) {
    return CallHelper(DecompressFailed,
                      [&] { return Helper()->Decompress(stream, decompressedStream); });
}

bool IsSupportedCompression(ByteView bytes) {
    return Helper()->IsSupportedCompression(bytes);
}

bool IsSupportedCompression(Stream& stream) {
    return Helper()->IsSupportedCompression(stream);
}

}  // namespace QL::Utility::Compression
