#pragma once

#include "core/framework_module.h"
#include "platform/runtime/type.h"

namespace QL {

/// Owns the modules, in descending priority and then in the order of their creation. What a module
/// throws passes through and ends the walk. Main thread only.
class FrameworkEntry {
public:
    FrameworkEntry() = delete;

    /// The module for an interface such as QL::Setting::ISettingManager, created on the first
    /// request from the registered class of the same name without the "I". It lives until Shutdown.
    /// Creating one during Update fails that walk with std::logic_error.
    template <class T>
    static T& GetModule() {
        return dynamic_cast<T&>(GetModuleByInterface(Platform::TypeOf<T>()));
    }

    static void Update(float elapseSeconds, float realElapseSeconds);

    /// Shuts the modules down from the lowest priority up, waits for the workers, and only then
    /// destroys them. From inside a module's Update it takes effect when that call returns.
    static void Shutdown();

private:
    static FrameworkModule& GetModuleByInterface(const Platform::Type& interfaceType);
    static FrameworkModule& GetModule(const Platform::Type& moduleType);
    static FrameworkModule& CreateModule(const Platform::Type& moduleType);
};

}  // namespace QL
