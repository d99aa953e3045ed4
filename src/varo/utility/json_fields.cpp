/*
 * Reads typed values out of parsed JSON. The strict readers get a field through FieldOf, which
 * settles whether it exists, and convert it with TextOf. Their failures go through Expect, which
 * puts the field's name in the error.
 */
#include "varo/utility/json_fields.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/runtime/composite_format.h"

namespace VARO {
namespace {

void Expect(bool holds, const char* name, std::string_view problem) {
    if (!holds) {
        throw Platform::JsonError(Platform::Format("Field '{0}' {1}.", name, problem));
    }
}

}  // namespace

std::string TextOf(const Json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    // Invalid UTF-8 is replaced, where the library's default would throw. The number 12 gives
    // "12".
    return value.is_null() ? "" : value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<std::pair<std::string, std::string>> FieldsOf(const Json& object) {
    std::vector<std::pair<std::string, std::string>> fields;
    // Without this check an array would come out with its indexes as names.
    if (object.is_object()) {
        for (const auto& field : object.items()) {
            fields.emplace_back(field.key(), TextOf(field.value()));
        }
    }
    return fields;
}

const Json& FieldOf(const Json& object, const char* name) {
    const auto field = object.find(name);
    // On a value that is no object, find gives the end too, so that also counts as missing.
    Expect(field != object.end(), name, "is missing");
    return *field;
}

std::string StringField(const Json& object, const char* name) {
    const Json& value = FieldOf(object, name);
    Expect(value.is_string() || value.is_null(), name, "must be a text");
    return TextOf(value);
}

std::string TextField(const Json& object, const char* name) {
    const Json& value = FieldOf(object, name);
    // The number 7 gives "7"; whatever is no number is left to StringField, which rejects
    // booleans, arrays and objects.
    return value.is_number() ? TextOf(value) : StringField(object, name);
}

int IntegerField(const Json& object, const char* name) {
    const std::string text = TextOf(FieldOf(object, name));
    const char* last = text.data() + text.size();
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), last, number);
    // Both 42 and "42" pass. "12a" and 1.5 stop before the end, null leaves no digits, and a
    // number too large for int sets the error.
    Expect(error == std::errc() && end == last, name, "must be an integer");
    return number;
}

}  // namespace VARO
