#include "shell/game_instance_component.h"

#include "platform/runtime/type_registry.h"
#include "platform/scene/scene_object.h"

namespace QL {

QL_REGISTER_TYPE(GameInstanceComponent);

void GameInstanceComponent::OnCreate() {
    Owner().KeepAcrossScenes();
}

}  // namespace QL
