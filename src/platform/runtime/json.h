#pragma once

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/type.h"

namespace QL::Platform {

/// A JSON tree whose objects keep their fields in order.
using Json = nlohmann::ordered_json;

/// Malformed text, or a value that does not fit its field. The message names the field.
class JsonError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct JsonOptions {
    /// Accept nothing but a record at the top, and no maps inside it.
    bool plainRecordsOnly = false;
    /// Fail on a key that is no field of its record, instead of passing over it.
    bool rejectUnknownKeys = false;
    /// How handles are stored. Without these a handle can only be null.
    std::function<Json(Tracked& target)> writeReference;
    std::function<Tracked*(const Json& json, const Type& target)> readReference;
};

/// Safe on any input: nesting is limited, so that nothing that walks the tree runs out of stack.
/// Text of more than `mostValues` values, where an array or an object counts as one beside each
/// value that it holds, fails as soon as that shows, and the tree never holds more.
[[nodiscard]] Json ParseJson(std::string_view text,
                             std::size_t mostValues = std::numeric_limits<std::size_t>::max());

[[nodiscard]] Json WriteJson(ObjectRef value, const JsonOptions& options = {});

/// Fields that `json` lacks keep their values. After a JsonError `value` may be partly written.
void ReadJson(const Json& json, ObjectRef value, const JsonOptions& options = {});

[[nodiscard]] std::string ToJsonText(ObjectRef value, const JsonOptions& options = {});

/// A new value of `type`, whole or not at all.
[[nodiscard]] std::any FromJsonText(const Type& type, std::string_view text,
                                    const JsonOptions& options = {});

}  // namespace QL::Platform
