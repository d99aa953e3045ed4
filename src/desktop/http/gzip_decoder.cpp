/*
 * Undoes gzip with zlib at the caller's pace: Feed queues coded bytes, and each Take inflates at
 * most one output buffer of 64 KiB from them. m_Used marks how far inflate has come in the queue,
 * so input that one Take leaves over serves the next.
 */
#include "desktop/http/gzip_decoder.h"

#include <stdexcept>
#include <utility>

namespace QL::Desktop::Http {

GzipDecoder::GzipDecoder() {
    constexpr int GzipWindowBits = 16 + MAX_WBITS;
    if (inflateInit2(&m_Codec, GzipWindowBits) != Z_OK) {
        throw std::bad_alloc();
    }
}

GzipDecoder::~GzipDecoder() {
    inflateEnd(&m_Codec);
}

void GzipDecoder::Feed(ByteView coded) {
    m_Input.erase(m_Input.begin(), m_Input.begin() + static_cast<std::ptrdiff_t>(m_Used));
    m_Input.insert(m_Input.end(), coded.begin(), coded.end());
    m_Used = 0;
}

ByteView GzipDecoder::Take() {
    if (m_IsWhole) {
        // gzip data may be several members in a row.
        inflateReset(&m_Codec);
    }
    m_Codec.next_in = m_Input.data() + m_Used;
    m_Codec.avail_in = static_cast<uInt>(m_Input.size() - m_Used);
    m_Codec.next_out = m_Output.data();
    m_Codec.avail_out = static_cast<uInt>(m_Output.size());
    const int status = inflate(&m_Codec, Z_NO_FLUSH);
    // Z_BUF_ERROR only says that inflate could make no progress, as when the input has run out.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
        throw std::runtime_error("The gzip coding of the body is broken.");
    }
    m_Used = m_Input.size() - m_Codec.avail_in;
    m_IsWhole = status == Z_STREAM_END;
    // With the output full, inflate may hold back decoded bytes even though all input is used.
    m_MayHoldMore = !m_IsWhole && m_Codec.avail_out == 0;
    return ByteView(m_Output).first(m_Output.size() - m_Codec.avail_out);
}

}  // namespace QL::Desktop::Http
