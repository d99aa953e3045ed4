#pragma once

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/runtime/type_traits.h"

namespace QL::Platform {

/// A field that JSON texts and scenes store by name.
struct Field {
    std::string name;
    const Type* owner = nullptr;
    const Type* type = nullptr;
    std::function<void*(void* owner)> locate;
};

/// A non-public member that can be reached by name. What it cannot do is left empty.
struct PrivateMember {
    enum class Kind { Field, Property, Method };

    std::string name;
    Kind kind = Kind::Field;
    const Type* owner = nullptr;
    std::function<std::any(void* owner)> get;
    std::function<void(void* owner, const std::any& value)> set;
    std::function<std::any(void* owner, std::span<const std::any> arguments)> call;
};

/// A C++ type at run time. There is one per type in the process, whichever shared object asks for
/// it, and it lives for ever. Any thread may use it.
class Type {
public:
    Type(const std::type_info& info, int index);

    /// A small number of this type's own, for the length of the run.
    [[nodiscard]] int Index() const { return m_Index; }

    /// "QL.Setting.SettingManager" for QL::Setting::SettingManager.
    [[nodiscard]] const std::string& FullName() const { return m_FullName; }
    [[nodiscard]] std::string_view Name() const;
    [[nodiscard]] std::string_view Namespace() const;
    [[nodiscard]] std::string ToString() const { return m_FullName; }

    [[nodiscard]] bool IsClass() const { return Traits().isClass; }
    [[nodiscard]] bool IsAbstract() const { return Traits().isAbstract; }
    [[nodiscard]] bool IsGeneric() const { return m_FullName.ends_with('>'); }

    /// An abstract class that is named like an interface: "I" and another capital.
    [[nodiscard]] bool IsInterface() const;

    /// Whether `other` is this type or derives from it publicly.
    [[nodiscard]] bool IsAssignableFrom(const Type& other) const;

    /// The `base` part of an object of this type. Throws std::bad_cast when it has none.
    [[nodiscard]] void* Upcast(void* object, const Type& base) const;

    /// A new default-constructed object, or null when the type cannot be made that way. Throws
    /// std::bad_cast when the type is not a `Base`.
    template <class Base>
    [[nodiscard]] std::unique_ptr<Base> CreateInstance() const {
        static_assert(std::has_virtual_destructor_v<Base>);
        return std::unique_ptr<Base>(static_cast<Base*>(Create(TypeOf<Base>())));
    }

    [[nodiscard]] const std::vector<Field>& Fields() const;

    /// Among the members that this class declares itself; null when there is none.
    [[nodiscard]] const PrivateMember* FindPrivateMember(PrivateMember::Kind kind,
                                                         std::string_view name) const;

    /// False for a type that has only been met as the dynamic type of an object: it has a name and
    /// an identity, but nothing else is known of it until it is registered or named in TypeOf<T>.
    [[nodiscard]] bool HasTraits() const { return m_Traits != nullptr; }
    [[nodiscard]] const TypeTraits& Traits() const;

    friend bool operator==(const Type& left, const Type& right) { return &left == &right; }

private:
    friend class TypeBuilder;
    friend const Type& InternType(const std::type_info& info, const TypeTraits* traits);

    [[nodiscard]] void* Create(const Type& base) const;
    void DescribeOnce() const;

    int m_Index;
    std::string m_FullName;
    std::size_t m_NameStart = 0;
    std::atomic<const TypeTraits*> m_Traits = nullptr;
    mutable std::once_flag m_Described;
    mutable std::vector<Field> m_Fields;
    mutable std::vector<PrivateMember> m_PrivateMembers;
};

/// The one Type for `info`, which learns `traits` unless it has them already.
const Type& InternType(const std::type_info& info, const TypeTraits* traits);

template <class T>
const Type& TypeOf() {
    static constexpr TypeTraits Traits = MakeTypeTraits<std::remove_cv_t<T>>();
    static const Type& s_Type = InternType(typeid(T), &Traits);
    return s_Type;
}

/// The most derived type of `object`.
template <class T>
const Type& DynamicTypeOf(const T& object) {
    return InternType(typeid(object), nullptr);
}

/// The readable form of a type's name, with dots between its scopes.
[[nodiscard]] std::string DottedName(const std::type_info& info);

/// Borrows an object of any type.
class ObjectRef {
public:
    ObjectRef(const Type& type, void* address) : m_Type(&type), m_Address(address) {}

    /// Of the object's most derived type when that is known (see HasTraits), else of `T`.
    template <class T>
    [[nodiscard]] static ObjectRef To(const T& object) {
        auto* address = const_cast<T*>(std::addressof(object));
        if constexpr (std::is_polymorphic_v<T>) {
            if (const Type& actual = DynamicTypeOf(object); actual.HasTraits()) {
                return {actual, dynamic_cast<void*>(address)};
            }
        }
        return {TypeOf<T>(), address};
    }

    [[nodiscard]] const Type& GetType() const { return *m_Type; }
    [[nodiscard]] void* Address() const { return m_Address; }

    /// Throws std::bad_cast when the object is not a `T`.
    template <class T>
    [[nodiscard]] T& As() const {
        return *static_cast<T*>(m_Type->Upcast(m_Address, TypeOf<T>()));
    }

    [[nodiscard]] ObjectRef FieldOf(const Field& field) const {
        return {*field.type, field.locate(m_Type->Upcast(m_Address, *field.owner))};
    }

private:
    const Type* m_Type;
    void* m_Address;
};

}  // namespace QL::Platform
