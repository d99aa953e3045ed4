#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace QL::Platform {

struct StringHash : std::hash<std::string_view> {
    using is_transparent = void;
};

/// Hash tables that a std::string_view can look into without being copied.
template <class Value>
using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;
using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

}  // namespace QL::Platform
