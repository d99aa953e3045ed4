#include "shell/global_accessor.h"

#include <tuple>
#include <vector>

#include "base/utility/text.h"
#include "core/framework_entry.h"
#include "platform/scene/application.h"
#include "platform/scene/scene_loader.h"
#include "shell/audio_component.h"
#include "shell/game_entry_component.h"
#include "shell/module_components.h"
#include "shell/procedure_component.h"
#include "shell/resource_components.h"

namespace QL {
namespace {

using Platform::Handle;

struct Globals {
    std::vector<Handle<ModuleComponentBase>> components;
    std::shared_ptr<IServiceContainer> services;
    bool isFrameworkDown = false;
};

Globals& TheGlobals() {
    static auto& s_Globals = *new Globals;
    return s_Globals;
}

template <class Predicate>
ModuleComponentBase* FindComponent(Predicate matches) {
    for (const Handle<ModuleComponentBase>& component : TheGlobals().components) {
        if (component && matches(component->GetType())) {
            return component.Get();
        }
    }
    return nullptr;
}

template <class Component>
Component& RequireComponent() {
    auto* component = _G::GetComponent<Component>();
    if (!component) {
        throw FrameworkException(Utility::Text::Format("Component '{0}' is not registered.",
                                                       Platform::TypeOf<Component>()));
    }
    return *component;
}

template <class Component>
auto* ModuleOf() {
    static decltype(std::declval<Component>().Module()) s_Cache;
    // A destroy hook that runs after the quit finds the modules gone, and maybe their components.
    const bool isOver = s_Cache.Identity() || TheGlobals().isFrameworkDown;
    if (!s_Cache && (!isOver || _G::GetComponent<Component>())) {
        s_Cache = RequireComponent<Component>().Module();
    }
    return s_Cache.Get();
}

template <class... Components>
void CacheModules() {
    ((_G::GetComponent<Components>() && ModuleOf<Components>()), ...);
}

}  // namespace

Resource::IResourceManager* _G::ResourceManager() {
    return ModuleOf<ResourceComponent>();
}

Event::IEventManager* _G::Event() {
    return ModuleOf<EventComponent>();
}

Fsm::IFsmManager* _G::Fsm() {
    return ModuleOf<FsmComponent>();
}

Procedure::IProcedureManager* _G::Procedure() {
    return ModuleOf<ProcedureComponent>();
}

FileSystem::IFileSystemManager* _G::FileSystemManager() {
    return ModuleOf<FileSystemComponent>();
}

Resource::ISceneManager* _G::SceneManager() {
    return ModuleOf<SceneComponent>();
}

ObjectPool::IObjectPoolManager* _G::ObjectPoolManager() {
    return ModuleOf<ObjectPoolComponent>();
}

Setting::ISettingManager* _G::Settings() {
    return ModuleOf<SettingComponent>();
}

Localization::ILocalizationManager* _G::L10N() {
    return ModuleOf<LocalizationComponent>();
}

Download::IDownloadManager* _G::DownloadManager() {
    return ModuleOf<DownloadComponent>();
}

Audio::IAudioManager* _G::Audio() {
    return ModuleOf<AudioComponent>();
}

Network::INetworkManager* _G::NetworkManager() {
    return ModuleOf<NetworkComponent>();
}

IServiceContainer* _G::ServiceContainer() {
    auto& services = TheGlobals().services;
    if (!services) {
        services = RequireComponent<GameEntryComponent>().m_ServiceContainer;
    }
    return services.get();
}

Service _G::GetService(const Platform::Type& type) {
    return ServiceContainer()->Resolve(type);
}

Service _G::GetService(std::string_view name) {
    return ServiceContainer()->Resolve(name);
}

void _G::RegisterModule(ModuleComponentBase* moduleComponent) {
    if (!moduleComponent) {
        throw std::invalid_argument("moduleComponent");
    }
    if (!GetComponent(moduleComponent->GetType())) {
        std::erase(TheGlobals().components, nullptr);
        TheGlobals().components.emplace_back(moduleComponent);
    }
}

ModuleComponentBase* _G::GetComponent(const Platform::Type& type) {
    return FindComponent([&](const Platform::Type& candidate) { return candidate == type; });
}

ModuleComponentBase* _G::GetComponent(std::string_view typeName) {
    return FindComponent([&](const Platform::Type& candidate) {
        return candidate.FullName() == typeName || candidate.Name() == typeName;
    });
}

void _G::Shutdown(ShutdownType shutdownType) {
    auto* entry = GetComponent<GameEntryComponent>();
    if (entry) {
        entry->ShutDown();
    }

    // The modules outlive the registry, and what runs while they shut down still needs them.
    CacheModules<ResourceComponent, EventComponent, FsmComponent, ProcedureComponent,
                 FileSystemComponent, ObjectPoolComponent, SceneComponent, SettingComponent,
                 LocalizationComponent, DownloadComponent, AudioComponent, NetworkComponent>();
    if (entry && shutdownType != ShutdownType::Restart) {
        std::ignore = ServiceContainer();
    }
    TheGlobals().components.clear();

    if (shutdownType == ShutdownType::Restart) {
        Platform::ReloadLaunchScene();
    } else if (shutdownType == ShutdownType::Quit) {
        if (!entry) {
            // An earlier shutdown has taken the component that would see to it.
            Platform::Application::Quitting().Add(&ShutDownFramework);
        }
        Platform::Application::Quit();
    }
}

void _G::ShutDownFramework() {
    Globals& globals = TheGlobals();
    if (std::exchange(globals.isFrameworkDown, true)) {
        return;
    }
    // After a restart this is not the container of the entry component that is quitting.
    if (globals.services) {
        globals.services->Dispose();
    }
    FrameworkEntry::Shutdown();
}

}  // namespace QL
