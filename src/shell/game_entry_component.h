#pragma once

#include <memory>
#include <string>

#include "core/localization/language.h"
#include "core/service_container.h"
#include "platform/runtime/multicast_delegate.h"
#include "shell/module_component_base.h"

namespace QL {

/// The backbone of the launch scene. It configures the platform, installs the base library's
/// helpers, updates every module each frame and shuts the framework down when the application
/// quits.
class GameEntryComponent final : public ModuleComponentBase {
public:
    static constexpr float DefaultDpi = 96;

    /// Takes the frame's length in game time and in real time.
    using UpdateCallback = Platform::Delegate<void(float, float)>;

    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] bool EditorResourceMode() const { return m_EditorResourceMode; }
    void SetEditorResourceMode(bool enable) { m_EditorResourceMode = enable; }

    [[nodiscard]] bool SkipUpdate() const { return m_SkipUpdate; }
    void SetSkipUpdate(bool skip) { m_SkipUpdate = skip; }

    [[nodiscard]] bool HasInitPack() const { return m_HasInitPack; }
    [[nodiscard]] bool ShowSplashScreen() const { return m_ShowSplashScreen; }

    [[nodiscard]] Localization::Language Language() const { return m_Language; }
    void SetLanguage(Localization::Language language) { m_Language = language; }

    [[nodiscard]] int FrameRate() const { return m_FrameRate; }
    void SetFrameRate(int frameRate);

    [[nodiscard]] bool RunInBackground() const { return m_RunInBackground; }
    void SetRunInBackground(bool run);

    [[nodiscard]] bool NeverSleep() const { return m_NeverSleep; }
    void SetNeverSleep(bool never);

    /// The time scale. A negative speed counts as 0, and 0 is a pause.
    [[nodiscard]] float GameSpeed() const { return m_GameSpeed; }
    void SetGameSpeed(float speed);
    [[nodiscard]] bool GamePaused() const { return m_GameSpeed <= 0; }
    [[nodiscard]] bool IsNormalGameSpeed() const;

    /// ResumeGame goes back to the speed that the first PauseGame found.
    void PauseGame();
    void ResumeGame();
    void ResetGameSpeed();

    [[nodiscard]] IServiceContainer& ServiceContainer() const { return *m_ServiceContainer; }

    /// The callbacks run each frame, before the modules.
    void RegisterUpdate(UpdateCallback callback);
    void UnRegisterUpdate(const UpdateCallback& callback);

    /// Destroys this component's object. The modules live on, without updates.
    void ShutDown();

private:
    friend class _G;

    void OnCreate() override;
    void OnUpdate() override;
    void OnFocus(bool hasFocus) override;
    void OnLowMemory() override;
    void OnQuit() override;
    void OnQuitting();

    void InstallHelpers() const;
    void ConfigurePlatform();

    bool m_EditorResourceMode = true;
    bool m_SkipUpdate = true;
    bool m_HasInitPack = true;
    bool m_ShowSplashScreen = false;
    int m_FrameRate = 30;
    bool m_RunInBackground = true;
    float m_GameSpeed = 1;
    bool m_NeverSleep = true;
    Localization::Language m_Language = Localization::Language::ChineseSimplified;
    /// Scenes may carry it, but the procedure component's own is the one that counts.
    std::string m_EntryProcedureTypeName;
    std::string m_LogHelperTypeName;
    std::string m_TextHelperTypeName;
    std::string m_JsonHelperTypeName;
    std::string m_CompressionHelperTypeName;

    float m_GameSpeedBeforePaused = 1;
    bool m_HeedsLowMemory = false;
    std::shared_ptr<IServiceContainer> m_ServiceContainer =
        std::make_shared<QL::ServiceContainer>();
    Platform::MulticastDelegate<float, float> m_RegisteredUpdateAction;
};

}  // namespace QL
