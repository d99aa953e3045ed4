#pragma once

#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/framework_entry.h"
#include "core/fsm/fsm_manager.h"
#include "core/localization/localization_manager.h"
#include "core/network/network_manager.h"
#include "core/object_pool/object_pool_manager.h"
#include "core/setting/setting_forwarder.h"
#include "core/setting/setting_manager.h"
#include "shell/module_component_base.h"
#include "shell/reference_strict_check_type.h"

// The launch scene's components for the core modules. Each carries its module's parameters as scene
// fields and hands them over.
namespace QL {

/// A component that obtains the module `Interface` when it is created.
template <class Interface>
class ModuleComponent : public ModuleComponentBase {
public:
    /// Empty before the component's creation and after the framework's shutdown.
    [[nodiscard]] Platform::Handle<Interface> Module() const { return m_Module; }

protected:
    void OnCreate() override {
        ModuleComponentBase::OnCreate();
        m_Module = HandleToModule(FrameworkEntry::GetModule<Interface>());
    }

private:
    Platform::Handle<Interface> m_Module;
};

class EventComponent final : public ModuleComponent<Event::IEventManager> {
public:
    [[nodiscard]] Event::IEventManager* EventManager() const { return Module().Get(); }
};

class FsmComponent final : public ModuleComponent<Fsm::IFsmManager> {
public:
    [[nodiscard]] Fsm::IFsmManager* FsmManager() const { return Module().Get(); }
};

class ObjectPoolComponent final : public ModuleComponent<ObjectPool::IObjectPoolManager> {
public:
    [[nodiscard]] ObjectPool::IObjectPoolManager* ObjectPoolManager() const {
        return Module().Get();
    }
};

enum class EndPointType { LAN, WAN, WAN_TEST };

class NetworkComponent final : public ModuleComponent<Network::INetworkManager> {
public:
    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] Network::INetworkManager* NetworkManager() const { return Module().Get(); }

    /// What the component hands its module at creation; the module keeps none of it. Readable so
    /// that the scene's six values can be checked.
    [[nodiscard]] Network::INetworkManager::CreateParameters Parameters() const;

private:
    void OnCreate() override;

    bool m_DebugMode = false;
    EndPointType m_EndPointType = EndPointType::LAN;
    int m_SendBufferSize = 64;
    int m_RecvBufferSize = 64;
    float m_HeartbeatInterval = 30;
    float m_LongResponseLimit = 0.6F;
    float m_NotifySendTimeoutLimit = 2;
};

/// Creates the settings helper, loads before the first frame, and offers the settings itself too.
class SettingComponent final : public ModuleComponent<Setting::ISettingManager>,
                               public Setting::SettingForwarder<Setting::ISettings> {
public:
    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] Setting::ISettingManager* SettingManager() const { return Module().Get(); }

private:
    void OnCreate() override;
    void OnStart() override;
    void OnQuit() override;
    [[nodiscard]] Setting::ISettings& Target() const override { return *Module(); }

    std::string m_SettingHelperTypeName = "QL.Setting.DefaultSettingHelper";
    /// Scenes may carry it, but what counts is whether the type name is empty.
    bool m_IsCustomSettingHelper = false;
    Platform::Handle<Setting::SettingHelperBase> m_CustomSettingHelper;
    bool m_HasLoaded = false;
};

class LocalizationComponent final : public ModuleComponent<Localization::ILocalizationManager> {
public:
    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] Localization::ILocalizationManager* LocalizationManager() const {
        return Module().Get();
    }

private:
    void OnStart() override;

    std::vector<Localization::LanguageVariant> m_LanguageVariants;
};

/// Sets the reference pool's strict check before the first frame.
class ReferencePoolComponent final : public ModuleComponentBase {
public:
    static void Describe(Platform::TypeBuilder& type);

    /// The process-wide switch itself.
    [[nodiscard]] static bool EnableStrictCheck();
    static void SetEnableStrictCheck(bool enable);

private:
    void OnStart() override;

    ReferenceStrictCheckType m_EnableStrictCheck = ReferenceStrictCheckType::AlwaysEnable;
};

/// Findable through _G, and nothing more.
class DebuggerComponent final : public ModuleComponentBase {};

}  // namespace QL
