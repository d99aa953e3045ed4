/*
 * Converts texts to and from Base64, with the encoding's name deciding whether anything is
 * converted.
 */
#include "varo/utility/base64.h"

#include "platform/runtime/base64.h"
#include "platform/runtime/utf8.h"

namespace VARO::Base64 {
namespace {

// Only these two spellings count; "utf8" or "Utf-8" leaves the text unconverted.
bool IsUtf8(std::string_view codeType) {
    return codeType == "utf-8" || codeType == "UTF-8";
}

}  // namespace

std::string Encode(std::string_view code, std::string_view codeType) {
    return IsUtf8(codeType) ? QL::Platform::ToBase64(QL::AsBytes(code)) : std::string(code);
}

// Another encoding and malformed input both end as nullopt, and so share one fallback.
std::string Decode(std::string_view code, std::string_view codeType) {
    const auto bytes = IsUtf8(codeType) ? QL::Platform::FromBase64(code) : std::nullopt;
    return bytes ? QL::Platform::Utf8::Repair(QL::AsText(*bytes)) : std::string(code);
}

}  // namespace VARO::Base64
