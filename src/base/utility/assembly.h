#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/type.h"

/// Finds the types that QL_REGISTER_TYPE has entered in the registry.
namespace QL::Utility::Assembly {

/// The names of the code modules that were loaded when one of these functions was first called.
[[nodiscard]] const std::vector<std::string>& GetAssemblies();

/// The types of those modules, module by module.
[[nodiscard]] std::vector<const Platform::Type*> GetTypes();

/// Takes a full name or "<full name>, <module>", and also finds the types of modules loaded later.
/// Null when there is none; throws FrameworkException for an empty name.
[[nodiscard]] const Platform::Type* GetType(std::string_view typeName);

}  // namespace QL::Utility::Assembly
