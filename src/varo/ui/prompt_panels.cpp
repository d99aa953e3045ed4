/*
 * Puts up three prompts that differ in template, callback member and buttons. Each Show goes
 * through ShowPrompt, which loads the template, places the copy and stores the callback in the
 * panel. Each OnStart then binds the buttons, found by their paths. A button reads the callback
 * only when it is clicked, so binding does not depend on the callback being set.
 */
#include "varo/ui/prompt_panels.h"

#include "platform/runtime/type_registry.h"
#include "platform/ui/widgets.h"
#include "varo/devices/device_manager.h"

namespace VARO {
namespace {

using Platform::SceneObject;

// A scene without "LaunchView" gives null silently; only a view that lacks its canvas is logged.
SceneObject* FindPanelParent() {
    const SceneObject* view = Platform::FindObjectNamed("LaunchView");
    SceneObject* canvas = view ? view->FindChild("Canvas") : nullptr;
    if (view && !canvas) {
        VAROLogger::Error("Object 'LaunchView' has no child 'Canvas' for the panels.");
    }
    return canvas;
}

// The member pointer `slot` lets one function serve panels whose callbacks have different names.
template <class Panel>
void ShowPrompt(const PanelLoader& loader, const char* assetKey, Callback Panel::* slot,
                Callback callback) {
    LoadPanel<Panel>(loader, assetKey, [slot, callback = std::move(callback)](Panel& panel) {
        panel.Owner().SetParent(FindPanelParent(), false);
        panel.*slot = callback;
    });
}

template <class Panel, class Action>
void BindButton(Panel& panel, std::string_view path, Action action) {
    auto& button = Platform::UI::WidgetAt<Platform::UI::Button>(panel.Owner(), path);
    button.Clicked().Add([self = Platform::Handle(&panel), action] { action(*self); });
}

// Generic, because the two panels that use it share no base class, only the member OnGetDelegate.
// The callback is read from the panel, so it runs before the panel is destroyed.
constexpr auto Confirm = [](const auto& panel) {
    CallIfSet(panel.OnGetDelegate);
    panel.Owner().Destroy();
};

}  // namespace

QL_REGISTER_TYPE(AndroidPermissionInfo);
QL_REGISTER_TYPE(GotoSettingsInfo);
QL_REGISTER_TYPE(RepairPanel);

void AndroidPermissionInfo::Show(const PanelLoader& pannelAssetLoader, Callback callback) {
    ShowPrompt(pannelAssetLoader, "Prefab/Panel/AndroidPermissionInfo.prefab",
               &AndroidPermissionInfo::OnGetDelegate, std::move(callback));
}

void AndroidPermissionInfo::OnStart() {
    BindButton(*this, "bg/btn_confirm", Confirm);
}

void GotoSettingsInfo::Show(const PanelLoader& pannelAssetLoader, Callback callback) {
    ShowPrompt(pannelAssetLoader, "Prefab/Panel/GotoSettingsInfo.prefab",
               &GotoSettingsInfo::OnGetDelegate, std::move(callback));
}

void GotoSettingsInfo::OnStart() {
    BindButton(*this, "bg/btn_confirm", Confirm);
    // Quitting leaves the callback uncalled.
    BindButton(*this, "bg/btn_quit",
               [](const GotoSettingsInfo& /*panel*/) { DeviceManager::Instance().ExitGame(); });
}

void RepairPanel::Show(const PanelLoader& pannelAssetLoader, Callback callback) {
    ShowPrompt(pannelAssetLoader, "Prefab/Panel/RepairPanel.prefab",
               &RepairPanel::ClearLocalDelegate, std::move(callback));
}

void RepairPanel::OnStart() {
    BindButton(*this, "Btn1", [](const RepairPanel& panel) { panel.Owner().Destroy(); });
    BindButton(*this, "Btn2", [](const RepairPanel& panel) {
        // The data is cleared before the restart is asked for, so that the game does not come back
        // with the old data.
        CallIfSet(panel.ClearLocalDelegate);
        DeviceManager::Instance().Restart();
    });
}

}  // namespace VARO
