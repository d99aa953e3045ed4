/*
 * Offers two in-memory streams on top of the position kept by PositionedStream: one owns a growing
 * buffer, the other reads a borrowed view.
 */
#pragma once

#include "platform/runtime/stream.h"

namespace QL::Platform {

/// Owns its bytes and grows as it is written.
class MemoryStream final : public PositionedStream {
public:
    explicit MemoryStream(Bytes bytes = {}) : m_Bytes(std::move(bytes)) {}

    [[nodiscard]] std::size_t Read(ByteSpan buffer) override;
    void Write(ByteView bytes) override;
    [[nodiscard]] std::int64_t Length() const override { return std::ssize(m_Bytes); }

    [[nodiscard]] const Bytes& Contents() const { return m_Bytes; }
    // Callable only on an rvalue, as in `std::move(stream).TakeContents()`, since it moves the
    // bytes out; the position stays as it was.
    [[nodiscard]] Bytes TakeContents() && { return std::move(m_Bytes); }

private:
    Bytes m_Bytes;
};

/// Reads bytes that it borrows. Writing throws std::logic_error.
class ViewStream final : public PositionedStream {
public:
    explicit ViewStream(ByteView bytes) : m_Bytes(bytes) {}

    [[nodiscard]] std::size_t Read(ByteSpan buffer) override;
    void Write(ByteView bytes) override;
    [[nodiscard]] std::int64_t Length() const override { return std::ssize(m_Bytes); }
    [[nodiscard]] bool CanWrite() const override { return false; }

private:
    // The viewed bytes must outlive the stream.
    ByteView m_Bytes;
};

}  // namespace QL::Platform
