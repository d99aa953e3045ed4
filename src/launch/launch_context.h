#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/event_manager.h"
#include "core/procedure_manager.h"
#include "platform/scene/scene_object.h"

namespace QL::Resource {
class ResourceManager;
struct Evt_PatchStateChanged;
}  // namespace QL::Resource

/// What the launch stages and the launch screen reach alike. Main thread only.
namespace QL::Launch {

/// The launch datum `name` of the machine; false when it is absent.
[[nodiscard]] bool Flag(const Procedure::ProcedureOwner& fsm, std::string_view name);

/// The built-in launch text of `key`. Empty until the launch has installed those texts.
[[nodiscard]] std::string Translate(std::string_view key);

/// An analytics event without parameters.
void Track(std::string_view eventName);

/// The resource module, when it is the system's own; null in editor resource mode and once the
/// framework has shut down.
[[nodiscard]] Resource::ResourceManager* SystemResourceManager();

/// "{PatchSize}: {size:N1}MB", the size in decimal megabytes of what the patch is going to fetch,
/// once its version list is in; nothing for another state, or when there is nothing to fetch.
[[nodiscard]] std::optional<std::string> PatchSizeText(const Resource::Evt_PatchStateChanged& e);

/// Queues the event for the event module's next update. Nothing happens once that module is gone.
void Fire(std::any sender, Pooled<Event::GameEventArgs> e);

/// Loads a panel's template through Res, and calls back with it; with null when the asset is no
/// scene object. A failed load calls nothing.
void LoadPanel(const std::string& assetPath,
               std::function<void(Platform::SceneObject* loaded)> onLoaded);

/// The stages' panel loader: whatever the key, it loads "Prefab/Panel/AlertPanel.prefab".
void LoadAlertPanel(const std::string& assetKey,
                    std::function<void(Platform::SceneObject* loaded)> onLoaded);

}  // namespace QL::Launch
