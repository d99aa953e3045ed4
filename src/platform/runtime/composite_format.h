#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace QL::Platform {

/// Borrows one value for the length of a formatting call. Besides texts, characters and numbers it
/// takes exceptions, optionals, and whatever has a `ToString`, as a member or beside it.
class FormatArgument {
public:
    template <class T>
    FormatArgument(const T& value) : m_Value(Capture(value)) {}

    /// Numbers take the formats D, F, G, N and X with an optional precision; other values ignore
    /// `format`. Throws std::invalid_argument for a format that does not suit a number.
    void AppendTo(std::string& text, std::string_view format = {}) const;

    struct Integer {
        std::uint64_t bits;
        bool isNegative;
        int size;
    };

private:
    struct Custom {
        const void* value;
        std::string (*toString)(const void* value);
    };

    using Value = std::variant<std::string_view, char32_t, Integer, float, double, Custom>;

    template <class T>
    static Value Capture(const T& value) {
        if constexpr (std::same_as<T, bool>) {
            return value ? "True" : "False";
        } else if constexpr (std::same_as<T, char>) {
            return std::string_view(&value, 1);
        } else if constexpr (std::same_as<T, char16_t> || std::same_as<T, char32_t>) {
            return static_cast<char32_t>(value);
        } else if constexpr (std::integral<T>) {
            return Integer{static_cast<std::uint64_t>(value), value < T(), sizeof(T)};
        } else if constexpr (std::floating_point<T>) {
            return value;
        } else if constexpr (std::is_null_pointer_v<T>) {
            return "";
        } else if constexpr (std::same_as<T, const char*> || std::same_as<T, char*>) {
            return value ? value : "";
        } else if constexpr (std::convertible_to<const T&, std::string_view>) {
            return std::string_view(value);
        } else if constexpr (requires { value.ToString(); }) {
            return Custom{&value, [](const void* v) -> std::string {
                              return static_cast<const T*>(v)->ToString();
                          }};
        } else if constexpr (requires { ToString(value); }) {
            return Custom{&value, [](const void* v) {
                              return std::string(ToString(*static_cast<const T*>(v)));
                          }};
        } else if constexpr (std::derived_from<T, std::exception>) {
            return value.what();
        } else if constexpr (std::is_enum_v<T>) {
            return Capture(+static_cast<std::underlying_type_t<T>>(value));
        } else {
            static_assert(requires { *value; }, "This type has no text form.");
            return value ? Capture(*value) : "";
        }
    }

    Value m_Value;
};

using FormatArguments = std::span<const FormatArgument>;

/// Appends `format` with every {index[,alignment][:format]} replaced; "{{" and "}}" stand for
/// braces. The result never depends on the locale. Throws std::invalid_argument for a malformed
/// format or an index without an argument.
void AppendFormat(std::string& text, std::string_view format, FormatArguments arguments);

/// An object, so that an argument from this namespace does not draw it into calls of other Formats.
inline constexpr auto Format = [](std::string_view format, const auto&... arguments) {
    std::string text;
    AppendFormat(text, format, std::array<FormatArgument, sizeof...(arguments)>{arguments...});
    return text;
};

[[nodiscard]] std::string ToText(const FormatArgument& value);

}  // namespace QL::Platform
