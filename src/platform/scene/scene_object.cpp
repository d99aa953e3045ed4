/*
 * Keeps the tree of scene objects: creation, lookup by path, activity, components and moves. An
 * object is held by one unique_ptr, in its parent's children or its scene's roots, and a move here
 * takes that pointer out with Detach and pushes it into the new list. World supplies the scenes
 * and is told, through Awaken and Doom, of changes that may call for hooks or destruction.
 */
#include "platform/scene/scene_object.h"

#include <algorithm>
#include <stdexcept>

#include "platform/scene/transform.h"
#include "platform/scene/world.h"

namespace QL::Platform {

SceneObject& SceneObject::Create(std::string name) {
    return CreateIn(World::Get().ActiveScene(), std::move(name));
}

SceneObject& SceneObject::CreateTemplate(std::string name) {
    return CreateIn(World::Get().Templates(), std::move(name));
}

SceneObject& SceneObject::CreateIn(Scene& scene, std::string name) {
    SceneObject& object = *scene.roots.emplace_back(new SceneObject(std::move(name)));
    object.m_Scene = &scene;
    // The transform is attached first and stays at the front, which GetTransform relies on for its
    // unchecked cast.
    object.AddComponent<Transform>();
    return object;
}

SceneObject* SceneObject::Find(std::string_view path) {
    for (const Scene* scene : World::Get().LiveScenes()) {
        if (SceneObject* found = FindAmong(scene->roots, path)) {
            return found;
        }
    }
    return nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    return FindAmong(m_Children, path);
}

// A step that matches but leads nowhere does not end the search: for "A/B", with two siblings
// named A of which only the second has a child B, the second is tried as well. Without a slash,
// the whole path is one name.
SceneObject* SceneObject::FindAmong(const Siblings& objects, std::string_view path) {
    const std::size_t slash = path.find('/');
    for (const auto& object : objects) {
        if (object->Name() != path.substr(0, slash)) {
            continue;
        }
        if (slash == std::string_view::npos) {
            return object.get();
        }
        if (SceneObject* found = object->FindChild(path.substr(slash + 1))) {
            return found;
        }
    }
    return nullptr;
}

void SceneObject::Destroy() {
    World::Get().Doom(*this);
}

void SceneObject::KeepAcrossScenes() {
    // Only a root belongs to a scene directly, so the call climbs to it. Templates stay where they
    // are.
    if (m_Parent) {
        m_Parent->KeepAcrossScenes();
    } else if (m_Scene != &World::Get().Templates() && m_Scene != &World::Get().KeptScene()) {
        MoveToScene(World::Get().KeptScene());
    }
}

bool SceneObject::ActiveInHierarchy() const {
    return m_Active && (!m_Parent || m_Parent->ActiveInHierarchy());
}

void SceneObject::SetActive(bool active) {
    m_Active = active;
    World::Get().Awaken(*this);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPlacement) {
    for (const SceneObject* above = parent; above; above = above->m_Parent) {
        if (above == this) {
            throw std::invalid_argument("An object can not be placed below itself.");
        }
    }
    // Once its destroy hooks have begun, an object cannot be carried off to safety.
    if (parent == m_Parent || m_Ending) {
        return;
    }

    // The world placement is read before the move, since it depends on the parents above.
    Transform& transform = GetTransform();
    const Vector3 position = transform.Position();
    const Quaternion rotation = transform.Rotation();
    const Vector3 scale = transform.Scale();
    if (parent) {
        parent->m_Children.push_back(Detach());
        m_Parent = parent;
    } else {
        // The scene is looked up before Detach runs, while the way up to the root still exists.
        MoveToScene(*Root().m_Scene);
    }
    if (keepWorldPlacement) {
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        transform.SetScale(scale);
    }
    World::Get().Awaken(*this);
}

// Works through a stack instead of recursion. Children are pushed from last to first, so that the
// first is popped next: A with children B and C, and D below B, gives A, B, D, C.
std::vector<SceneObject*> SceneObject::SelfAndDescendants() {
    std::vector<SceneObject*> objects;
    for (std::vector<SceneObject*> pending{this}; !pending.empty();) {
        const Siblings& children = objects.emplace_back(pending.back())->m_Children;
        pending.pop_back();
        std::for_each(children.rbegin(), children.rend(),
                      [&](const auto& child) { pending.push_back(child.get()); });
    }
    return objects;
}

Transform& SceneObject::GetTransform() const {
    return static_cast<Transform&>(*m_Components.front());
}

Component* SceneObject::AddComponent(const Type& type) {
    if (!TypeOf<Component>().IsAssignableFrom(type)) {
        return nullptr;
    }
    std::unique_ptr<Component> component = type.CreateInstance<Component>();
    return component ? &Attach(std::move(component), type) : nullptr;
}

Component* SceneObject::GetComponent(const Type& type) const {
    const auto found = std::ranges::find_if(m_Components, [&](const auto& component) {
        return type.IsAssignableFrom(component->GetType());
    });
    return found != m_Components.end() ? found->get() : nullptr;
}

Component& SceneObject::Attach(std::unique_ptr<Component> component, const Type& type) {
    Component& attached = *m_Components.emplace_back(std::move(component));
    attached.m_Owner = this;
    attached.m_Type = &type;
    // Comes last, since OnCreate may run in it and may need the owner and the type.
    World::Get().Awaken(attached);
    return attached;
}

std::unique_ptr<SceneObject> SceneObject::Detach() {
    Siblings& siblings = m_Parent ? m_Parent->m_Children : m_Scene->roots;
    // From the back, where an object that was just made stands.
    const auto slot = std::find_if(siblings.rbegin(), siblings.rend(),
                                   [this](const auto& sibling) { return sibling.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*slot);
    // The base of a reverse iterator lies one element past it: for B in A, B, C, `slot.base()` is
    // at C and the base of the next is at B. The pointer there was moved out, so erasing it
    // destroys no object.
    siblings.erase(std::next(slot).base());
    m_Parent = nullptr;
    m_Scene = nullptr;
    return self;
}

void SceneObject::MoveToScene(Scene& scene) {
    scene.roots.push_back(Detach());
    m_Scene = &scene;
}

}  // namespace QL::Platform
