#include "shell/helper.h"

#include "base/extensions/engine_object_extension.h"
#include "base/utility/assembly.h"
#include "platform/scene/scene_loader.h"

namespace QL::Helper {

Platform::Component* CreateHelper(const Platform::Type& helperBase, std::string_view helperTypeName,
                                  Platform::Component* customHelper, int index) {
    if (helperTypeName.empty()) {
        if (!customHelper ||
            (index <= 0 && EngineObjectExtension::InScene(customHelper->Owner()))) {
            return customHelper;
        }
        return &Platform::Instantiate(*customHelper);
    }
    const Platform::Type* type = Utility::Assembly::GetType(helperTypeName);
    if (!type || !helperBase.IsAssignableFrom(*type)) {
        return nullptr;
    }
    Platform::SceneObject& object = Platform::SceneObject::Create();
    Platform::Component* helper = object.AddComponent(*type);
    if (!helper) {
        object.Destroy();
    }
    return helper;
}

}  // namespace QL::Helper
