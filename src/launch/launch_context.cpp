/*
 * Gives launch code short ways to reach modules that may be absent. Lookups turn a missing module
 * or datum into false, empty text, null or no value, and Fire drops its event. Track and the panel
 * loaders pass straight on to the layer below.
 */
#include "launch/launch_context.h"

#include "base/utility/text.h"
#include "base/variables.h"
#include "core/localization/localization_manager.h"
#include "resource/res.h"
#include "resource/resource_events.h"
#include "resource/resource_manager.h"
#include "shell/global_accessor.h"
#include "varo/varo.h"

namespace QL::Launch {

bool Flag(const Procedure::ProcedureOwner& fsm, std::string_view name) {
    const auto* flag = fsm.GetData<VarBoolean>(name);
    return flag && flag->Value();
}

std::string Translate(std::string_view key) {
    const auto* localization = _G::L10N();
    return localization ? localization->TranslatePreHotFix(key).value_or("") : "";
}

void Track(std::string_view eventName) {
    VARO::Varo::SDKManager().TrackEvent(eventName);
}

Resource::ResourceManager* SystemResourceManager() {
    // The cast gives null both when there is no module and when it is of another class.
    return dynamic_cast<Resource::ResourceManager*>(_G::ResourceManager());
}

std::optional<std::string> PatchSizeText(const Resource::Evt_PatchStateChanged& e) {
    const auto* resources = SystemResourceManager();
    // The state is tested first because the count matters only once the version list is in.
    if (e.CurrentState != Resource::PatchState::VersionListDownloaded || !resources ||
        resources->UpdateListCount() <= 0) {
        return std::nullopt;
    }
    // With 2,500,000 bytes to fetch, the size reads 2.5MB.
    constexpr double BytesPerMegabyte = 1'000'000;
    return Utility::Text::Format(
        "{0}: {1:N1}MB", Translate("PatchSize"),
        static_cast<double>(resources->UpdateFileLength()) / BytesPerMegabyte);
}

void Fire(std::any sender, Pooled<Event::GameEventArgs> e) {
    if (auto* events = _G::Event()) {
        events->Fire(std::move(sender), std::move(e));
    }
}

void LoadPanel(const std::string& assetPath,
               std::function<void(Platform::SceneObject* loaded)> onLoaded) {
    // The closure owns the callback, so it can still be called when the load ends after this
    // function has returned.
    Res::LoadAsset(assetPath, [onLoaded = std::move(onLoaded)](
                                  const std::string& /*name*/, const Res::AssetHandle& asset,
                                  float /*duration*/, const std::any& /*userData*/) {
        onLoaded(dynamic_cast<Platform::SceneObject*>(asset.Get()));
    });
}

void LoadAlertPanel(const std::string& /*assetKey*/,
                    std::function<void(Platform::SceneObject* loaded)> onLoaded) {
    LoadPanel("Prefab/Panel/AlertPanel.prefab", std::move(onLoaded));
}

}  // namespace QL::Launch
