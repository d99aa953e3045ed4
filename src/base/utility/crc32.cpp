#include "base/utility/crc32.h"

#include <bit>
#include <cstring>

namespace QL::Utility::Verifier {

static_assert(std::endian::native == std::endian::little);

/// Sixteen bytes a step. slices[n][b] is the CRC of the byte b followed by n zero bytes, so the
/// bytes of a step can be looked up independently and their shares combined by XOR.
struct Crc32::Tables {
    static constexpr std::size_t Step = 16;

    explicit Tables(std::uint32_t polynomial) {
        slices[0] = InitializeTable(polynomial);
        for (std::size_t n = 1; n < Step; ++n) {
            for (std::size_t b = 0; b < TableLength; ++b) {
                const std::uint32_t shorter = slices[n - 1][b];
                slices[n][b] = slices[0][shorter & 0xFF] ^ (shorter >> 8);
            }
        }
    }

    [[nodiscard]] std::uint32_t Feed(std::uint32_t value, const std::uint8_t* step) const {
        // Only the first four bytes have to wait for the step before.
        std::uint32_t tail = 0;
        for (std::size_t i = sizeof value; i < Step; ++i) {
            tail ^= slices[Step - 1 - i][step[i]];
        }
        std::uint32_t head = 0;
        std::memcpy(&head, step, sizeof head);
        head ^= value;
        return tail ^ slices[Step - 1][head & 0xFF] ^ slices[Step - 2][head >> 8 & 0xFF] ^
               slices[Step - 3][head >> 16 & 0xFF] ^ slices[Step - 4][head >> 24];
    }

    std::array<Table, Step> slices;
};

Crc32::Crc32(std::uint32_t polynomial, std::uint32_t seed) : m_Seed(seed), m_Hash(seed) {
    // Never destroyed, so that the destructor of a static can still check a file.
    static const auto& s_DefaultTables =
        *new std::shared_ptr(std::make_shared<const Tables>(DefaultPolynomial));
    m_Tables = polynomial == DefaultPolynomial ? s_DefaultTables
                                               : std::make_shared<const Tables>(polynomial);
}

void Crc32::HashCore(ByteView bytes) {
    const Tables& tables = *m_Tables;
    std::uint32_t value = m_Hash;
    for (; bytes.size() >= Tables::Step; bytes = bytes.subspan(Tables::Step)) {
        value = tables.Feed(value, bytes.data());
    }
    m_Hash = CalculateHash(tables.slices[0], value, bytes);
}

Crc32::Table Crc32::InitializeTable(std::uint32_t polynomial) {
    Table table;
    for (std::uint32_t i = 0; i < TableLength; ++i) {
        std::uint32_t entry = i;
        for (int bit = 0; bit < 8; ++bit) {
            entry = (entry >> 1) ^ (entry & 1 ? polynomial : 0);
        }
        table[i] = entry;
    }
    return table;
}

std::uint32_t Crc32::CalculateHash(const Table& table, std::uint32_t value, ByteView bytes) {
    for (const std::uint8_t byte : bytes) {
        value = table[(value ^ byte) & 0xFF] ^ (value >> 8);
    }
    return value;
}

}  // namespace QL::Utility::Verifier
