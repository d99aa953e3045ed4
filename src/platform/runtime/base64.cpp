#include "platform/runtime/base64.h"

#include <openssl/evp.h>

namespace QL::Platform {

std::string ToBase64(ByteView bytes) {
    // The library ends the text with a NUL, which lands on the string's own.
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                    static_cast<int>(bytes.size()));
    return text;
}

std::optional<Bytes> FromBase64(std::string_view text) {
    constexpr std::string_view Alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    // The library takes "=" for a zero digit wherever it stands, so the form is checked here.
    std::string digits(text);
    std::erase_if(digits, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    const std::size_t end = digits.find_first_not_of(Alphabet);
    const std::string padding = end == std::string::npos ? "" : digits.substr(end);
    if (digits.size() % 4 != 0 || !std::string_view("==").starts_with(padding)) {
        return std::nullopt;
    }

    Bytes bytes(digits.size() / 4 * 3);
    EVP_DecodeBlock(bytes.data(), AsBytes(digits).data(), static_cast<int>(digits.size()));
    bytes.resize(bytes.size() - padding.size());
    return bytes;
}

}  // namespace QL::Platform
