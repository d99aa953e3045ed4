#pragma once

#include <memory>
#include <type_traits>

#include "platform/runtime/type.h"

/// The outside world, behind one narrow interface for each of its parts. The host installs the
/// implementations before it loads the first scene; from then on any thread may look one up.
namespace QL::Platform {
namespace Detail {

void InstallService(const Type& interface, std::shared_ptr<void> service);
[[nodiscard]] void* FindService(const Type& interface);
[[nodiscard]] void* GetService(const Type& interface);

}  // namespace Detail

/// Replaces the implementation of `Interface`; null removes it.
template <class Interface>
void InstallService(std::type_identity_t<std::unique_ptr<Interface>> service) {
    Detail::InstallService(TypeOf<Interface>(), std::move(service));
}

/// Null when the host has installed none.
template <class Interface>
[[nodiscard]] Interface* FindService() {
    return static_cast<Interface*>(Detail::FindService(TypeOf<Interface>()));
}

/// Throws std::logic_error when the host has installed none.
template <class Interface>
[[nodiscard]] Interface& GetService() {
    return *static_cast<Interface*>(Detail::GetService(TypeOf<Interface>()));
}

}  // namespace QL::Platform
