#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/service_container.h"
#include "shell/module_component_base.h"

// Declared only, so that a file pays for the headers of just the modules that it uses.
// clang-format off
namespace QL::Audio { class IAudioManager; }
namespace QL::Download { class IDownloadManager; }
namespace QL::Event { class IEventManager; }
namespace QL::FileSystem { class IFileSystemManager; }
namespace QL::Fsm { class IFsmManager; }
namespace QL::Localization { class ILocalizationManager; }
namespace QL::Network { class INetworkManager; }
namespace QL::ObjectPool { class IObjectPoolManager; }
namespace QL::Procedure { class IProcedureManager; }
namespace QL::Resource { class IResourceManager; class ISceneManager; }
namespace QL::Setting { class ISettingManager; }
// clang-format on

namespace QL {

enum class ShutdownType : std::uint8_t { None, Restart, Quit };

/// The one way into the framework, for the launch stages and the game's code. It never hands out a
/// destroyed object. Main thread only.
class _G {
public:
    _G() = delete;

    /// Each comes from its component on first use, which throws FrameworkException when there is no
    /// such component, and is kept from then on. Null while the component has no module, and once
    /// the framework has shut down.
    [[nodiscard]] static Resource::IResourceManager* ResourceManager();
    [[nodiscard]] static QL::Event::IEventManager* Event();
    [[nodiscard]] static QL::Fsm::IFsmManager* Fsm();
    [[nodiscard]] static QL::Procedure::IProcedureManager* Procedure();
    [[nodiscard]] static FileSystem::IFileSystemManager* FileSystemManager();
    [[nodiscard]] static ObjectPool::IObjectPoolManager* ObjectPoolManager();
    [[nodiscard]] static Resource::ISceneManager* SceneManager();
    [[nodiscard]] static Setting::ISettingManager* Settings();
    [[nodiscard]] static Localization::ILocalizationManager* L10N();
    [[nodiscard]] static Download::IDownloadManager* DownloadManager();
    [[nodiscard]] static QL::Audio::IAudioManager* Audio();
    [[nodiscard]] static Network::INetworkManager* NetworkManager();

    /// The container of the entry component that was there on first use; it outlives a restart.
    [[nodiscard]] static IServiceContainer* ServiceContainer();

    [[nodiscard]] static Service GetService(const Platform::Type& type);
    [[nodiscard]] static Service GetService(std::string_view name);

    template <class T>
    [[nodiscard]] static std::shared_ptr<T> GetService(
        std::string_view name = GetServiceName(Platform::TypeOf<T>())) {
        return ServiceContainer()->Resolve<T>(name);
    }

    /// Of several components of one class the first stays.
    static void RegisterModule(ModuleComponentBase* moduleComponent);

    /// By exact class, or by that class's full or simple name. Null when there is none.
    [[nodiscard]] static ModuleComponentBase* GetComponent(const Platform::Type& type);
    [[nodiscard]] static ModuleComponentBase* GetComponent(std::string_view typeName);

    template <std::derived_from<ModuleComponentBase> T>
    [[nodiscard]] static T* GetComponent() {
        return static_cast<T*>(GetComponent(Platform::TypeOf<T>()));
    }

    /// Destroys the entry component's object, and so ends the modules' updates, at the end of the
    /// frame. Restart then loads the launch scene again and keeps the modules; Quit shuts them down
    /// and ends the application.
    static void Shutdown(ShutdownType shutdownType);

private:
    friend class GameEntryComponent;

    static void ShutDownFramework();
};

}  // namespace QL
