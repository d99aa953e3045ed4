#include "shell/game_entry_component.h"

#include <cmath>

#include "base/framework_log.h"
#include "base/utility/assembly.h"
#include "base/utility/compression.h"
#include "base/utility/converter.h"
#include "base/utility/json.h"
#include "base/utility/text.h"
#include "core/framework_entry.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_object.h"
#include "resource/resource_manager.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"
#include "shell/module_components.h"
#include "shell/resource_components.h"
#include "varo/varo.h"

namespace QL {
namespace {

namespace Application = Platform::Application;

void InstallLogHelper(const std::string& typeName) {
    if (typeName.empty()) {
        return;
    }
    const Platform::Type* type = Utility::Assembly::GetType(typeName);
    if (!type) {
        throw FrameworkException(
            Utility::Text::Format("Can not find log helper type '{0}'.", typeName));
    }
    std::unique_ptr<ILogHelper> helper = type->CreateInstance<ILogHelper>();
    if (!helper) {
        throw FrameworkException(
            Utility::Text::Format("Can not create log helper instance '{0}'.", typeName));
    }
    FrameworkLog::SetLogHelper(std::move(helper));
}

/// A name that gives no helper leaves the one that was there.
template <class IHelper>
void InstallIfNamed(const std::string& typeName, void (*install)(std::shared_ptr<IHelper>)) {
    const Platform::Type* type = typeName.empty() ? nullptr : Utility::Assembly::GetType(typeName);
    if (std::unique_ptr<IHelper> helper = type ? type->CreateInstance<IHelper>() : nullptr) {
        install(std::move(helper));
    }
}

template <class Record>
void Fire() {
    _G::Event()->Fire({}, Record::Create());
}

}  // namespace

QL_REGISTER_TYPE(GameEntryComponent);

void GameEntryComponent::Describe(Platform::TypeBuilder& type) {
    using Self = GameEntryComponent;
    type.Field("editorResourceMode", &Self::m_EditorResourceMode)
        .Field("skipUpdate", &Self::m_SkipUpdate)
        .Field("hasInitPack", &Self::m_HasInitPack)
        .Field("showSplashScreen", &Self::m_ShowSplashScreen)
        .Field("frameRate", &Self::m_FrameRate)
        .Field("runInBackground", &Self::m_RunInBackground)
        .Field("gameSpeed", &Self::m_GameSpeed)
        .Field("neverSleep", &Self::m_NeverSleep)
        .Field("language", &Self::m_Language)
        .Field("entryProcedureTypeName", &Self::m_EntryProcedureTypeName)
        .Field("logHelperTypeName", &Self::m_LogHelperTypeName)
        .Field("textHelperTypeName", &Self::m_TextHelperTypeName)
        .Field("jsonHelperTypeName", &Self::m_JsonHelperTypeName)
        .Field("compressionHelperTypeName", &Self::m_CompressionHelperTypeName);
}

void GameEntryComponent::SetFrameRate(int frameRate) {
    Application::GetSettings().targetFrameRate = m_FrameRate = frameRate;
}

void GameEntryComponent::SetRunInBackground(bool run) {
    Application::GetSettings().runInBackground = m_RunInBackground = run;
}

void GameEntryComponent::SetNeverSleep(bool never) {
    m_NeverSleep = never;
    Application::GetSettings().sleepTimeout =
        never ? Application::NeverSleep : Application::SystemSleepTimeout;
}

void GameEntryComponent::SetGameSpeed(float speed) {
    m_GameSpeed = speed > 0 ? speed : 0;
    Platform::Time::SetTimeScale(m_GameSpeed);
}

bool GameEntryComponent::IsNormalGameSpeed() const {
    return std::abs(m_GameSpeed - 1) < 0.0001F;
}

void GameEntryComponent::PauseGame() {
    if (!GamePaused()) {
        m_GameSpeedBeforePaused = m_GameSpeed;
        SetGameSpeed(0);
    }
}

void GameEntryComponent::ResumeGame() {
    if (GamePaused()) {
        SetGameSpeed(m_GameSpeedBeforePaused);
    }
}

void GameEntryComponent::ResetGameSpeed() {
    if (!IsNormalGameSpeed()) {
        SetGameSpeed(1);
    }
}

void GameEntryComponent::RegisterUpdate(UpdateCallback callback) {
    m_RegisteredUpdateAction.Add(std::move(callback));
}

void GameEntryComponent::UnRegisterUpdate(const UpdateCallback& callback) {
    m_RegisteredUpdateAction.Remove(callback);
}

void GameEntryComponent::ShutDown() {
    Owner().Destroy();
}

void GameEntryComponent::OnCreate() {
    ModuleComponentBase::OnCreate();
    InstallHelpers();
    ConfigurePlatform();
    m_HeedsLowMemory = true;
}

void GameEntryComponent::OnUpdate() {
    const float elapseSeconds = Platform::Time::DeltaTime();
    const float realElapseSeconds = Platform::Time::UnscaledDeltaTime();
    m_RegisteredUpdateAction(elapseSeconds, realElapseSeconds);
    FrameworkEntry::Update(elapseSeconds, realElapseSeconds);
}

// The system's permission dialog answers by giving the focus back.
void GameEntryComponent::OnFocus(bool hasFocus) {
    if (hasFocus) {
        VARO::Varo::RequestPermission(Fire<LaunchView::Evt_OnShowAndroidPermission>,
                                      Fire<LaunchView::Evt_OnShowGotoSettings>,
                                      Fire<LaunchView::Evt_OnGetPermission>);
    }
}

void GameEntryComponent::OnLowMemory() {
    if (!m_HeedsLowMemory) {
        return;
    }
    if (_G::GetComponent<ObjectPoolComponent>()) {
        if (auto* pools = _G::ObjectPoolManager()) {
            pools->ReleaseAllUnused();
        }
    }
    if (_G::GetComponent<ResourceComponent>()) {
        if (auto* resources = dynamic_cast<Resource::ResourceManager*>(_G::ResourceManager())) {
            resources->ForceUnloadUnusedAssets();
        }
    }
}

// After every component's quit hook, so that those can still save their state.
void GameEntryComponent::OnQuit() {
    Application::Quitting().Add(Platform::Bind<&GameEntryComponent::OnQuitting>(this));
}

void GameEntryComponent::OnQuitting() {
    m_ServiceContainer->Dispose();
    m_HeedsLowMemory = false;
    StopRoutines();
    _G::ShutDownFramework();
}

void GameEntryComponent::InstallHelpers() const {
    InstallLogHelper(m_LogHelperTypeName);
    InstallIfNamed(m_CompressionHelperTypeName, Utility::Compression::SetCompressionHelper);
    InstallIfNamed(m_JsonHelperTypeName, Utility::Json::SetJsonHelper);
    InstallIfNamed(m_TextHelperTypeName, Utility::Text::SetTextHelper);
}

void GameEntryComponent::ConfigurePlatform() {
    const float dpi = Application::GetEnvironment().screenDpi;
    Utility::Converter::SetScreenDpi(dpi > 0 ? dpi : DefaultDpi);

    SetFrameRate(m_FrameRate);
    SetGameSpeed(m_GameSpeed);
    SetRunInBackground(m_RunInBackground);
    SetNeverSleep(m_NeverSleep);

    Application::Settings& settings = Application::GetSettings();
    settings.backgroundLoadingPriority = Application::ThreadPriority::High;
    settings.asyncUploadTimeSliceMs = 4;
    settings.asyncUploadBufferSizeMb = 16;
    settings.asyncUploadPersistentBuffer = true;
    settings.orientation = Application::ScreenOrientation::AutoRotation;
    settings.autorotateToPortrait = true;
    settings.autorotateToPortraitUpsideDown = false;
    settings.autorotateToLandscapeLeft = false;
    settings.autorotateToLandscapeRight = false;
}

}  // namespace QL
