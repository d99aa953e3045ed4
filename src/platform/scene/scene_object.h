#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/type.h"
#include "platform/scene/component.h"

namespace QL::Platform {

/// A tree of scene objects. The one without a name holds the templates, whose hooks never run.
struct Scene : Tracked {
    explicit Scene(std::string sceneName = {}) : name(std::move(sceneName)) {}

    std::string name;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

/// A node of a scene, with a transform and any number of other components. Its parent or its scene
/// owns it. Main thread only.
class SceneObject final : public Object {
public:
    /// A new root of the active scene.
    static SceneObject& Create(std::string name = {});

    /// A new object outside every scene, to be copied with Instantiate.
    static SceneObject& CreateTemplate(std::string name = {});

    /// The first object with that path from a root of any scene, as in "LaunchView/Canvas".
    [[nodiscard]] static SceneObject* Find(std::string_view path);

    /// Destroys the object and all below it at the end of the frame. Until then they stay usable,
    /// but get no start, per-frame or end-of-frame hook.
    void Destroy();
    [[nodiscard]] bool IsDoomed() const override {
        return Object::IsDoomed() || (m_Parent && m_Parent->IsDoomed());
    }

    /// Lets the whole tree that this object is in survive the loading of other scenes.
    void KeepAcrossScenes();

    [[nodiscard]] const Scene& GetScene() const { return *Root().m_Scene; }

    [[nodiscard]] bool ActiveSelf() const { return m_Active; }
    [[nodiscard]] bool ActiveInHierarchy() const;
    void SetActive(bool active);

    [[nodiscard]] int Layer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }

    [[nodiscard]] SceneObject* Parent() const { return m_Parent; }

    /// Becomes the last child of `parent`, or a root of its scene for null. Throws
    /// std::invalid_argument when that would make a cycle.
    void SetParent(SceneObject* parent, bool keepWorldPlacement = true);

    [[nodiscard]] int ChildCount() const { return static_cast<int>(m_Children.size()); }
    [[nodiscard]] SceneObject& Child(int index) const { return *m_Children.at(index); }
    [[nodiscard]] SceneObject* FindChild(std::string_view path) const;

    /// Parents before their children, inactive ones included.
    [[nodiscard]] std::vector<SceneObject*> SelfAndDescendants();

    [[nodiscard]] Transform& GetTransform() const;

    /// The transform first, then the others in the order they were added.
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const {
        return m_Components;
    }

    /// Runs the component's OnCreate at once if the object is active in a scene.
    template <std::derived_from<Component> T>
    T& AddComponent() {
        return static_cast<T&>(Attach(std::make_unique<T>(), TypeOf<T>()));
    }

    /// Null when the type is no component or cannot be constructed.
    Component* AddComponent(const Type& type);

    /// The first component that is a `T`; null when there is none.
    template <class T>
    [[nodiscard]] T* GetComponent() const {
        for (const auto& component : m_Components) {
            if (auto* found = dynamic_cast<T*>(component.get())) {
                return found;
            }
        }
        return nullptr;
    }

    [[nodiscard]] Component* GetComponent(const Type& type) const;

private:
    friend class World;

    using Siblings = std::vector<std::unique_ptr<SceneObject>>;

    explicit SceneObject(std::string name) : Object(std::move(name)) {}

    static SceneObject& CreateIn(Scene& scene, std::string name);
    static SceneObject* FindAmong(const Siblings& objects, std::string_view path);

    Component& Attach(std::unique_ptr<Component> component, const Type& type);
    [[nodiscard]] const SceneObject& Root() const { return m_Parent ? m_Parent->Root() : *this; }
    [[nodiscard]] std::unique_ptr<SceneObject> Detach();
    void MoveToScene(Scene& scene);

    /// A root has a scene, every other object a parent.
    Scene* m_Scene = nullptr;
    SceneObject* m_Parent = nullptr;
    std::vector<std::unique_ptr<Component>> m_Components;
    /// Declared after the components, which a child's destructors may still look at.
    Siblings m_Children;
    int m_Layer = 0;
    bool m_Active = true;
    bool m_Ending = false;
};

}  // namespace QL::Platform
