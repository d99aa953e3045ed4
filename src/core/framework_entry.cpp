#include "core/framework_entry.h"

#include "base/collections/linked_list.h"
#include "base/framework_log.h"
#include "base/reference_pool.h"
#include "base/utility/assembly.h"
#include "base/utility/marshal.h"
#include "base/utility/text.h"
#include "platform/async/main_thread.h"
#include "platform/async/thread_pool.h"
#include "platform/runtime/scope_exit.h"

namespace QL {
namespace {

using Platform::Type;
using Utility::Text::Format;

struct Registry {
    FrameworkLinkedList<std::unique_ptr<FrameworkModule>> modules;
    /// The walks of Update and the ShutdownDeferrals that are under way.
    int deferrals = 0;
    bool isShuttingDown = false;
    bool isShutdownPending = false;
};

Registry& TheRegistry() {
    static auto& s_Registry = *new Registry;
    return s_Registry;
}

}  // namespace

FrameworkModule& FrameworkEntry::GetModuleByInterface(const Type& interfaceType) {
    if (!interfaceType.IsInterface()) {
        throw FrameworkException(
            Format("You must get module by interface, but '{0}' is not.", interfaceType));
    }
    if (!interfaceType.FullName().starts_with("QL.")) {
        throw FrameworkException(
            Format("You must get a framework module, but '{0}' is not.", interfaceType));
    }
    const std::string moduleName =
        Format("{0}.{1}", interfaceType.Namespace(), interfaceType.Name().substr(1));
    const Type* moduleType = Utility::Assembly::GetType(moduleName);
    if (!moduleType) {
        throw FrameworkException(Format("Can not find framework module type '{0}'.", moduleName));
    }
    return GetModule(*moduleType);
}

FrameworkModule& FrameworkEntry::GetModule(const Type& moduleType) {
    for (const auto& module : TheRegistry().modules) {
        if (Platform::DynamicTypeOf(*module) == moduleType) {
            return *module;
        }
    }
    return CreateModule(moduleType);
}

FrameworkModule& FrameworkEntry::CreateModule(const Type& moduleType) {
    std::unique_ptr<FrameworkModule> module = moduleType.CreateInstance<FrameworkModule>();
    if (!module) {
        throw FrameworkException(Format("Can not create module '{0}'.", moduleType));
    }
    auto& modules = TheRegistry().modules;
    auto* lower = modules.First();
    while (lower && lower->Value()->Priority() >= module->Priority()) {
        lower = lower->Next();
    }
    auto* node =
        lower ? modules.AddBefore(lower, std::move(module)) : modules.AddLast(std::move(module));
    return *node->Value();
}

void FrameworkEntry::Update(float elapseSeconds, float realElapseSeconds) {
    Registry& registry = TheRegistry();
    {
        ++registry.deferrals;
        const Platform::ScopeExit leave([&] { --registry.deferrals; });
        for (const auto& module : registry.modules) {
            if (registry.isShutdownPending) {
                break;
            }
            module->Update(elapseSeconds, realElapseSeconds);
        }
    }
    if (registry.isShutdownPending && registry.deferrals == 0) {
        Shutdown();
    }
}

FrameworkEntry::ShutdownDeferral::ShutdownDeferral() {
    ++TheRegistry().deferrals;
}

// Not at once: the code that holds the deferral goes on after it ends.
FrameworkEntry::ShutdownDeferral::~ShutdownDeferral() {
    Registry& registry = TheRegistry();
    if (--registry.deferrals == 0 && registry.isShutdownPending) {
        Platform::MainThread::Post([] {
            if (TheRegistry().isShutdownPending) {
                Shutdown();
            }
        });
    }
}

void FrameworkEntry::Shutdown() {
    Registry& registry = TheRegistry();
    if (registry.isShuttingDown) {
        return;
    }
    registry.isShutdownPending = registry.deferrals > 0;
    if (registry.isShutdownPending) {
        return;
    }
    registry.isShuttingDown = true;
    const Platform::ScopeExit leave([&] { registry.isShuttingDown = false; });

    for (auto* node = registry.modules.First(); node; node = node->Next()) {
        node->Value()->PrepareShutdown();
    }
    for (auto* node = registry.modules.Last(); node; node = node->Previous()) {
        node->Value()->Shutdown();
    }
    Platform::ThreadPool::Join();
    for (auto* node = registry.modules.Last(); node; node = node->Previous()) {
        node->Value()->Expire();
    }
    registry.modules.Clear();

    ReferencePool::ClearAll();
    Utility::Marshal::FreeCachedHGlobal();
    FrameworkLog::SetLogHelper(nullptr);
}

}  // namespace QL
