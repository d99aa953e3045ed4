/*
 * Converts between described values and JSON trees or text. A converter made for each call
 * switches on the kind of a value's type and recurses through records, containers and optionals,
 * reaching the data through the type's traits. It keeps the path of steps that led to the current
 * value, so that a failure deep inside can name the field. The options decide how handles are
 * stored and which types and keys are refused.
 */
#include "platform/runtime/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/runtime/composite_format.h"

namespace QL::Platform {
namespace {

/// Calls `action` with a zero of the integer type that `traits` describes.
template <class Action>
auto WithIntegerType(const TypeTraits& traits, Action action) {
    // The zero only carries its type to a generic action, which can then copy, check or convert at
    // the right width. Any size other than 1, 2 or 4 is taken as 8 bytes.
    const bool isSigned = traits.kind == TypeKind::Signed;
    switch (traits.size) {
        case 1: return isSigned ? action(std::int8_t()) : action(std::uint8_t());
        case 2: return isSigned ? action(std::int16_t()) : action(std::uint16_t());
        case 4: return isSigned ? action(std::int32_t()) : action(std::uint32_t());
        default: return isSigned ? action(std::int64_t()) : action(std::uint64_t());
    }
}

/// Goes through the shortest text, so that 0.1f is stored as 0.1. JSON has no numbers that are not
/// finite; those are stored as their texts.
template <class Float>
Json WriteFloat(Float value) {
    std::string text = ToText(value);
    if (!std::isfinite(value)) {
        return text;
    }
    double wide = 0;
    // Widening 0.1f directly would give 0.10000000149011612. Its shortest text "0.1", parsed as a
    // double, gives the double that prints as 0.1 again.
    std::from_chars(text.data(), text.data() + text.size(), wide);
    return wide;
}

/// Walks a value and its JSON form side by side, and knows the way it took for error messages.
class Converter {
public:
    explicit Converter(const JsonOptions& options) : m_Options(options) {}

    Json Write(ObjectRef value) {
        const TypeTraits& traits = CheckedTraits(value.GetType());
        const void* address = value.Address();
        switch (traits.kind) {
            case TypeKind::Boolean: return value.As<bool>();
            case TypeKind::Signed:
            case TypeKind::Unsigned:
                return WithIntegerType(traits, [&](auto number) {
                    // The field is reached by address and copied as bytes, so its declared type
                    // need not be the very integer type picked by size.
                    std::memcpy(&number, address, sizeof number);
                    return Json(number);
                });
            case TypeKind::Float:
                return traits.size == sizeof(float) ? WriteFloat(value.As<float>())
                                                    : WriteFloat(value.As<double>());
            case TypeKind::Text: return value.As<std::string>();
            case TypeKind::Record: return WriteRecord(value);
            case TypeKind::Reference: return WriteReference(traits.getTarget(address));
            default: return WriteContainer(traits, address);
        }
    }

    void Read(const Json& json, ObjectRef value) {
        const TypeTraits& traits = CheckedTraits(value.GetType());
        switch (traits.kind) {
            case TypeKind::Boolean:
                Expect(json.is_boolean(), "true or false");
                value.As<bool>() = json.get<bool>();
                return;
            case TypeKind::Signed:
            case TypeKind::Unsigned: return ReadInteger(json, traits, value.Address());
            case TypeKind::Float: return ReadFloat(json, value);
            case TypeKind::Text:
                Expect(json.is_string() || json.is_null(), "a text");
                // A null text reads as an empty one, so null and "" can not be told apart
                // afterwards.
                value.As<std::string>() = json.is_null() ? "" : json.get<std::string>();
                return;
            case TypeKind::Record: return ReadRecord(json, value);
            case TypeKind::Reference:
                return traits.setTarget(value.Address(), ReadReference(json, traits.element()));
            default: return ReadContainer(json, traits, value.Address());
        }
    }

private:
    [[noreturn]] void Fail(std::string_view problem) const {
        std::string path;
        // Joins the steps with dots: "items", "2" and "name" give "items.2.name". An empty path
        // means that the top value itself is at fault.
        for (const std::string& step : m_Path) {
            path += (path.empty() ? "" : ".") + step;
        }
        throw JsonError(path.empty() ? Format("The value {0}.", problem)
                                     : Format("Field '{0}' {1}.", path, problem));
    }

