#include "varo/utility/singleton.h"

#include <unordered_map>

namespace VARO::Detail {
namespace {

using namespace Platform;

constexpr const char* RootName = "PublishRoot";

template <class Slot>
Slot& SlotOf(const Type& type) {
    static auto& s_Slots = *new std::unordered_map<const Type*, Slot>;
    return s_Slots[&type];
}

}  // namespace

void*& PlainInstanceSlot(const Type& type) {
    return SlotOf<void*>(type);
}

Handle<Component>& SceneInstanceSlot(const Type& type) {
    return SlotOf<Handle<Component>>(type);
}

void PlaceUnderRoot(SceneObject& object) {
    SceneObject* root = FindObjectNamed(RootName);
    object.SetParent(root ? root : &SceneObject::Create(RootName));
    object.KeepAcrossScenes();
}

}  // namespace VARO::Detail
