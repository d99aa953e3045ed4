#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/runtime/bytes.h"

namespace QL::Utility::Verifier {

/// A running CRC-32; by default the one of gzip and PNG. A hasher serves one thread at a time.
class Crc32 {
public:
    static constexpr int TableLength = 256;
    static constexpr std::uint32_t DefaultPolynomial = 0xEDB88320;
    static constexpr std::uint32_t DefaultSeed = 0xFFFFFFFF;

    using Table = std::array<std::uint32_t, TableLength>;

    /// Cheap for the default polynomial, whose tables are shared.
    explicit Crc32(std::uint32_t polynomial = DefaultPolynomial, std::uint32_t seed = DefaultSeed);

    void Initialize() { m_Hash = m_Seed; }
    void HashCore(ByteView bytes);

    /// The CRC of what has been fed so far. More may be fed afterwards.
    [[nodiscard]] std::uint32_t HashFinal() const { return ~m_Hash; }

    [[nodiscard]] static Table InitializeTable(std::uint32_t polynomial);

    /// Feeds `bytes` to the running `value` one at a time.
    [[nodiscard]] static std::uint32_t CalculateHash(const Table& table, std::uint32_t value,
                                                     ByteView bytes);

private:
    struct Tables;

    std::shared_ptr<const Tables> m_Tables;
    std::uint32_t m_Seed;
    std::uint32_t m_Hash;
};

}  // namespace QL::Utility::Verifier
