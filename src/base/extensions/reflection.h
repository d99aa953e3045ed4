#pragma once

#include <any>
#include <array>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/runtime/type.h"

/// Reaches the non-public members that an object's own class lists in its `Describe`. A member that
/// is missing does nothing and reads as T(); a value of the wrong type throws std::bad_cast.
namespace QL::Reflection {
namespace Detail {

using Kind = Platform::PrivateMember::Kind;

[[nodiscard]] std::any Get(Platform::ObjectRef instance, Kind kind, std::string_view name);
void Set(Platform::ObjectRef instance, Kind kind, std::string_view name, const std::any& value);
std::any Call(Platform::ObjectRef instance, std::string_view name,
              std::span<const std::any> parameters);

template <class T>
T Unbox([[maybe_unused]] const std::any& value) {
    if constexpr (!std::is_void_v<T>) {
        return value.has_value() ? std::any_cast<T>(value) : T();
    }
}

}  // namespace Detail

void SetPrivateField(auto& instance, std::string_view fieldName, const std::any& value) {
    Detail::Set(Platform::ObjectRef::To(instance), Detail::Kind::Field, fieldName, value);
}

/// Throws std::invalid_argument for a property that cannot be written.
void SetPrivateProperty(auto& instance, std::string_view propertyName, const std::any& value) {
    Detail::Set(Platform::ObjectRef::To(instance), Detail::Kind::Property, propertyName, value);
}

template <class T>
[[nodiscard]] T GetPrivateField(const auto& instance, std::string_view fieldName) {
    return Detail::Unbox<T>(
        Detail::Get(Platform::ObjectRef::To(instance), Detail::Kind::Field, fieldName));
}

template <class T>
[[nodiscard]] T GetPrivateProperty(const auto& instance, std::string_view propertyName) {
    return Detail::Unbox<T>(
        Detail::Get(Platform::ObjectRef::To(instance), Detail::Kind::Property, propertyName));
}

template <class T = void>
T CallPrivateMethod(auto& instance, std::string_view name, const auto&... parameters) {
    const std::array<std::any, sizeof...(parameters)> boxed = {parameters...};
    return Detail::Unbox<T>(Detail::Call(Platform::ObjectRef::To(instance), name, boxed));
}

}  // namespace QL::Reflection
