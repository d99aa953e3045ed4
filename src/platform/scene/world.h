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

    [[nodiscard]] Scene& ActiveScene() { return *m_Active; }
    void SetActiveScene(Scene& scene) { m_Active = &scene; }
    [[nodiscard]] Scene& KeptScene() { return m_Kept; }
    [[nodiscard]] Scene& Templates() { return m_Templates; }

    /// In the order they were loaded. There is always one, and one of them is the active scene.
    [[nodiscard]] const std::vector<std::unique_ptr<Scene>>& LoadedScenes() const {
        return m_Loaded;
    }
    Scene& AddScene(std::string name);

    /// The loaded scenes and the kept one.
    [[nodiscard]] std::vector<Scene*> LiveScenes();

    /// The scene stops being loaded at once, and goes with its objects in the next sweep. False for
    /// the only one.
    bool RemoveScene(Scene& scene);

    /// Makes roots of the scene out of templates, all of them before any hook runs.
    void Place(std::span<SceneObject* const> roots, Scene& scene);

    /// Runs the creation hooks that are due.
    void Awaken(SceneObject& root);
    void Awaken(Component& component);

    void Doom(SceneObject& object);
    void Doom(Component& component);
    void DoomAll(Scene& scene);
    void DoomEverything();
    void DoomAsset(std::unique_ptr<Object> asset);

    /// Destroys what is doomed, and what its hooks doom. No hook may be running.
    void Sweep();

    void RunStart();
    void RunUpdate();
    void RunEndOfFrame();
    void RunFocus(bool hasFocus);
    void RunLowMemory();
    void RunQuit();

private:
    World();

    [[nodiscard]] static bool IsRunning(const Component& component);

    /// Visits the components that exist now, not those that the visits add.
    template <class Visit>
    void ForEachCreated(Visit visit);

    /// Whether there was anything left to end.
    static bool End(Component& component);
    static bool EndTree(SceneObject& root);

    void SweepObjects();
    static void Delete(Component& component);
    static void Delete(SceneObject& root);

    std::vector<std::unique_ptr<Scene>> m_Loaded;
    std::vector<std::unique_ptr<Scene>> m_Removed;
    Scene* m_Active;
    Scene m_Kept{"Kept"};
    Scene m_Templates;
    std::vector<Handle<Component>> m_Created;
    std::deque<Handle<Object>> m_Doomed;
    std::vector<std::unique_ptr<Object>> m_DoomedAssets;
};

}  // namespace QL::Platform
