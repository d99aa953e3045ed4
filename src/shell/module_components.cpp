#include "shell/module_components.h"

#include "base/reference_pool.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "shell/helper.h"

namespace QL {

QL_REGISTER_TYPE(EventComponent);
QL_REGISTER_TYPE(FsmComponent);
QL_REGISTER_TYPE(ObjectPoolComponent);
QL_REGISTER_TYPE(NetworkComponent);
QL_REGISTER_TYPE(SettingComponent);
QL_REGISTER_TYPE(LocalizationComponent);
QL_REGISTER_TYPE(ReferencePoolComponent);
QL_REGISTER_TYPE(DebuggerComponent);

void NetworkComponent::Describe(Platform::TypeBuilder& type) {
    using Self = NetworkComponent;
    type.Field("debugMode", &Self::m_DebugMode)
        .Field("endPointType", &Self::m_EndPointType)
        .Field("sendBufferSize", &Self::m_SendBufferSize)
        .Field("recvBufferSize", &Self::m_RecvBufferSize)
        .Field("heartbeatInterval", &Self::m_HeartbeatInterval)
        .Field("longResponseLimit", &Self::m_LongResponseLimit)
        .Field("notifySendTimeoutLimit", &Self::m_NotifySendTimeoutLimit);
}

Network::INetworkManager::CreateParameters NetworkComponent::Parameters() const {
    return {.ReceiveBufferSize = m_RecvBufferSize,
            .SendBufferSize = m_SendBufferSize,
            .HeartbeatInterval = m_HeartbeatInterval,
            .DebugMode = m_DebugMode,
            .LongResponseLimit = m_LongResponseLimit,
            .NotifySendTimeoutLimit = m_NotifySendTimeoutLimit};
}

void NetworkComponent::OnCreate() {
    ModuleComponent::OnCreate();
    Module()->OnCreate(Parameters());
}

void SettingComponent::Describe(Platform::TypeBuilder& type) {
    using Self = SettingComponent;
    type.Field("settingHelperTypeName", &Self::m_SettingHelperTypeName)
        .Field("isCustomSettingHelper", &Self::m_IsCustomSettingHelper)
        .Field("customSettingHelper", &Self::m_CustomSettingHelper);
}

void SettingComponent::OnCreate() {
    ModuleComponent::OnCreate();
    auto* helper = Helper::CreateHelper(m_SettingHelperTypeName, m_CustomSettingHelper.Get());
    if (!helper) {
        return;
    }
    if (&helper->Owner() != &Owner()) {
        helper->SetName("Setting Helper");
        helper->Owner().SetParent(&Owner());
        helper->GetTransform().SetLocalScale(Platform::Vector3(1));
    }
    Module()->SetSettingHelper(helper);
}

void SettingComponent::OnStart() {
    m_HasLoaded = true;
    Load();
}

// The shutdown saves, also when the quit comes before the first frame.
void SettingComponent::OnQuit() {
    if (!m_HasLoaded) {
        Load();
    }
}

void LocalizationComponent::Describe(Platform::TypeBuilder& type) {
    type.Field("languageVariants", &LocalizationComponent::m_LanguageVariants);
}

void LocalizationComponent::OnStart() {
    if (auto* manager = LocalizationManager()) {
        manager->OnCreate({.LanguageVariants = m_LanguageVariants});
    }
}

void ReferencePoolComponent::Describe(Platform::TypeBuilder& type) {
    type.Field("m_EnableStrictCheck", &ReferencePoolComponent::m_EnableStrictCheck);
}

bool ReferencePoolComponent::EnableStrictCheck() {
    return ReferencePool::EnableStrictCheck();
}

void ReferencePoolComponent::SetEnableStrictCheck(bool enable) {
    ReferencePool::SetEnableStrictCheck(enable);
}

void ReferencePoolComponent::OnStart() {
    using enum ReferenceStrictCheckType;
    switch (m_EnableStrictCheck) {
        case AlwaysEnable: SetEnableStrictCheck(true); break;
        case OnlyEnableWhenDevelopment:
            SetEnableStrictCheck(Platform::Application::GetEnvironment().isDevelopmentBuild);
            break;
        case OnlyEnableInEditor: SetEnableStrictCheck(Platform::Application::IsEditor()); break;
        default: SetEnableStrictCheck(false); break;
    }
}

}  // namespace QL
