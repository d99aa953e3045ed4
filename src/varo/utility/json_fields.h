#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/json.h"
#include "varo/callback.h"

namespace VARO {

using Platform::Json;

/// A string as itself, null as an empty text, and any other value as JSON.
[[nodiscard]] std::string TextOf(const Json& value);

/// The names of an object's fields with the texts of their values, in their order. Anything but an
/// object has none.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> FieldsOf(const Json& object);

// These throw a JsonError when the field is missing or of another type. It names the field, and
// never its value. A text may come as null, as services write a value that they have none of, and
// reads as the empty text; a number may not.

[[nodiscard]] const Json& FieldOf(const Json& object, const char* name);

/// A string, or null.
[[nodiscard]] std::string StringField(const Json& object, const char* name);

/// A string, null, or the text of a number.
[[nodiscard]] std::string TextField(const Json& object, const char* name);

/// An integer, which may be written as a string.
[[nodiscard]] int IntegerField(const Json& object, const char* name);

}  // namespace VARO
