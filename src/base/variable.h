#pragma once

#include <any>
#include <optional>
#include <string>

#include "base/reference_pool.h"

namespace QL {

/// A pooled box around one value, for those who store values without knowing their types.
class Variable : public IReference {
public:
    [[nodiscard]] virtual const Platform::Type& Type() const = 0;

    /// Empty for an absent value.
    [[nodiscard]] virtual std::any GetValue() const = 0;

    /// Throws std::bad_cast, and changes nothing, unless `value` holds exactly the variable's type
    /// or is empty where the value may be absent. A variable of a handle takes a handle of any
    /// type whose object is of its kind, a class derived from it included.
    virtual void SetValue(const std::any& value) = 0;

    [[nodiscard]] virtual std::string ToString() const = 0;
};

/// A variable of type `T`. The value may be absent when `T` is an optional, a handle or std::any.
template <class T>
class VariableOf : public Variable {
public:
    [[nodiscard]] const T& Value() const { return m_Value; }
    [[nodiscard]] T& Value() { return m_Value; }

    [[nodiscard]] const Platform::Type& Type() const final {
        if constexpr (IsOptional) {
            return Platform::TypeOf<typename T::value_type>();
        } else if constexpr (IsHandle) {
            return Platform::TypeOf<std::remove_reference_t<decltype(*m_Value)>>();
        } else {
            return Platform::TypeOf<T>();
        }
    }

    [[nodiscard]] std::any GetValue() const final {
        if constexpr (IsOptional) {
            return m_Value ? std::any(*m_Value) : std::any();
        } else if constexpr (IsHandle) {
            return m_Value ? std::any(m_Value) : std::any();
        } else {
            return m_Value;
        }
    }

    void SetValue(const std::any& value) override {
        if constexpr (std::same_as<T, std::any>) {
            m_Value = value;
        } else if constexpr (IsOptional) {
            m_Value = value.has_value() ? T(std::any_cast<typename T::value_type>(value)) : T();
        } else if constexpr (IsHandle) {
            m_Value = value.has_value() ? T::FromAny(value) : T();
        } else {
            m_Value = std::any_cast<T>(value);
        }
    }

    void Clear() final { m_Value = T(); }

private:
    static constexpr bool IsOptional = Platform::Detail::IsA<T, std::optional>;
    static constexpr bool IsHandle = Platform::Detail::IsA<T, Platform::Handle>;

    T m_Value = T();
};

}  // namespace QL
