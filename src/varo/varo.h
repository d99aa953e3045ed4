#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "varo/devices/device_manager.h"
#include "varo/publish_component.h"
#include "varo/sdk/sdk_manager.h"
#include "varo/ui/alert_panel.h"
#include "varo/ui/ui_message.h"
#include "varo/websystem/game_server_manager.h"
#include "varo/websystem/login_manager.h"
#include "varo/websystem/server_config.h"

namespace VARO {

/// The way into the publishing layer, for the launch stages and the game's code. The services that
/// it forwards to have the details. Main thread only.
class Varo {
public:
    /// Empty until the launch scene's component has started.
    [[nodiscard]] static Platform::Handle<PublishComponent> Behaviour();
    static void SetBehaviour(Platform::Handle<PublishComponent> behaviour);

    /// Starts the services; PublishComponent calls it. After a restart nothing is started twice.
    static void Init();

    /// Each is made on first use. SDKManager must not be asked for before Init.
    [[nodiscard]] static VARO::BundleID& BundleID();
    [[nodiscard]] static VARO::DeviceManager& DeviceManager();
    [[nodiscard]] static VARO::ServerConfig& ServerConfig();
    [[nodiscard]] static VARO::LoginManager& LoginManager();
    [[nodiscard]] static VARO::GameServerManager& GameServerManager();
    [[nodiscard]] static VARO::SDKManager& SDKManager();

    /// From the start-up information, and empty until that has arrived. The patch needs it, so an
    /// empty one is logged as an error.
    [[nodiscard]] static std::string cdnAddr();
    [[nodiscard]] static std::string noticeAddr();

    /// The questionnaire of the player who is logged in, under an address that no cache has seen.
    [[nodiscard]] static std::string questAddr();

    /// Both throw std::logic_error without a Behaviour.
    [[nodiscard]] static bool isLan();
    [[nodiscard]] static std::string svnVersion();

    /// Stores the key that the start-up requests send from now on.
    static void SetWebEnKey(std::string_view enKey);

    static void SetWaitingProxy(WebManager::WaitingProxy proxy);
    static void SetMaintenanceHandler(WebManager::MaintenanceHandler handler);
    static void SetShowTipsCallback(UIMessage::ShowTipsCallback callback);

    static void ShowAlart(std::string url, const PanelLoader& pannelAssetLoader,
                          std::vector<std::string> btnLables = {}, std::string title = {},
                          AlertPanel::ClickCallback callback = {});

    /// Shows a web page in `rect`. Closing the page destroys `go`.
    static WebPresenter& SetNotice(std::string url, Platform::SceneObject& go,
                                   Platform::UI::Rectangle& rect);

    static void ShowAndroidPermissionInfo(const PanelLoader& pannelAssetLoader,
                                          Callback callback = {});
    static void ShowGotoSettingsInfo(const PanelLoader& pannelAssetLoader, Callback callback = {});
    static void ShowRepairPanel(const PanelLoader& pannelAssetLoader, Callback callback = {});

    /// Routines end with the Behaviour at the latest. All three throw std::logic_error without one.
    static RoutineHandle StartRoutine(Routine routine);
    static void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines() const;

    [[nodiscard]] static bool HasPermission();
    static void CheckPermission(const Callback& callback);
    static void RequestPermission(const Callback& showPermissionInfo,
                                  const Callback& showSettingInfo, const Callback& callback);
};

}  // namespace VARO
