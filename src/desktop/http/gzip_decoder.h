#pragma once

#include <array>

#include <zlib.h>

#include "platform/runtime/bytes.h"

namespace QL::Desktop::Http {

/// Undoes a gzip content coding piece by piece. libcurl's own decoder would not do: it cannot
/// pause inside a piece that inflates a thousandfold, and takes a stream that breaks off for whole.
class GzipDecoder {
public:
    GzipDecoder();
    GzipDecoder(const GzipDecoder&) = delete;
    GzipDecoder& operator=(const GzipDecoder&) = delete;
    ~GzipDecoder();

    void Feed(ByteView coded);

    /// Whether Take has nothing more to give until more is fed.
    [[nodiscard]] bool IsDrained() const { return m_Used == m_Input.size() && !m_MayHoldMore; }

    /// Whether what was fed so far ends where a gzip stream ends.
    [[nodiscard]] bool IsWhole() const { return m_IsWhole; }

    /// The next decoded bytes, good until the next call. Throws std::runtime_error for bad data.
    [[nodiscard]] ByteView Take();

private:
    z_stream m_Codec = {};
    Bytes m_Input;
    std::size_t m_Used = 0;
    std::array<std::uint8_t, 65536> m_Output = {};
    bool m_MayHoldMore = false;
    bool m_IsWhole = false;
};

}  // namespace QL::Desktop::Http
