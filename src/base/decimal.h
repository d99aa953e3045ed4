#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace QL {

/// A 128-bit decimal number: a 96-bit integer divided by ten to the power of `scale`.
struct Decimal {
    /// The least significant word first.
    std::array<std::uint32_t, 3> mantissa = {};
    std::uint8_t scale = 0;
    bool isNegative = false;

    /// With all `scale` decimals, as in "-12.50".
    [[nodiscard]] std::string ToString() const;
};

}  // namespace QL
