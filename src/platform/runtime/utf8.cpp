#include "platform/runtime/utf8.h"

namespace QL::Platform::Utf8 {
namespace {

constexpr char32_t SmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};

bool IsCharacter(char32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

}  // namespace

char32_t TakeCharacter(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    text.remove_prefix(1);
    if (lead < 0x80) {
        return lead;
    }
    if (lead < 0xC0 || lead > 0xF7) {
        return Replacement;
    }
    const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = lead & (0x7FU >> length);
    for (int i = 1; i < length; ++i) {
        if (text.empty() || (text.front() & 0xC0) != 0x80) {
            return Replacement;
        }
        value = value << 6 | (text.front() & 0x3F);
        text.remove_prefix(1);
    }
    return value >= SmallestOfLength[length] && IsCharacter(value) ? value : Replacement;
}

void Append(std::string& text, char32_t character) {
    if (character < 0x80) {
        text += static_cast<char>(character);
        return;
    }
    if (!IsCharacter(character)) {
        character = Replacement;
    }
    const int length = character < SmallestOfLength[3]   ? 2
                       : character < SmallestOfLength[4] ? 3
                                                         : 4;
    text += static_cast<char>(0xFF00U >> length | character >> (6 * (length - 1)));
    for (int shift = 6 * (length - 2); shift >= 0; shift -= 6) {
        text += static_cast<char>(0x80 | (character >> shift & 0x3F));
    }
}

std::string Repair(std::string_view text) {
    std::string repaired;
    repaired.reserve(text.size());
    while (!text.empty()) {
        Append(repaired, TakeCharacter(text));
    }
    return repaired;
}

}  // namespace QL::Platform::Utf8
