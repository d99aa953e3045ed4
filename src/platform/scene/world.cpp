#include "platform/scene/world.h"

#include <algorithm>

#include "platform/runtime/console.h"

namespace QL::Platform {

World::World() : m_Active(&AddScene("Untitled")) {}

World& World::Get() {
    static auto& s_World = *new World;
    return s_World;
}

Scene& World::AddScene(std::string name) {
    return *m_Loaded.emplace_back(std::make_unique<Scene>(std::move(name)));
}

std::vector<Scene*> World::LiveScenes() {
    std::vector<Scene*> scenes(m_Loaded.size() + 1, &m_Kept);
    std::ranges::transform(m_Loaded, scenes.begin(), &std::unique_ptr<Scene>::get);
    return scenes;
}

bool World::RemoveScene(Scene& scene) {
    const auto slot = std::ranges::find(m_Loaded, &scene, &std::unique_ptr<Scene>::get);
    if (slot == m_Loaded.end() || m_Loaded.size() == 1) {
        return false;
    }
    m_Removed.push_back(std::move(*slot));
    m_Loaded.erase(slot);
    if (m_Active == &scene) {
        m_Active = m_Loaded.front().get();
    }
    DoomAll(scene);
    return true;
}

void World::Place(std::span<SceneObject* const> roots, Scene& scene) {
    for (SceneObject* root : roots) {
        root->MoveToScene(scene);
    }
    for (SceneObject* root : roots) {
        Awaken(*root);
    }
}

void World::Awaken(SceneObject& root) {
    if (&root.GetScene() == &m_Templates || !root.ActiveInHierarchy()) {
        return;
    }
    for (SceneObject* object : root.SelfAndDescendants()) {
        // By index: a hook may add components.
        for (std::size_t i = 0; i < object->m_Components.size(); ++i) {
            Awaken(*object->m_Components[i]);
        }
    }
}

void World::Awaken(Component& component) {
    const SceneObject& owner = component.Owner();
    if (component.m_Phase != Component::Phase::Dormant || &owner.GetScene() == &m_Templates ||
        !owner.ActiveInHierarchy()) {
        return;
    }
    component.m_Phase = Component::Phase::Created;
    m_Created.emplace_back(&component);
    Console::Guard([&] { component.OnCreate(); });
}

void World::Doom(SceneObject& object) {
    if (!std::exchange(object.m_Doomed, true)) {
        m_Doomed.emplace_back(&object);
    }
}

void World::Doom(Component& component) {
    if (!std::exchange(component.m_Doomed, true)) {
        m_Doomed.emplace_back(&component);
    }
}

void World::DoomAll(Scene& scene) {
    for (const auto& root : scene.roots) {
        Doom(*root);
    }
}

void World::DoomEverything() {
    for (Scene* scene : LiveScenes()) {
        DoomAll(*scene);
    }
    DoomAll(m_Templates);
}

void World::DoomAsset(std::unique_ptr<Object> asset) {
    asset->m_Doomed = true;
    m_DoomedAssets.push_back(std::move(asset));
}

void World::Sweep() {
    SweepObjects();
    while (!m_Removed.empty()) {
        // An object may have become one of its roots since it was removed.
        if (Scene& scene = *m_Removed.back(); !scene.roots.empty()) {
            DoomAll(scene);
            SweepObjects();
        } else {
            m_Removed.pop_back();
        }
    }
    std::exchange(m_DoomedAssets, {});
}

void World::SweepObjects() {
    if (m_Doomed.empty()) {
        return;
    }
    while (!m_Doomed.empty()) {
        Object* doomed = m_Doomed.front().Get();
        m_Doomed.pop_front();
        if (auto* component = dynamic_cast<Component*>(doomed)) {
            Delete(*component);
        } else if (doomed) {
            Delete(static_cast<SceneObject&>(*doomed));
        }
    }
    std::erase(m_Created, nullptr);
}

bool World::IsRunning(const Component& component) {
    return component.m_Enabled && !component.m_Doomed && component.Owner().ActiveInHierarchy() &&
           !component.Owner().IsDoomed() && &component.Owner().GetScene() != &Get().m_Templates;
}

template <class Visit>
void World::ForEachCreated(Visit visit) {
    for (std::size_t i = 0, count = m_Created.size(); i < count; ++i) {
        if (Component* component = m_Created[i].Get()) {
            Console::Guard([&] { visit(*component); });
        }
    }
}

void World::RunStart() {
    // Again for the components that start hooks add, so that they do not lose a frame.
    for (std::size_t seen = 0; seen < m_Created.size();) {
        seen = m_Created.size();
        ForEachCreated([](Component& component) {
            if (component.m_Phase == Component::Phase::Created && IsRunning(component)) {
                component.m_Phase = Component::Phase::Started;
                component.OnStart();
            }
        });
    }
}

void World::RunUpdate() {
    ForEachCreated([](Component& component) {
        if (component.m_Phase == Component::Phase::Started && IsRunning(component)) {
            component.OnUpdate();
        }
    });
}

void World::RunEndOfFrame() {
    ForEachCreated([](Component& component) {
        if (component.m_Phase == Component::Phase::Started && IsRunning(component)) {
            component.OnEndOfFrame();
        }
    });
}

void World::RunFocus(bool hasFocus) {
    ForEachCreated([&](Component& component) { component.OnFocus(hasFocus); });
}

void World::RunLowMemory() {
    ForEachCreated([](Component& component) { component.OnLowMemory(); });
}

void World::RunQuit() {
    ForEachCreated([](Component& component) { component.OnQuit(); });
}

bool World::End(Component& component) {
    const Component::Phase phase = std::exchange(component.m_Phase, Component::Phase::Ended);
    if (phase == Component::Phase::Ended) {
        return false;
    }
    component.StopRoutines();
    if (phase != Component::Phase::Dormant) {
        Console::Guard([&] { component.OnDestroy(); });
    }
    return true;
}

bool World::EndTree(SceneObject& root) {
    bool endedAny = false;
    const std::vector<SceneObject*> objects = root.SelfAndDescendants();
    for (SceneObject* object : objects) {
        object->m_Ending = true;
    }
    for (SceneObject* object : objects) {
        object->StopRoutines();
        // By index: a hook may add components.
        for (std::size_t i = 0; i < object->m_Components.size(); ++i) {
            endedAny |= End(*object->m_Components[i]);
        }
    }
    return endedAny;
}

void World::Delete(Component& component) {
    End(component);
    component.Expire();
    auto& components = component.Owner().m_Components;
    const auto slot = std::ranges::find(components, &component, &std::unique_ptr<Component>::get);
    const std::unique_ptr<Component> removed = std::move(*slot);
    components.erase(slot);
}

void World::Delete(SceneObject& root) {
    // Hooks may hang more on the tree, and that must have its hooks too.
    while (EndTree(root)) {
    }
    for (SceneObject* object : root.SelfAndDescendants()) {
        object->Expire();
        for (const auto& component : object->m_Components) {
            component->Expire();
        }
    }
    root.Detach().reset();
}

}  // namespace QL::Platform
