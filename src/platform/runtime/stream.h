#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "platform/runtime/bytes.h"

namespace QL::Platform {

class EndOfStreamError : public std::runtime_error {
public:
    EndOfStreamError() : std::runtime_error("The stream ended before all bytes were read.") {}
};

/// Bytes with a position. A stream serves one thread at a time, and throws when it fails.
class Stream {
public:
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream() = default;

    /// Reads up to the size of `buffer` and answers how much; 0 only at the end.
    [[nodiscard]] virtual std::size_t Read(ByteSpan buffer) = 0;

    /// Writes all of `bytes`. A gap between the end and the position is filled with zeros.
    virtual void Write(ByteView bytes) = 0;

    [[nodiscard]] virtual std::int64_t Length() const = 0;
    [[nodiscard]] virtual std::int64_t Position() const = 0;

    /// May lie beyond the end. Throws std::invalid_argument when negative.
    virtual void SetPosition(std::int64_t position) = 0;

    [[nodiscard]] std::int64_t Remaining() const;

    /// Like Read, but stops short only at the end.
    [[nodiscard]] std::size_t Fill(ByteSpan buffer);

    /// Both throw EndOfStreamError when the stream ends first.
    void ReadExactly(ByteSpan buffer);
    [[nodiscard]] std::uint8_t ReadByte();

    [[nodiscard]] std::optional<std::uint8_t> TryReadByte();
    [[nodiscard]] Bytes ReadToEnd();

    virtual void WriteByte(std::uint8_t value) { Write({&value, 1}); }

    /// Whether Read and Write may be called at all.
    [[nodiscard]] virtual bool CanRead() const { return true; }
    [[nodiscard]] virtual bool CanWrite() const { return true; }
};

/// A stream that keeps its position itself.
class PositionedStream : public Stream {
public:
    [[nodiscard]] std::int64_t Position() const final { return m_Position; }
    void SetPosition(std::int64_t position) final;

protected:
    void Advance(std::size_t count) { m_Position += static_cast<std::int64_t>(count); }

private:
    std::int64_t m_Position = 0;
};

}  // namespace QL::Platform
