#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/type.h"

namespace QL {

/// A key made of a type and a name, which may be empty.
class TypeNamePair {
public:
    /// Has no type: Type and ToString throw.
    TypeNamePair() = default;

    explicit TypeNamePair(const Platform::Type& type, std::string_view name = {})
        : m_Type(&type), m_Name(name) {}

    [[nodiscard]] const Platform::Type& Type() const;
    [[nodiscard]] const std::string& Name() const { return m_Name; }

    /// The type's full name, then a dot and the name if there is one.
    [[nodiscard]] std::string ToString() const;

    [[nodiscard]] std::size_t GetHashCode() const;
    friend bool operator==(const TypeNamePair&, const TypeNamePair&) = default;

private:
    const Platform::Type* m_Type = nullptr;
    std::string m_Name;
};

}  // namespace QL

template <>
struct std::hash<QL::TypeNamePair> {
    std::size_t operator()(const QL::TypeNamePair& pair) const { return pair.GetHashCode(); }
};
