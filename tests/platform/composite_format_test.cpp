/*
 * Compares the texts that Format makes from .NET-style placeholders with the expected ones, and
 * checks that malformed formats raise invalid_argument.
 */
#include "platform/runtime/composite_format.h"

#include <limits>

#include "support/checks.h"

namespace QL::Testing {
namespace {

using Platform::Format;

// Has no ToString, so it is formatted as its number: 7, not the character with that code.
enum class Plain : std::uint8_t { Seven = 7 };
enum class Named { One };

std::string_view ToString(Named /*value*/) {
    return "One";
}

TEST(CompositeFormat, GivesTheExpectedTexts) {
    // Widths count characters, so "更新" gets two spaces to reach 4. Halves round away from zero
    // (0.25 to 0.3, 2.5 to 3), and -0.04 loses its sign with its digits. Negative hex numbers keep
    // the width of their type: FFFF for 16 bits.
    const std::pair<std::string, std::string_view> cases[] = {
        {Format("{1}.{0}.{1}", "A", std::string("B")), "B.A.B"},
        {Format("{{{0}}} }}{{", 1), "{1} }{"},
        {Format("[{0,4}|{0,-4}|{0 , 1}]", "更新"), "[  更新|更新  |更新]"},
        {Format("{0,8:N1}|{1:N1}|{2:N1}", 1234.56F, 1234567, 0.5), " 1,234.6|1,234,567.0|0.5"},
        {Format("{0:N1}|{1:N1}|{2:N1}|{3:N1}", 0.25, 999.95, -0.04, -1000.0),
         "0.3|1,000.0|0.0|-1,000.0"},
        {Format("{0:F0}|{1:F}|{2:N0}", 2.5F, 1e6, 123), "3|1000000.00|123"},
        {Format("{0:x2}|{1:x2}|{2:X}|{3:x}", 10, 0xABC, std::int16_t{-1}, -2),
         "0a|abc|FFFF|fffffffe"},
        {Format("{0:D3}|{1}", -5, std::numeric_limits<std::int64_t>::min()),
         "-005|-9223372036854775808"},
        {Format("{0}|{1}|{2:N1}", 0.1F, 3.0, std::numeric_limits<float>::infinity()),
         "0.1|3|Infinity"},
        {Format("{0}|{1}|{2}|{3}", true, 'c', u'ÿ', std::uint8_t{65}), "True|c|ÿ|65"},
        {Format("{0}|{1}|{2}|{3}", Plain::Seven, Named::One, std::optional<int>(),
                std::optional(2)),
         "7|One||2"},
        {Format("{0}", "{1}"), "{1}"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(text, expected);
    }
    // 309 digits, the point and one decimal.
    EXPECT_EQ(Format("{0:F1}", std::numeric_limits<double>::max()).size(), 311U);
    EXPECT_EQ(Format("{0:F1}", std::numeric_limits<double>::denorm_min()), "0.0");
}

TEST(CompositeFormat, RefusesMalformedFormats) {
    for (const char* format :
         {"{", "}", "{0", "{}", "{a}", "{-1}", "{1}", "{0,}", "{0,x}", "{0x}", "{0:{}", "{0}}",
          "{0:Q}", "{0:N1x}", "{0:N100}", "{0,1000000}", "{99999999999999999999}"}) {
        SCOPED_TRACE(format);
        // One argument is passed, so "{1}" fails for its index while others fail for their syntax.
        EXPECT_RAISES(Format(format, 1), std::invalid_argument);
    }
    EXPECT_RAISES(Format("{0:x2}", 1.5), std::invalid_argument);
}

}  // namespace
}  // namespace QL::Testing
