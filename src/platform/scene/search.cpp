#include "platform/scene/search.h"

#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"
#include "platform/scene/world.h"

namespace QL::Platform {

SceneObject* FindObject(const std::function<bool(const SceneObject&)>& matches) {
    for (const Scene* scene : World::Get().LiveScenes()) {
        for (const auto& root : scene->roots) {
            for (SceneObject* object : root->SelfAndDescendants()) {
                if (matches(*object) && object->ActiveInHierarchy() && !object->IsDoomed()) {
                    return object;
                }
            }
        }
    }
    return nullptr;
}

SceneObject* FindObjectNamed(std::string_view name) {
    return FindObject([&](const SceneObject& object) { return object.Name() == name; });
}

void CallByName(const SceneObject& object, std::string_view method,
                std::span<const std::any> arguments) {
    for (const auto& component : object.Components()) {
        const ObjectRef target = ObjectRef::To(*component);
        if (const auto* member =
                target.GetType().FindPrivateMember(PrivateMember::Kind::Method, method)) {
            member->call(target.Address(), arguments);
            return;
        }
    }
    Console::Error(Format("Object '{0}' has no method '{1}'.", object.Name(), method));
}

}  // namespace QL::Platform
