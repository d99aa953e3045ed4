#pragma once

#include "platform/runtime/tracked.h"

namespace QL {

/// A service of the framework. FrameworkEntry creates it, drives it and destroys it.
class FrameworkModule : public Platform::Tracked {
public:
    /// Higher is updated earlier and shut down later.
    [[nodiscard]] virtual int Priority() const { return 0; }

    /// Once per frame, with its length in game time and in real time.
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;

    /// Before any module shuts down: the moment to end work on other threads that uses them.
    virtual void PrepareShutdown() {}

    /// The other modules still exist, though those of a lower priority have shut down.
    virtual void Shutdown() = 0;

private:
    friend class FrameworkEntry;
};

/// A handle to a module through its interface, for whoever may outlive the framework's shutdown.
template <class Interface>
[[nodiscard]] Platform::Handle<Interface> HandleToModule(Interface& module) {
    return {&module, &dynamic_cast<FrameworkModule&>(module)};
}

}  // namespace QL