    void Expect(bool holds, std::string_view expected) const {
        if (!holds) {
            Fail(Format("must be {0}", expected));
        }
    }

    // Both directions call this before they touch a value, so a type that can not be converted
    // fails with its path.
    [[nodiscard]] const TypeTraits& CheckedTraits(const Type& type) const {
        const TypeKind kind = type.Traits().kind;
        if (kind == TypeKind::Opaque) {
            Fail(Format("has the type '{0}', which lists no fields", type));
        }
        // With no steps taken yet the value is the top one and must be a record; further down only
        // maps are refused, while lists, optionals and nested records pass.
        if (m_Options.plainRecordsOnly &&
            (m_Path.empty() ? kind != TypeKind::Record : kind == TypeKind::Map)) {
            Fail("is not a plain record");
        }
        return type.Traits();
    }

    Json WriteAt(std::string step, ObjectRef value) {
        m_Path.push_back(std::move(step));
        Json json = Write(value);
        // Not reached when Write throws. The path then stays as it was at the failure, which does
        // no harm because a converter serves a single call.
        m_Path.pop_back();
        return json;
    }

    void ReadAt(std::string step, const Json& json, ObjectRef value) {
        m_Path.push_back(std::move(step));
        Read(json, value);
        m_Path.pop_back();
    }

    Json WriteRecord(ObjectRef record) {
        Json json = Json::object();
        // Follows the order of the type's field list, which the ordered JSON object keeps.
        for (const Field& field : record.GetType().Fields()) {
            json[field.name] = WriteAt(field.name, record.FieldOf(field));
        }
        return json;
    }

    void ReadRecord(const Json& json, ObjectRef record) {
        Expect(json.is_object(), "an object");
        const std::vector<Field>& fields = record.GetType().Fields();
        // Goes by the keys present, not by the fields, so a field without a key is left untouched.
        for (const auto& entry : json.items()) {
            const auto field = std::ranges::find(fields, entry.key(), &Field::name);
            if (field != fields.end()) {
                ReadAt(field->name, entry.value(), record.FieldOf(*field));
            } else if (m_Options.rejectUnknownKeys) {
                // Pushed only for the message, which then names the unknown key. Fail throws, so
                // nothing needs to pop it.
                m_Path.push_back(entry.key());
                Fail("is unknown");
            }
        }
    }

    Json WriteContainer(const TypeTraits& traits, const void* container) {
        // An optional starts out as null and stays so unless forEach visits an item.
        Json json = traits.kind == TypeKind::List  ? Json::array()
                    : traits.kind == TypeKind::Map ? Json::object()
                                                   : Json();
        traits.forEach(container, [&](std::string_view key, const void* address) {
            // ObjectRef takes a mutable address, but Write only reads through it.
            const ObjectRef item(traits.element(), const_cast<void*>(address));
            if (traits.kind == TypeKind::List) {
                // The size before the insertion is the new item's index, which serves as its step
                // in the path.
                json.push_back(WriteAt(std::to_string(json.size()), item));
            } else if (traits.kind == TypeKind::Map) {
                // The keys are unique already; the object's own insertion would search for each.
                Json::object_t::Container& members = json.get_ref<Json::object_t&>();
                members.emplace_back(key, WriteAt(std::string(key), item));
            } else {
                // An optional adds no step, so an error inside it names the field that holds it.
                json = Write(item);
            }
        });
        return json;
    }

    void ReadContainer(const Json& json, const TypeTraits& traits, void* container) {
        // Old contents go first, so reading replaces a container and does not merge into it. Null
        // leaves it empty, whether it is a list, a map or an optional.
        traits.clear(container);
        if (json.is_null()) {
            return;
        }
        if (traits.kind == TypeKind::Optional) {
            traits.add(container, {}, [&](void* item) { Read(json, {traits.element(), item}); });
            return;
        }
        const bool isList = traits.kind == TypeKind::List;
        Expect(isList ? json.is_array() : json.is_object(), isList ? "an array" : "an object");
        for (const auto& entry : json.items()) {
            // For an array, items() gives the index as the key, "0", "1" and so on, so lists and
            // maps share this loop and its error paths.
            traits.add(container, entry.key(), [&](void* item) {
                ReadAt(entry.key(), entry.value(), {traits.element(), item});
            });
        }
    }

