#pragma once

#include <string>
#include <string_view>

/// Base64 of a text's bytes in the named encoding. Both give their input back when it is malformed,
/// and for any encoding but UTF-8, the one that the platform knows.
namespace VARO::Base64 {

[[nodiscard]] std::string Encode(std::string_view code, std::string_view codeType = "utf-8");
[[nodiscard]] std::string Decode(std::string_view code, std::string_view codeType = "utf-8");

}  // namespace VARO::Base64
