#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/collections/insertion_ordered_map.h"
#include "base/framework_exception.h"
#include "platform/runtime/type.h"

namespace QL {

class DuplicateRegisterServiceException : public FrameworkException {
public:
    using FrameworkException::FrameworkException;

    explicit DuplicateRegisterServiceException(std::exception_ptr innerException)
        : FrameworkException("", std::move(innerException)) {}
};

/// A shared object of any type, or none.
class Service {
public:
    Service(std::nullptr_t = nullptr) {}

    template <class T>
    Service(std::shared_ptr<T> object) {
        if (object) {
            m_Object = Platform::ObjectRef::To(*object);
            m_Owner = std::move(object);
        }
    }

    explicit operator bool() const { return m_Object.has_value(); }

    /// Null for none. Throws std::bad_cast when the object is not a `T`.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> As() const {
        return m_Object ? std::shared_ptr<T>(m_Owner, &m_Object->As<T>()) : nullptr;
    }

private:
    std::shared_ptr<const void> m_Owner;
    std::optional<Platform::ObjectRef> m_Object;
};

/// The name that a service goes by when its type stands for it: the type's name without its
/// namespace, or the full name of a template.
[[nodiscard]] std::string_view GetServiceName(const Platform::Type& type);

/// Resolving a name that is not registered gives none, not an error.
class IServiceLocator {
public:
    virtual ~IServiceLocator() = default;

    [[nodiscard]] virtual Service Resolve(std::string_view name) = 0;
    [[nodiscard]] Service Resolve(const Platform::Type& type) {
        return Resolve(GetServiceName(type));
    }

    template <class T>
    [[nodiscard]] std::shared_ptr<T> Resolve(
        std::string_view name = GetServiceName(Platform::TypeOf<T>())) {
        return Resolve(name).template As<T>();
    }
};

/// Registering a name twice throws DuplicateRegisterServiceException, and the first stays.
class IServiceRegistry {
public:
    template <class T>
    using Factory = std::function<std::shared_ptr<T>()>;

    virtual ~IServiceRegistry() = default;

    void Register(std::string_view name, Service target) {
        RegisterFactory(name, [held = std::move(target)] { return held; });
    }

    void Register(const Platform::Type& type, Service target) {
        Register(GetServiceName(type), std::move(target));
    }

    template <class T>
    void Register(std::shared_ptr<T> target) {
        Register(Platform::TypeOf<T>(), std::move(target));
    }

    /// The factory is called on every Resolve.
    template <class T>
    void Register(std::string_view name, Factory<T> factory) {
        RegisterFactory(name, std::move(factory));
    }

    template <class T>
    void Register(Factory<T> factory) {
        RegisterFactory(GetServiceName(Platform::TypeOf<T>()), std::move(factory));
    }

    /// Lets go of the service, which ends it unless someone else holds it too.
    virtual void Unregister(std::string_view name) = 0;
    void Unregister(const Platform::Type& type) { Unregister(GetServiceName(type)); }

    template <class T>
    void Unregister() {
        Unregister(Platform::TypeOf<T>());
    }

protected:
    virtual void RegisterFactory(std::string_view name, std::function<Service()> factory) = 0;
};

class IServiceContainer : public IServiceLocator, public IServiceRegistry {
public:
    /// Unregisters everything, oldest first.
    virtual void Clear() = 0;

    /// Clears the container the first time only. It stays usable.
    virtual void Dispose() = 0;
};

/// The game's services by name. Factories and the services' destructors may use the container. Main
/// thread only.
class ServiceContainer final : public IServiceContainer {
public:
    using IServiceLocator::Resolve;
    using IServiceRegistry::Unregister;

    ~ServiceContainer() override { Clear(); }

    [[nodiscard]] Service Resolve(std::string_view name) override;
    void Unregister(std::string_view name) override;
    void Clear() override;
    void Dispose() override;

private:
    void RegisterFactory(std::string_view name, std::function<Service()> factory) override;

    InsertionOrderedMap<std::string, std::shared_ptr<std::function<Service()>>> m_Services;
    bool m_Disposed = false;
};

}  // namespace QL
