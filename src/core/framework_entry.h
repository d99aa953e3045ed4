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
    /// destroys them. From inside a module's Update it takes effect when that call returns; while a
    /// ShutdownDeferral lives, as below.
    static void Shutdown();

    /// Holds back a Shutdown that is called while it lives, for a module that calls out from work
    /// of its own outside Update, such as a handler of what arrived between frames, and would be
    /// destroyed under that work. Once the outermost ends, the shutdown runs from the frame loop,
    /// or at the next Update should that come first. Main thread only.
    class ShutdownDeferral {
    public:
        ShutdownDeferral();
        ~ShutdownDeferral();

        ShutdownDeferral(const ShutdownDeferral&) = delete;
        ShutdownDeferral& operator=(const ShutdownDeferral&) = delete;
    };

private:
    static FrameworkModule& GetModuleByInterface(const Platform::Type& interfaceType);
    static FrameworkModule& GetModule(const Platform::Type& moduleType);
    static FrameworkModule& CreateModule(const Platform::Type& moduleType);
};

}  // namespace QL
