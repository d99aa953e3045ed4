#include "core/service_container.h"

#include "base/utility/text.h"

namespace QL {

std::string_view GetServiceName(const Platform::Type& type) {
    return type.IsGeneric() ? std::string_view(type.FullName()) : type.Name();
}

Service ServiceContainer::Resolve(std::string_view name) {
    const auto* found = m_Services.Find(name);
    // Held for the call, because a factory may unregister itself.
    const auto factory = found ? *found : nullptr;
    return factory ? (*factory)() : Service();
}

void ServiceContainer::RegisterFactory(std::string_view name, std::function<Service()> factory) {
    if (m_Services.Contains(name)) {
        throw DuplicateRegisterServiceException(Utility::Text::Format("Duplicate key {0}", name));
    }
    m_Services.Add(std::string(name), std::make_shared<decltype(factory)>(std::move(factory)));
}

void ServiceContainer::Unregister(std::string_view name) {
    m_Services.Take(name);
}

void ServiceContainer::Clear() {
    m_Services.Clear();
}

void ServiceContainer::Dispose() {
    if (!std::exchange(m_Disposed, true)) {
        Clear();
    }
}

}  // namespace QL
