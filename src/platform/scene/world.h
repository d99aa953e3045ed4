#pragma once

#include <deque>
#include <span>
#include <vector>

#include "platform/scene/scene_object.h"

namespace QL::Platform {

/// Owns the scenes and runs their components' hooks. Only the platform's scene code uses it.
class World {
public:
    [[nodiscard]] static World& Get();

    [[nodiscard]] Scene& ActiveScene() { return m_Active; }
    [[nodiscard]] Scene& KeptScene() { return m_Kept; }
    [[nodiscard]] Scene& Templates() { return m_Templates; }

    /// Makes roots of the active scene out of templates, all of them before any hook runs.
    void Place(std::span<SceneObject* const> roots);

    /// Runs the creation hooks that are due.
    void Awaken(SceneObject& root);
    void Awaken(Component& component);

    void Doom(SceneObject& object);
    void Doom(Component& component);
    void DoomAll(Scene& scene);

    /// Destroys what is doomed, and what its hooks doom. No hook may be running.
    void Sweep();

    void RunStart();
    void RunUpdate();
    void RunEndOfFrame();
    void RunFocus(bool hasFocus);
    void RunLowMemory();
    void RunQuit();

private:
    [[nodiscard]] static bool IsRunning(const Component& component);

    /// Visits the components that exist now, not those that the visits add.
    template <class Visit>
    void ForEachCreated(Visit visit);

    /// Whether there was anything left to end.
    static bool End(Component& component);
    static bool EndTree(SceneObject& root);

    static void Delete(Component& component);
    static void Delete(SceneObject& root);

    Scene m_Active{.name = "Untitled"};
    Scene m_Kept{.name = "Kept"};
    Scene m_Templates;
    std::vector<Handle<Component>> m_Created;
    std::deque<Handle<Object>> m_Doomed;
};

}  // namespace QL::Platform
