#pragma once

#include <any>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/runtime/tracked.h"

namespace QL::Platform {

class Type;
class TypeBuilder;

template <class T>
const Type& TypeOf();

/// How a value is stored in JSON. An enumeration has the kind of its underlying type.
enum class TypeKind {
    Opaque,
    Boolean,
    Signed,
    Unsigned,
    Float,
    Text,
    Record,
    List,
    Map,
    Optional,
    Reference,
};

/// What the compiler knows of a type, in a form that code without templates can use.
struct TypeTraits {
    using Fill = std::function<void(void* value)>;
    using Visit = std::function<void(std::string_view key, const void* item)>;
    using ThrowPointer = void (*)(void* object);

    TypeKind kind = TypeKind::Opaque;
    std::size_t size = 0;
    bool isClass = false;
    bool isAbstract = false;
    void* (*create)() = nullptr;
    std::any (*makeValue)(const Fill& fill) = nullptr;
    void (*describe)(TypeBuilder& type) = nullptr;

    // Matching a handler is the one place where C++ converts between two types that are known only
    // at run time. Going through it spares every class from listing its bases.
    ThrowPointer throwPointer = nullptr;
    std::optional<void*> (*catchPointer)(ThrowPointer throwPointer, void* object) = nullptr;

    /// What a list, a map or an optional holds, or what a reference refers to.
    const Type& (*element)() = nullptr;
    void (*clear)(void* container) = nullptr;
    void (*add)(void* container, std::string_view key, const Fill& fill) = nullptr;
    void (*forEach)(const void* container, const Visit& visit) = nullptr;
    Tracked* (*getTarget)(const void* reference) = nullptr;
    void (*setTarget)(void* reference, Tracked* target) = nullptr;
};

/// Lists the members of `T`. A class does so in its own `static void Describe(TypeBuilder&)`;
/// this template is specialised for those that are not ours to change.
template <class T>
struct Description {
    static void Describe(TypeBuilder& type)
        requires requires { T::Describe(type); }
    {
        T::Describe(type);
    }
};

namespace Detail {

template <class T, template <class...> class Template>
inline constexpr bool IsA = false;
template <template <class...> class Template, class... Arguments>
inline constexpr bool IsA<Template<Arguments...>, Template> = true;

template <class T>
consteval TypeKind KindOf() {
    using enum TypeKind;
    if constexpr (std::same_as<T, bool>) {
        return Boolean;
    } else if constexpr (std::is_enum_v<T>) {
        return KindOf<std::underlying_type_t<T>>();
    } else if constexpr (std::integral<T>) {
        return std::is_signed_v<T> ? Signed : Unsigned;
    } else if constexpr (std::same_as<T, float> || std::same_as<T, double>) {
        return Float;
    } else if constexpr (std::same_as<T, std::string>) {
        return Text;
    } else if constexpr (IsA<T, Handle>) {
        return Reference;
    } else if constexpr (requires(TypeBuilder& type) { Description<T>::Describe(type); }) {
        return Record;
    } else if constexpr (IsA<T, std::vector> || IsA<T, std::optional>) {
        constexpr TypeKind Kind = IsA<T, std::vector> ? List : Optional;
        return KindOf<typename T::value_type>() == Opaque ? Opaque : Kind;
    } else if constexpr (requires {
                             requires std::same_as<typename T::key_type, std::string>;
                             typename T::mapped_type;
                         }) {
        return KindOf<typename T::mapped_type>() == Opaque ? Opaque : Map;
    } else {
        return Opaque;
    }
}

template <class T, class Item>
constexpr void AddContainerTraits(TypeTraits& traits) {
    traits.element = &TypeOf<Item>;
    traits.clear = [](void* container) { *static_cast<T*>(container) = T(); };
    traits.add = [](void* container, [[maybe_unused]] std::string_view key,
                    const TypeTraits::Fill& fill) {
        Item item{};
        fill(&item);
        if constexpr (KindOf<T>() == TypeKind::List) {
            static_cast<T*>(container)->push_back(std::move(item));
        } else if constexpr (KindOf<T>() == TypeKind::Map) {
            static_cast<T*>(container)->insert_or_assign(std::string(key), std::move(item));
        } else {
            *static_cast<T*>(container) = std::move(item);
        }
    };
    traits.forEach = [](const void* container, const TypeTraits::Visit& visit) {
        const T& items = *static_cast<const T*>(container);
        if constexpr (KindOf<T>() == TypeKind::List) {
            for (const Item& item : items) {
                visit({}, &item);
            }
        } else if constexpr (KindOf<T>() == TypeKind::Map) {
            for (const auto& [key, item] : items) {
                visit(key, &item);
            }
        } else if (items) {
            visit({}, &*items);
        }
    };
}

template <class T>
constexpr void AddReferenceTraits(TypeTraits& traits) {
    using Target = std::remove_pointer_t<decltype(std::declval<T>().Get())>;
    traits.element = &TypeOf<Target>;
    traits.getTarget = [](const void* handle) { return static_cast<const T*>(handle)->Life(); };
    traits.setTarget = [](void* handle, Tracked* target) {
        *static_cast<T*>(handle) = T(dynamic_cast<Target*>(target), target);
    };
}

}  // namespace Detail

template <class T>
consteval TypeTraits MakeTypeTraits() {
    constexpr TypeKind Kind = Detail::KindOf<T>();
    TypeTraits traits{.kind = Kind,
                      .size = sizeof(T),
                      .isClass = std::is_class_v<T>,
                      .isAbstract = std::is_abstract_v<T>};

    traits.throwPointer = [](void* object) { throw static_cast<T*>(object); };
    traits.catchPointer = [](TypeTraits::ThrowPointer throwPointer,
                             void* object) -> std::optional<void*> {
        try {
            throwPointer(object);
        } catch (T* converted) {
            return converted;
        } catch (...) {  // NOLINT(bugprone-empty-catch): not a T
        }
        return std::nullopt;
    };

    if constexpr (std::is_default_constructible_v<T> && std::has_virtual_destructor_v<T>) {
        traits.create = []() -> void* { return new T(); };
    }
    if constexpr (Kind != TypeKind::Opaque) {
        if constexpr (std::is_default_constructible_v<T> && std::is_copy_constructible_v<T>) {
            traits.makeValue = [](const TypeTraits::Fill& fill) {
                std::any value(std::in_place_type<T>);
                fill(std::any_cast<T>(&value));
                return value;
            };
        }
    }

    if constexpr (Kind == TypeKind::Record) {
        traits.describe = &Description<T>::Describe;
    } else if constexpr (Kind == TypeKind::List || Kind == TypeKind::Optional) {
        Detail::AddContainerTraits<T, typename T::value_type>(traits);
    } else if constexpr (Kind == TypeKind::Map) {
        Detail::AddContainerTraits<T, typename T::mapped_type>(traits);
    } else if constexpr (Kind == TypeKind::Reference) {
        Detail::AddReferenceTraits<T>(traits);
    }
    return traits;
}

}  // namespace QL::Platform
