/*
 * Expands format texts into a string that grows in place. AppendFormat copies the literal parts
 * and hands what stands between braces to AppendItem, which parses index and width, lets the
 * argument append itself and then pads it. Numbers go through NumberFormat to AppendInteger or
 * AppendFloat, and both leave F and N to AppendFixed. The parsing helpers consume their view from
 * the front, so each step sees only what is left. Text appended before an exception stays in the
 * string.
 */
#include "platform/runtime/composite_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/runtime/utf8.h"

namespace QL::Platform {
namespace {

constexpr int MaxIndexOrWidth = 999'999;
constexpr int MaxPrecision = 99;
constexpr int DefaultDecimals = 2;

[[noreturn]] void ThrowMalformed() {
    throw std::invalid_argument("The format text is malformed.");
}

bool Take(std::string_view& text, char c) {
    const bool found = text.starts_with(c);
    text.remove_prefix(found ? 1 : 0);
    return found;
}

void SkipSpaces(std::string_view& text) {
    while (Take(text, ' ')) {
    }
}

// Takes digits from the front and leaves the rest. Parsing as unsigned refuses a minus sign, and a
// missing number, an overflow or a value above `limit` all count as malformed.
int TakeNumber(std::string_view& text, int limit) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || number > static_cast<unsigned>(limit)) {
        ThrowMalformed();
    }
    text.remove_prefix(end - text.data());
    return static_cast<int>(number);
}

struct NumberFormat {
    explicit NumberFormat(std::string_view format) {
        if (format.empty()) {
            return;
        }
        isLowerCase = format[0] >= 'a' && format[0] <= 'z';
        letter = static_cast<char>(isLowerCase ? format[0] - 'a' + 'A' : format[0]);
        format.remove_prefix(1);
        if (!format.empty()) {
            precision = TakeNumber(format, MaxPrecision);
        }
        if (!format.empty()) {
            ThrowMalformed();
        }
    }

    // An empty format keeps this G. Whether a letter suits the value is decided later, in
    // AppendInteger and AppendFloat.
    char letter = 'G';
    bool isLowerCase = false;
    std::optional<int> precision;
};

