/*
 * Loads one inline JSON scene whose single object carries the module components, unless an earlier
 * scene already supplied them.
 */
#include "module_scene.h"

#include "platform/scene/scene_loader.h"
#include "shell/global_accessor.h"
#include "shell/module_components.h"

namespace QL::Bench {

void LaunchModules() {
    // EventComponent stands in for the whole set: once it is found, nothing is loaded, even if
    // other components are absent.
    if (!_G::GetComponent<EventComponent>()) {
        Platform::LoadLaunchScene("Bench", R"({"objects": [{"components": [
            {"type": "QL.GameEntryComponent"}, {"type": "QL.EventComponent"},
            {"type": "QL.FsmComponent"}, {"type": "QL.ProcedureComponent"},
            {"type": "QL.ObjectPoolComponent"}, {"type": "QL.NetworkComponent"},
            {"type": "QL.SettingComponent", "enabled": false},
            {"type": "QL.LocalizationComponent"}]}]})");
    }
}

}  // namespace QL::Bench
