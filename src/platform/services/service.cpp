#include "platform/services/service.h"

#include <stdexcept>
#include <unordered_map>

namespace QL::Platform::Detail {
namespace {

// Destroyed at exit, unlike the other tables: a service may have a thread to join.
std::unordered_map<const Type*, std::shared_ptr<void>>& Services() {
    static std::unordered_map<const Type*, std::shared_ptr<void>> s_Services;
    return s_Services;
}

}  // namespace

void InstallService(const Type& interface, std::shared_ptr<void> service) {
    Services()[&interface] = std::move(service);
}

void* FindService(const Type& interface) {
    const auto found = Services().find(&interface);
    return found != Services().end() ? found->second.get() : nullptr;
}

void* GetService(const Type& interface) {
    void* service = FindService(interface);
    if (!service) {
        throw std::logic_error("The host has installed no '" + interface.FullName() + "'.");
    }
    return service;
}

}  // namespace QL::Platform::Detail
