#include "varo/varo.h"

#include "platform/runtime/clock.h"
#include "platform/runtime/composite_format.h"
#include "varo/devices/android_permission.h"
#include "varo/ui/prompt_panels.h"
#include "varo/utility/local_data.h"
#include "varo/utility/varo_logger.h"
#include "varo/websystem/web_info.h"

namespace VARO {
namespace {

constexpr const char* NoBehaviour = "Behaviour not initialize.";
constexpr const char* NoBehaviourToStop = "not initialize. Use Flummet.Initialize";

Platform::Handle<PublishComponent>& TheBehaviour() {
    static auto& s_Behaviour = *new Platform::Handle<PublishComponent>;
    return s_Behaviour;
}

PublishComponent& RequireBehaviour(const char* message) {
    if (!TheBehaviour()) {
        throw std::logic_error(message);
    }
    return *TheBehaviour();
}

}  // namespace

Platform::Handle<PublishComponent> Varo::Behaviour() {
    return TheBehaviour();
}

void Varo::SetBehaviour(Platform::Handle<PublishComponent> behaviour) {
    TheBehaviour() = std::move(behaviour);
}

void Varo::Init() {
    // First, because it settles the bundle id that the SDK manager is made for.
    WebManager::Instance().Startup();
    SDKManager().Startup();
    ServerConfig().Start();
    DeviceManager().RequestAID();
}

BundleID& Varo::BundleID() {
    return VARO::BundleID::Instance();
}

DeviceManager& Varo::DeviceManager() {
    return VARO::DeviceManager::Instance();
}

ServerConfig& Varo::ServerConfig() {
    return VARO::ServerConfig::Instance();
}

LoginManager& Varo::LoginManager() {
    return VARO::LoginManager::Instance();
}

GameServerManager& Varo::GameServerManager() {
    return VARO::GameServerManager::Instance();
}

SDKManager& Varo::SDKManager() {
    return VARO::SDKManager::Instance();
}

std::string Varo::cdnAddr() {
    const WebInfo& info = WebInfo::Instance();
    std::string address = info.Entry("cdns");
    if (address.empty()) {
        VAROLogger::Error(Platform::Format("There is no content delivery address: {0}.",
                                           info.WhyNoAddress("cdns")));
    }
    return address;
}

std::string Varo::noticeAddr() {
    return WebInfo::Instance().Entry("notice");
}

std::string Varo::questAddr() {
    std::string address = WebInfo::Instance().Entry("qaurl");
    if (address.empty()) {
        return address;
    }
    constexpr std::string_view Placeholder = "[uid]";
    const std::string& uid = ServerConfig().uid();
    for (auto at = address.find(Placeholder); at != std::string::npos;
         at = address.find(Placeholder, at + uid.size())) {
        address.replace(at, Placeholder.size(), uid);
    }
    return Platform::Format("{0}?random={1}", address, Platform::Clock::UnixSeconds());
}

bool Varo::isLan() {
    return RequireBehaviour(NoBehaviour).Env() == EEnv::LAN;
}

std::string Varo::svnVersion() {
    return RequireBehaviour(NoBehaviour).versionCode();
}

void Varo::SetWebEnKey(std::string_view enKey) {
    LocalData::Instance().SetString(WebInfo::EnKeyName, enKey, SaveMode::Direct);
}

void Varo::SetWaitingProxy(WebManager::WaitingProxy proxy) {
    WebManager::Instance().SetWaitingProxy(std::move(proxy));
}

void Varo::SetMaintenanceHandler(WebManager::MaintenanceHandler handler) {
    WebManager::Instance().SetMaintenanceHandler(std::move(handler));
}

void Varo::SetShowTipsCallback(UIMessage::ShowTipsCallback callback) {
    UIMessage::Instance().SetShowTipsCallback(std::move(callback));
}

void Varo::ShowAlart(std::string url, const PanelLoader& pannelAssetLoader,
                     std::vector<std::string> btnLables, std::string title,
                     AlertPanel::ClickCallback callback) {
    AlertPanel::Show(std::move(url), pannelAssetLoader, std::move(btnLables), std::move(title),
                     std::move(callback));
}

WebPresenter& Varo::SetNotice(std::string url, Platform::SceneObject& go,
                              Platform::UI::Rectangle& rect) {
    auto& presenter = go.AddComponent<WebPresenter>();
    presenter.Init(std::move(url), rect);
    return presenter;
}

void Varo::ShowAndroidPermissionInfo(const PanelLoader& pannelAssetLoader, Callback callback) {
    AndroidPermissionInfo::Show(pannelAssetLoader, std::move(callback));
}

void Varo::ShowGotoSettingsInfo(const PanelLoader& pannelAssetLoader, Callback callback) {
    GotoSettingsInfo::Show(pannelAssetLoader, std::move(callback));
}

void Varo::ShowRepairPanel(const PanelLoader& pannelAssetLoader, Callback callback) {
    RepairPanel::Show(pannelAssetLoader, std::move(callback));
}

RoutineHandle Varo::StartRoutine(Routine routine) {
    return RequireBehaviour(NoBehaviour).StartRoutine(std::move(routine));
}

void Varo::StopRoutine(const RoutineHandle& handle) {
    RequireBehaviour(NoBehaviourToStop);
    // A copy, for a handle that the routine itself holds.
    RoutineHandle(handle).request_stop();
}

void Varo::StopAllRoutines() const {
    RequireBehaviour(NoBehaviourToStop).StopAllRoutines();
}

bool Varo::HasPermission() {
    return AndroidPermission::HasPermission();
}

void Varo::CheckPermission(const Callback& callback) {
    AndroidPermission::CheckPermission(callback);
}

void Varo::RequestPermission(const Callback& showPermissionInfo, const Callback& showSettingInfo,
                             const Callback& callback) {
    AndroidPermission::RequestPermission(showPermissionInfo, showSettingInfo, callback);
}

}  // namespace VARO
