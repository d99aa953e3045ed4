#include "base/utility/assembly.h"

#include "base/framework_exception.h"
#include "platform/runtime/type_registry.h"

namespace QL::Utility::Assembly {

const std::vector<std::string>& GetAssemblies() {
    static const std::vector<std::string> s_Assemblies = Platform::TypeRegistry::Modules();
    return s_Assemblies;
}

std::vector<const Platform::Type*> GetTypes() {
    std::vector<const Platform::Type*> results;
    for (const std::string& module : GetAssemblies()) {
        const auto types = Platform::TypeRegistry::TypesOf(module);
        results.insert(results.end(), types.begin(), types.end());
    }
    return results;
}

const Platform::Type* GetType(std::string_view typeName) {
    // The first lookup fixes the snapshot too.
    static_cast<void>(GetAssemblies());
    if (typeName.empty()) {
        throw FrameworkException("Type name is invalid.");
    }
    return Platform::TypeRegistry::Find(typeName);
}

}  // namespace QL::Utility::Assembly
