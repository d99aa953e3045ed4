#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/type_builder.h"

/// The types that can be found by name, filed under the code module that registered them. A module
/// that has registered a type must stay loaded. Any thread may call.
namespace QL::Platform::TypeRegistry {

/// Registering a type again changes nothing.
const Type& Register(const Type& type, std::string_view module);

/// Files `type` under another full name as well, for those who know it by that name. What Find
/// answers for the type's own name, and what TypesOf lists, stay as Register left them.
const Type& RegisterAlias(const Type& type, std::string_view fullName, std::string_view module);

/// Takes a full name, or "<full name>, <module>"; null when there is no such type. Of two types
/// with one full name the plain form finds the one registered first.
[[nodiscard]] const Type* Find(std::string_view name);

/// In the order in which they were loaded.
[[nodiscard]] std::vector<std::string> Modules();
[[nodiscard]] std::vector<const Type*> TypesOf(std::string_view module);

}  // namespace QL::Platform::TypeRegistry

/// The name of the code module being compiled. The build defines it.
#ifndef QL_CODE_MODULE
#define QL_CODE_MODULE "Main"
#endif

#define QL_JOIN_TOKENS(left, right) left##right
#define QL_JOIN(left, right) QL_JOIN_TOKENS(left, right)

/// Enters a type in the registry when its code module is loaded. Stands at namespace scope.
#define QL_REGISTER_TYPE(...)                                                                \
    [[maybe_unused]] static const ::QL::Platform::Type& QL_JOIN(s_Registered, __COUNTER__) = \
        ::QL::Platform::TypeRegistry::Register(::QL::Platform::TypeOf<__VA_ARGS__>(),        \
                                               QL_CODE_MODULE)

/// Enters a type in the registry under another full name too, beside its QL_REGISTER_TYPE.
#define QL_REGISTER_TYPE_AS(fullName, ...)                                                   \
    [[maybe_unused]] static const ::QL::Platform::Type& QL_JOIN(s_Registered, __COUNTER__) = \
        ::QL::Platform::TypeRegistry::RegisterAlias(::QL::Platform::TypeOf<__VA_ARGS__>(),   \
                                                    fullName, QL_CODE_MODULE)
