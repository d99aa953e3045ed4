#pragma once

#include <map>
#include <string_view>

namespace QL::Localization {

using LangMap = std::map<std::string_view, std::string_view>;

/// The texts that the launch needs before anything has been downloaded. Both have the same keys.
namespace PreHotfixDefine {

[[nodiscard]] const LangMap& LangMap_CN();
[[nodiscard]] const LangMap& LangMap_TW();

}  // namespace PreHotfixDefine
}  // namespace QL::Localization
