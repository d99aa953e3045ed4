#pragma once

#include <memory>

#include "platform/runtime/stream.h"

namespace QL::Platform {

/// Reads a stretch of another stream as if it were all there is. Writing throws std::logic_error.
class SliceStream final : public PositionedStream {
public:
    /// Throws EndOfStreamError when `whole` does not reach that far.
    SliceStream(std::unique_ptr<Stream> whole, std::int64_t offset, std::int64_t length);

    [[nodiscard]] std::size_t Read(ByteSpan buffer) override;
    void Write(ByteView bytes) override;
    [[nodiscard]] std::int64_t Length() const override { return m_Length; }
    [[nodiscard]] bool CanWrite() const override { return false; }

private:
    std::unique_ptr<Stream> m_Whole;
    std::int64_t m_Offset;
    std::int64_t m_Length;
};

}  // namespace QL::Platform
