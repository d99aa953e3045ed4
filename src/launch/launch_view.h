#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launch/event_subscriptions.h"
#include "platform/async/task.h"
#include "platform/ui/widgets.h"
#include "resource/load_callbacks.h"
#include "shell/launch_events.h"

/// The launch screen. The stages and the game's code reach it only through the launch events.
namespace QL::LaunchView {

/// Which built-in launch text a step shows.
struct LaunchStepDesc {
    LaunchStep step = LaunchStep::InitRes;
    std::string desc;

    static void Describe(Platform::TypeBuilder& type);
};

/// Shows the launch from the first frame until the game's code reports Done: a background fitted
/// to the canvas, and the content "Prefab/Panel/LaunchContent.prefab", copied under the canvas as
/// "LaunchContent(Clone)", with its step text "txtInfo", its progress bar "progressBar" with the
/// text "progressText", and its repair button "btn_repair". Step and progress events that come
/// before the content are dropped; the permission panels do not wait for it.
///
/// Content that fails to load, or lacks a part, is logged, and the launch goes on without that
/// part: Evt_LoadLaunchViewContent is answered whatever becomes of it.
class LaunchView final : public Platform::Component {
public:
    static constexpr std::string_view ContentAsset = "Prefab/Panel/LaunchContent.prefab";
    static constexpr std::string_view ContentName = "LaunchContent(Clone)";

    static void Describe(Platform::TypeBuilder& type);

    /// Shows the step text `msg`, a key of the built-in launch texts, without progress.
    void Load(const std::string& msg) { SetLoadInfo(msg, 0, 0); }

    /// Shows `msg` with `loaded` of `total` on the bar and as "{loaded}/{total}".
    void Load(const std::string& msg, float loaded, float total);

    /// The loader that the publishing layer's panels are given: the template at `assetPath`
    /// through Res, or null when that is no scene object; nothing when the load fails.
    static void LoadPanel(const std::string& assetPath,
                          std::function<void(Platform::SceneObject* loaded)> onLoaded);

    [[nodiscard]] bool IsContentReady() const { return m_ContentReady; }

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    void MatchScreen() const;

    using ContentCallbacks = std::vector<std::function<void()>>;

    void DoLoadContent(const std::any& sender, Event::GameEventArgs& e);
    static Platform::Task<> LoadContent(Platform::Handle<LaunchView> view,
                                        std::shared_ptr<ContentCallbacks> callbacks);
    void ShowContent(const Resource::AssetHandle& asset);

    void OnStep(const std::any& sender, Event::GameEventArgs& e);
    void OnUpdateProgress(const std::any& sender, Event::GameEventArgs& e);
    void OnAndroidPermission(const std::any& sender, Event::GameEventArgs& e);
    void OnGotoSettings(const std::any& sender, Event::GameEventArgs& e);
    void OnTapRepair();

    void SetLoadInfo(const std::string& info, float loaded, float total);
    void UpdateProgress();
    void UpdateScrollBar();

    std::vector<LaunchStepDesc> m_ConfigStepMsgs;
    Platform::Handle<Platform::UI::Canvas> m_Canvas;
    Platform::Handle<Platform::UI::Rectangle> m_BgRect;

    Platform::Handle<Platform::UI::Text> m_TxtInfo;
    Platform::Handle<Platform::UI::Text> m_ProgressText;
    Platform::Handle<Platform::UI::Scrollbar> m_Scrollbar;
    Platform::Handle<Platform::UI::Button> m_RepairButton;
    std::map<LaunchStep, std::string> m_Messages;
    std::string m_Name;
    float m_Loaded = 0;
    float m_Total = 0;
    Resource::AssetHandle m_Content;
    bool m_ContentReady = false;
    /// While the content loads: the OnContentLoaded of every request, copied from its record.
    std::shared_ptr<ContentCallbacks> m_ContentCallbacks;
    Launch::EventSubscriptions m_Subscriptions;
};

}  // namespace QL::LaunchView