/// Appends the unsigned decimal text `number` in the F or N format. Rounding works on the digits,
/// halves going up, so that a reader gets what they would on paper: 0.25 is 0.3.
void AppendFixed(std::string& text, bool isNegative, std::string_view number,
                 const NumberFormat& format) {
    const std::size_t decimals = format.precision.value_or(DefaultDecimals);
    const std::size_t point = std::min(number.find('.'), number.size());
    std::string digits(number);
    digits.erase(point, 1);
    // Keeps exactly one digit beyond the wanted decimals, padding with zeros if there are fewer.
    // That digit alone decides the rounding: 0.25 with one decimal becomes "025", then "02" with a
    // carry, then "03".
    digits.resize(point + decimals + 1, '0');

    bool carry = digits.back() >= '5';
    digits.pop_back();
    for (auto digit = digits.rbegin(); carry && digit != digits.rend(); ++digit) {
        carry = *digit == '9';
        *digit = carry ? '0' : static_cast<char>(*digit + 1);
    }
    // The carry ran through every digit: 9.99 with one decimal goes from "99" to "00" and becomes
    // "100", shown as 10.0.
    if (carry) {
        digits.insert(digits.begin(), '1');
    }

    // Checked after rounding, so that -0.001 with two decimals reads 0.00 without a sign.
    if (isNegative && digits.find_first_not_of('0') != std::string::npos) {
        text += '-';
    }
    // Counted from the end, because a carry may have added a digit in front. Without decimals it
    // equals the length, and no point is written.
    const std::size_t whole = digits.size() - decimals;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i == whole) {
            text += '.';
        } else if (format.letter == 'N' && i > 0 && i < whole && (whole - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
}

void AppendInteger(std::string& text, FormatArgument::Integer value, const NumberFormat& format) {
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose magnitude has
    // no signed form.
    const std::uint64_t magnitude = value.isNegative ? 0 - value.bits : value.bits;
    const auto out = std::back_inserter(text);
    if (format.letter == 'X') {
        // Drops the sign extension beyond the value's own size: a one-byte -1 prints as FF, not as
        // sixteen digits.
        const std::uint64_t bits = value.bits & (~std::uint64_t() >> (64 - 8 * value.size));
        fmt::format_to(out, fmt::runtime(format.isLowerCase ? "{:0{}x}" : "{:0{}X}"), bits,
                       format.precision.value_or(0));
    } else if (format.letter == 'F' || format.letter == 'N') {
        AppendFixed(text, value.isNegative, fmt::format_int(magnitude).c_str(), format);
    } else if (format.letter == 'D' || (format.letter == 'G' && !format.precision)) {
        // The sign stands outside the padded width, so -5 in D4 is -0005.
        fmt::format_to(out, "{}{:0{}}", value.isNegative ? "-" : "", magnitude,
                       format.precision.value_or(0));
    } else {
        ThrowMalformed();
    }
}

// Stays a template so that a float keeps its own shortest digits; widened to double, 0.1f would
// show the digits of its rounding error.
template <class Float>
void AppendFloat(std::string& text, Float value, const NumberFormat& format) {
    if (!std::isfinite(value)) {
        text += std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
    } else if (format.letter == 'F' || format.letter == 'N') {
        char digits[512];  // The smallest double has 324 decimals.
        // Without a precision this yields the shortest digits that read back as the same value,
        // and AppendFixed rounds those.
        char* end =
            std::to_chars(digits, std::end(digits), std::abs(value), std::chars_format::fixed).ptr;
        AppendFixed(text, value < 0, {digits, end}, format);
    } else if (format.letter == 'G' && !format.precision) {
        fmt::format_to(std::back_inserter(text), "{}", value);
    } else {
        ThrowMalformed();
    }
}

/// Pads what stands in `text` from `start` on; a negative alignment pads on the right.
void Align(std::string& text, std::size_t start, int alignment) {
    // Counts code points by leaving out UTF-8 continuation bytes, so a two-byte letter takes one
    // column.
    const auto characters = std::count_if(text.begin() + static_cast<std::ptrdiff_t>(start),
                                          text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    if (const auto padding = std::abs(alignment) - characters; padding > 0) {
        text.insert(alignment < 0 ? text.size() : start, padding, ' ');
    }
}

/// `item` is what stands between the braces.
void AppendItem(std::string& text, std::string_view item, FormatArguments arguments) {
    const int index = TakeNumber(item, MaxIndexOrWidth);
    if (index >= std::ssize(arguments)) {
        throw std::invalid_argument("The format text refers to an argument that is not there.");
    }
    SkipSpaces(item);
    int alignment = 0;
    if (Take(item, ',')) {
        SkipSpaces(item);
        const int sign = Take(item, '-') ? -1 : 1;
        alignment = sign * TakeNumber(item, MaxIndexOrWidth);
        SkipSpaces(item);
    }
    // What follows the colon goes to the argument untouched, spaces included. In "0,-6:F1" the
    // index is 0, the alignment -6 and the format "F1".
    if (!item.empty() && !Take(item, ':')) {
        ThrowMalformed();
    }
    const std::size_t start = text.size();
    arguments[index].AppendTo(text, item);
    if (alignment != 0) {
        Align(text, start, alignment);
    }
}

}  // namespace

void FormatArgument::AppendTo(std::string& text, std::string_view format) const {
    std::visit(
        [&]<class T>(const T& value) {
            if constexpr (std::same_as<T, std::string_view>) {
                text += value;
            } else if constexpr (std::same_as<T, char32_t>) {
                Utf8::Append(text, value);
            } else if constexpr (std::same_as<T, Custom>) {
                text += value.toString(value.value);
            } else if constexpr (std::same_as<T, Integer>) {
                AppendInteger(text, value, NumberFormat(format));
            } else {
                AppendFloat(text, value, NumberFormat(format));
            }
        },
        m_Value);
}

void AppendFormat(std::string& text, std::string_view format, FormatArguments arguments) {
    while (true) {
        const std::size_t brace = format.find_first_of("{}");
        text += format.substr(0, brace);
        if (brace == std::string_view::npos) {
            return;
        }
        const char kind = format[brace];
        format.remove_prefix(brace + 1);
        // A doubled brace is one literal brace, which must be settled before an item is looked
        // for.
        if (Take(format, kind)) {
            text += kind;
            continue;
        }
        const std::size_t end = format.find_first_of("{}");
        // Refuses a lone closing brace, an item that never ends and an opening brace inside an
        // item.
        if (kind == '}' || end == std::string_view::npos || format[end] == '{') {
            ThrowMalformed();
        }
        AppendItem(text, format.substr(0, end), arguments);
        format.remove_prefix(end + 1);
    }
}

std::string ToText(const FormatArgument& value) {
    std::string text;
    value.AppendTo(text);
    return text;
}

}  // namespace QL::Platform
