#pragma once

#include <string>

#include "platform/runtime/composite_format.h"
#include "platform/scene/scene_loader.h"
#include "varo/utility/varo_logger.h"

namespace VARO {

/// Loads a panel's template for the layer, which knows nothing of resources. It calls back, at once
/// or later, with the template or with null.
using PanelLoader = std::function<void(
    const std::string& assetKey, std::function<void(Platform::SceneObject* loaded)> onLoaded)>;

/// Has `setUp` finish a new copy of the template, at the scene's top level. Without a template
/// nothing happens; one that is no `Panel` is an error.
template <class Panel>
void LoadPanel(const PanelLoader& loader, const std::string& assetKey,
               std::function<void(Panel& panel)> setUp) {
    loader(assetKey, [assetKey, setUp = std::move(setUp)](Platform::SceneObject* loaded) {
        if (Panel* panel = loaded ? loaded->GetComponent<Panel>() : nullptr) {
            setUp(static_cast<Panel&>(Platform::Instantiate(*panel)));
        } else if (loaded) {
            VAROLogger::Error(
                Platform::Format("Asset '{0}' is no '{1}'.", assetKey, Platform::TypeOf<Panel>()));
        }
    });
}

}  // namespace VARO
