#include "platform/runtime/type_registry.h"

#include <map>
#include <mutex>

namespace QL::Platform::TypeRegistry {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::string> modules;
    std::map<std::string, std::vector<const Type*>, std::less<>> byModule;
    std::map<std::string, const Type*, std::less<>> byName;
};

Registry& TheRegistry() {
    static auto& s_Registry = *new Registry;
    return s_Registry;
}

}  // namespace

const Type& Register(const Type& type, std::string_view module) {
    Registry& registry = TheRegistry();
    const std::scoped_lock lock(registry.mutex);
    const auto [types, isNewModule] = registry.byModule.try_emplace(std::string(module));
    if (isNewModule) {
        registry.modules.emplace_back(module);
    }
    if (registry.byName.try_emplace(type.FullName() + ", " + types->first, &type).second) {
        registry.byName.try_emplace(type.FullName(), &type);
        types->second.push_back(&type);
    }
    return type;
}

const Type& RegisterAlias(const Type& type, std::string_view fullName, std::string_view module) {
    Registry& registry = TheRegistry();
    const std::scoped_lock lock(registry.mutex);
    if (registry.byName.try_emplace(std::string(fullName) + ", " + std::string(module), &type)
            .second) {
        registry.byName.try_emplace(std::string(fullName), &type);
    }
    return type;
}

const Type* Find(std::string_view name) {
    Registry& registry = TheRegistry();
    const std::scoped_lock lock(registry.mutex);
    const auto found = registry.byName.find(name);
    return found != registry.byName.end() ? found->second : nullptr;
}

std::vector<std::string> Modules() {
    Registry& registry = TheRegistry();
    const std::scoped_lock lock(registry.mutex);
    return registry.modules;
}

std::vector<const Type*> TypesOf(std::string_view module) {
    Registry& registry = TheRegistry();
    const std::scoped_lock lock(registry.mutex);
    const auto found = registry.byModule.find(module);
    return found != registry.byModule.end() ? found->second : std::vector<const Type*>();
}

}  // namespace QL::Platform::TypeRegistry
