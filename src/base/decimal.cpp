/*
 * Writes a decimal as text by repeatedly dividing a copy of its mantissa by ten, collecting digits
 * from the right.
 */
#include "base/decimal.h"

namespace QL {

std::string Decimal::ToString() const {
    constexpr decltype(mantissa) Zero = {};
    std::string text;
    // Mantissa 5 with scale 2 continues to "005", so that the result is "0.05".
    for (auto rest = mantissa; rest != Zero || text.size() <= scale;) {
        std::uint64_t remainder = 0;
        for (auto word = rest.rbegin(); word != rest.rend(); ++word) {
            const std::uint64_t dividend = remainder << 32 | *word;
            *word = static_cast<std::uint32_t>(dividend / 10);
            remainder = dividend % 10;
        }
        text.insert(text.begin(), static_cast<char>('0' + remainder));
    }
    if (scale > 0) {
        text.insert(text.size() - scale, ".");
    }
    // Zero never gets a sign.
    return isNegative && mantissa != Zero ? "-" + text : text;
}

}  // namespace QL