    void ReadInteger(const Json& json, const TypeTraits& traits, void* address) const {
        // A number written with a fraction or an exponent, such as 3.0, is parsed as floating
        // point and refused here, even when its value is whole.
        Expect(json.is_number_integer(), "an integer");
        WithIntegerType(traits, [&]<class Integer>(Integer number) {
            // JSON numbers are held as unsigned or signed 64-bit values, and each must be checked
            // as what it is. For an 8-bit unsigned field, 300 fails the first test and -1 the
            // second. Checking before the conversion matters because get would silently cut the
            // number down.
            if (json.is_number_unsigned() ? !std::in_range<Integer>(json.get<std::uint64_t>())
                                          : !std::in_range<Integer>(json.get<std::int64_t>())) {
                Fail("is out of range");
            }
            number = json.get<Integer>();
            std::memcpy(address, &number, sizeof number);
        });
    }

    void ReadFloat(const Json& json, ObjectRef value) const {
        // Stays in place when the text is "NaN", the one case that neither branch below handles.
        double number = std::numeric_limits<double>::quiet_NaN();
        if (json == "Infinity" || json == "-Infinity") {
            number = (json == "Infinity" ? 1 : -1) * std::numeric_limits<double>::infinity();
        } else if (json != "NaN") {
            // Integers count as numbers too, so 3 reads as 3.0.
            Expect(json.is_number(), "a number");
            number = json.get<double>();
        }
        if (value.GetType() == TypeOf<double>()) {
            value.As<double>() = number;
            return;
        }
        const auto narrow = static_cast<float>(number);
        // A finite number such as 1e300 turns into infinity as a float and is refused, while an
        // infinity that was asked for passes.
        if (std::isinf(narrow) && !std::isinf(number)) {
            Fail("is out of range");
        }
        value.As<float>() = narrow;
    }

    Json WriteReference(Tracked* target) const {
        // Without a callback to store it, a handle that points to something fails; a null one is
        // written as null either way.
        Expect(!target || m_Options.writeReference, "null");
        return target ? m_Options.writeReference(*target) : Json();
    }

    [[nodiscard]] Tracked* ReadReference(const Json& json, const Type& type) const {
        if (json.is_null()) {
            return nullptr;
        }
        Expect(m_Options.readReference != nullptr, "null");
        Tracked* target = m_Options.readReference(json, type);
        // The callback reports an unknown target by returning null. That is an error, so only a
        // JSON null can produce a null handle.
        if (!target) {
            Fail(Format("refers to no '{0}'", type));
        }
        return target;
    }

    // Held by reference: the options must outlive the converter, which is a temporary in both
    // callers.
    const JsonOptions& m_Options;
    std::vector<std::string> m_Path;
};

}  // namespace

Json WriteJson(ObjectRef value, const JsonOptions& options) {
    return Converter(options).Write(value);
}

void ReadJson(const Json& json, ObjectRef value, const JsonOptions& options) {
    Converter(options).Read(json, value);
}

std::string ToJsonText(ObjectRef value, const JsonOptions& options) {
    try {
        return WriteJson(value, options).dump();
    } catch (const Json::type_error&) {
        // dump throws this error for text that is not UTF-8. It becomes a JsonError so that
        // callers have one type to catch.
        throw JsonError("A text is not valid UTF-8.");
    }
}

std::any FromJsonText(const Type& type, std::string_view text, const JsonOptions& options) {
    // Tested before parsing, so a type that can not be made fails whatever the text holds.
    if (!type.Traits().makeValue) {
        throw JsonError(Format("Type '{0}' can not be read from JSON.", type));
    }
    const Json json = ParseJson(text);
    // The value is filled inside makeValue, so an exception from reading leaves the caller with no
    // half-read result.
    return type.Traits().makeValue([&](void* value) { ReadJson(json, {type, value}, options); });
}

}  // namespace QL::Platform
