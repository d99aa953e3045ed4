/*
 * Passes bytes from one stream through zlib's gzip codec into another, a buffer at a time.
 * Compress and Decompress each set up a Pump, initialise its codec, arrange for its release on
 * every later exit, and then alternate HasInput and Step until the input ends or the status turns
 * bad. The ByteView forms wrap their bytes in a stream and take the same path. GzipHeader links
 * the rest: Compress takes its time field from it, ProcessHeader stamps that field in, and
 * IsSupportedCompression looks for all eight bytes.
 */
#include "base/utility/default_compression_helper.h"

#include <zlib.h>

#include "base/utility/converter.h"
#include "platform/runtime/memory_stream.h"
#include "platform/runtime/scope_exit.h"
#include "platform/runtime/type_registry.h"

namespace QL {
namespace {

using Platform::Stream;

constexpr std::size_t CachedBytesLength = 4096;
constexpr int TimeOffset = 4;
// The added 16 makes zlib write and expect a gzip wrapper; with the usual MAX_WBITS of 15 the sum
// is 31.
constexpr int GzipWindowBits = 16 + MAX_WBITS;
constexpr int MemoryLevel = 8;
constexpr int UnknownSystem = 255;

/// Carries bytes from one stream through zlib into another.
class Pump {
public:
    Pump(Stream& input, Stream& output) : m_Input(input), m_Output(output) {}

    z_stream* Codec() { return &m_Codec; }

    /// Whether there is input left, reading more when the codec has used up the last.
    bool HasInput() {
        // A refill overwrites the buffer that next_in points into, so it has to wait until the
        // last input is used up.
        if (m_Codec.avail_in == 0) {
            m_Codec.next_in = m_InputBuffer.data();
            m_Codec.avail_in = static_cast<uInt>(m_Input.Read(m_InputBuffer));
        }
        return m_Codec.avail_in > 0;
    }

    /// Runs deflate or inflate once, passes on what came out, and answers its status.
    int Step(int (*code)(z_stream*, int), int flush) {
        m_Codec.next_out = m_OutputBuffer.data();
        m_Codec.avail_out = CachedBytesLength;
        const int status = code(&m_Codec, flush);
        m_Output.Write(ByteView(m_OutputBuffer).first(CachedBytesLength - m_Codec.avail_out));
        return status;
    }

private:
    Stream& m_Input;
    Stream& m_Output;
    // Zeroed, so that zlib uses its own allocator. zlib's state points back here, so a Pump must
    // stay in place between init and end.
    z_stream m_Codec = {};
    std::array<std::uint8_t, CachedBytesLength> m_InputBuffer = {};
    std::array<std::uint8_t, CachedBytesLength> m_OutputBuffer = {};
};

}  // namespace

QL_REGISTER_TYPE(DefaultCompressionHelper);

bool DefaultCompressionHelper::Compress(ByteView bytes, Stream& compressedStream) {
    Platform::ViewStream stream(bytes);
    return Compress(stream, compressedStream);
}

bool DefaultCompressionHelper::Compress(Stream& stream, Stream& compressedStream) try {
    Pump pump(stream, compressedStream);
    if (deflateInit2(pump.Codec(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipWindowBits, MemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    const Platform::ScopeExit end([&] { deflateEnd(pump.Codec()); });

    // Written with the header, not stamped afterwards: the output need not be empty or seekable.
    gz_header header = {.time = Utility::Converter::GetUInt32(GzipHeader, TimeOffset),
                        .os = UnknownSystem};
    // zlib keeps this pointer and reads it in later deflate calls, so the header must outlive
    // them.
    int status = deflateSetHeader(pump.Codec(), &header);
    while (status == Z_OK && pump.HasInput()) {
        status = pump.Step(deflate, Z_NO_FLUSH);
    }
    // With Z_FINISH, Z_OK means that output is still waiting for room. Empty input comes straight
    // here and still yields a complete gzip member.
    while (status == Z_OK) {
        status = pump.Step(deflate, Z_FINISH);
    }
    return status == Z_STREAM_END;
} catch (...) {
    return false;
}

bool DefaultCompressionHelper::Decompress(ByteView bytes, Stream& decompressedStream) {
    Platform::ViewStream stream(bytes);
    return Decompress(stream, decompressedStream);
}

bool DefaultCompressionHelper::Decompress(Stream& stream, Stream& decompressedStream) try {
    Pump pump(stream, decompressedStream);
    if (inflateInit2(pump.Codec(), GzipWindowBits) != Z_OK) {
        return false;
    }
    const Platform::ScopeExit end([&] { inflateEnd(pump.Codec()); });

    int status = Z_OK;
    // Output that found no room stays inside zlib, but the gzip trailer is consumed only after the
    // last of it, so intact data cannot run out of input too early.
    while ((status == Z_OK || status == Z_STREAM_END) && pump.HasInput()) {
        if (status == Z_STREAM_END) {
            // gzip data may be several members in a row.
            inflateReset(pump.Codec());
        }
        status = pump.Step(inflate, Z_NO_FLUSH);
    }
    // Z_OK here means empty input or a member cut short. What was inflated by then stays in the
    // output.
    return status == Z_STREAM_END;
} catch (...) {
    return false;
}

bool DefaultCompressionHelper::IsSupportedCompression(Stream& stream) {
    std::array<std::uint8_t, GzipHeader.size()> start = {};
    return stream.Fill(start) == start.size() && start == GzipHeader;
}

bool DefaultCompressionHelper::IsSupportedCompression(ByteView bytes) {
    return AsText(bytes).starts_with(AsText(GzipHeader));
}

void DefaultCompressionHelper::ProcessHeader(Stream& compressedStream) {
    if (compressedStream.Length() < std::ssize(GzipHeader)) {
        return;
    }
    const std::int64_t position = compressedStream.Position();
    compressedStream.SetPosition(TimeOffset);
    compressedStream.Write(ByteView(GzipHeader).subspan(TimeOffset));
    compressedStream.SetPosition(position);
}

}  // namespace QL
