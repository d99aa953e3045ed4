/*
 * Turns stored JSON or existing objects into new trees of scene objects. Both ways work in two
 * passes: objects and components are made first, among the templates, and component fields are
 * filled once every object that a reference may lead to exists. Only then are the roots placed in
 * a scene, or left as a template for a prefab, so a failure before that point leaves the loaded
 * scenes as they were. The launch scene's text is kept, so that a reload can read it again when
 * the frame loop gets to it.
 */
#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

namespace QL::Platform {
namespace {

struct LaunchScene {
    std::string name;
    std::string json;
};

std::optional<LaunchScene> s_LaunchScene;
bool s_ReloadPending = false;

/// Builds a scene's objects as templates, so that no hook sees a scene that turns out to be broken.
class SceneReader {
public:
    SceneReader() = default;
    SceneReader(const SceneReader&) = delete;
    SceneReader& operator=(const SceneReader&) = delete;
    // Roots that are still below the stage go with it, so a read that throws leaves no stray
    // templates.
    ~SceneReader() { m_Stage.Destroy(); }

    /// Answers the roots, which the caller takes away before the reader goes.
    std::vector<SceneObject*> Read(const Json& scene) {
        CheckKeys(m_Stage, scene, {"objects"});
        ReadChildren(m_Stage, scene, "objects");

        // Fields come last: they may refer to any object of the scene.
        for (const auto& [component, fields] : m_Fields) {
            ReadValue(component->Owner(), component->GetType().FullName(), *fields,
                      ObjectRef::To(*component));
        }
        std::vector<SceneObject*> roots(m_Stage.ChildCount());
        std::ranges::generate(roots, [&, index = 0]() mutable { return &m_Stage.Child(index++); });
        return roots;
    }

private:
    [[noreturn]] void Fail(const SceneObject& object, std::string_view problem) const {
        std::string path;
        // Climbs until it meets the stage, so the object must already be below it. For Canvas
        // below LaunchView, the path grows from "Canvas" to "LaunchView/Canvas".
        for (const SceneObject* step = &object; step != &m_Stage; step = step->Parent()) {
            path.insert(0, step->Name() + (path.empty() ? "" : "/"));
        }
        throw JsonError(&object == &m_Stage ? Format("Scene: {0}", problem)
                                            : Format("Object '{0}': {1}", path, problem));
    }

    void CheckKeys(const SceneObject& object, const Json& json,
                   std::initializer_list<std::string_view> keys) const {
        if (!json.is_object()) {
            Fail(object, "A JSON object is expected.");
        }
        for (const auto& entry : json.items()) {
            if (std::ranges::find(keys, entry.key()) == keys.end()) {
                Fail(object, Format("Key '{0}' is unknown.", entry.key()));
            }
        }
    }

    void ReadValue(const SceneObject& object, std::string_view what, const Json& json,
                   ObjectRef value) const {
        try {
            ReadJson(json, value,
                     {.rejectUnknownKeys = true,
                      .readReference = [this](const Json& path, const Type& type) {
                          return Resolve(path, type);
                      }});
        } catch (const JsonError& error) {
            Fail(object, Format("{0}: {1}", what, error));
        }
    }

    template <class T>
    T ValueOr(const SceneObject& object, const Json& json, const char* key, T value) const {
        if (json.contains(key)) {
            ReadValue(object, key, json[key], ObjectRef::To(value));
        }
        return value;
    }

    // The span looks into `json`, which must outlive it. An absent key counts as an empty array,
    // while a value of another kind fails.
    [[nodiscard]] std::span<const Json> ArrayAt(const SceneObject& object, const Json& json,
                                                const char* key) const {
        if (!json.contains(key)) {
            return {};
        }
        if (!json[key].is_array()) {
            Fail(object, Format("{0}: The value must be an array.", key));
        }
        return json[key].get_ref<const Json::array_t&>();
    }

    // The path starts at a root of the scene being read, so objects of other scenes are not found.
    // "LaunchView/Canvas" gives the object itself to a field that takes a SceneObject, and
    // otherwise the first component of Canvas that fits the type, or null.
    [[nodiscard]] Tracked* Resolve(const Json& path, const Type& type) const {
        SceneObject* object =
            path.is_string() ? m_Stage.FindChild(path.get<std::string>()) : nullptr;
        if (!object || type.IsAssignableFrom(TypeOf<SceneObject>())) {
            return object;
        }
        return object->GetComponent(type);
    }

    void ReadChildren(SceneObject& parent, const Json& json, const char* key) {
        for (const Json& child : ArrayAt(parent, json, key)) {
            SceneObject& object = SceneObject::CreateTemplate();
            // Comes before ReadObject, since Fail climbs the parents until it meets the stage.
            object.SetParent(&parent, false);
            ReadObject(object, child);
        }
    }

    void ReadObject(SceneObject& object, const Json& json) {
        // The name is read before the keys are checked, so that the error for an unknown key can
        // name the object.
        object.SetName(ValueOr(object, json, "name", std::string()));
        CheckKeys(object, json, {"name", "active", "layer", "transform", "components", "children"});
        object.SetActive(ValueOr(object, json, "active", true));
        object.SetLayer(ValueOr(object, json, "layer", 0));
        if (json.contains("transform")) {
            // Keeps a pointer into the caller's JSON, which must stay unchanged until Read has
            // gone through m_Fields.
            m_Fields.emplace_back(&object.GetTransform(), &json["transform"]);
        }
        for (const Json& component : ArrayAt(object, json, "components")) {
            ReadComponent(object, component);
        }
        ReadChildren(object, json, "children");
    }

    void ReadComponent(SceneObject& object, const Json& json) {
        CheckKeys(object, json, {"type", "enabled", "fields"});
        const std::string typeName = ValueOr(object, json, "type", std::string());
        const Type* type = TypeRegistry::Find(typeName);
        // Null covers three cases that share one message: an unknown type, one that is no
        // component, and one that can not be constructed.
        Component* component = type ? object.AddComponent(*type) : nullptr;
        if (!component) {
            Fail(object, Format("'{0}' is not a component type.", typeName));
        }
        component->SetEnabled(ValueOr(object, json, "enabled", true));
        if (json.contains("fields") && json["fields"] != Json::object()) {
            m_Fields.emplace_back(component, &json["fields"]);
        }
    }

    SceneObject& m_Stage = SceneObject::CreateTemplate();
    std::vector<std::pair<Component*, const Json*>> m_Fields;
};

/// Copies a tree of objects. Fields travel through their stored form, in which a reference is an
/// index into the targets met so far.
class Copier {
public:
    // The copy stays among the templates, where no hook runs, until its fields are filled. If that
    // fails, the half-made tree is destroyed and the error goes on to the caller.
    SceneObject& Copy(SceneObject& original) {
        SceneObject& root = SceneObject::CreateTemplate();
        try {
            CopyTree(original, root);
            CopyFields();
        } catch (...) {
            root.Destroy();
            throw;
        }
        World::Get().Place(std::array{&root}, World::Get().ActiveScene());
        return root;
    }

    /// `original` itself when it lies outside the tree.
    [[nodiscard]] Tracked* CopyOf(Tracked* original) const {
        const auto found = m_Copies.find(original);
        return found != m_Copies.end() ? found->second : original;
    }

private:
    // Records each original with its copy before any field is read, so that CopyFields can
    // redirect references that lead forward in the tree as well as back.
    void CopyTree(SceneObject& original, SceneObject& copy) {
        m_Copies[&original] = &copy;
        copy.SetName(original.Name());
        copy.SetActive(original.ActiveSelf());
        copy.SetLayer(original.Layer());
        for (const auto& component : original.Components()) {
            // A new object already has its transform, so that one is matched rather than added a
            // second time.
            Component* twin = component.get() == &original.GetTransform()
                                  ? &copy.GetTransform()
                                  : copy.AddComponent(component->GetType());
            twin->SetEnabled(component->Enabled());
            m_Copies[component.get()] = twin;
            m_Components.emplace_back(component.get(), twin);
        }
        for (int i = 0; i < original.ChildCount(); ++i) {
            SceneObject& child = SceneObject::CreateTemplate();
            child.SetParent(&copy, false);
            CopyTree(original.Child(i), child);
        }
    }

    void CopyFields() const {
        // Shared by all components, so the indices run on: if the first component writes two
        // references, they become 0 and 1, and the next component's first is 2. The target is
        // swapped for its copy when written, so reading is a plain lookup.
        std::vector<Tracked*> targets;
        JsonOptions options;
        options.writeReference = [&](Tracked& target) {
            targets.push_back(CopyOf(&target));
            return Json(targets.size() - 1);
        };
        options.readReference = [&](const Json& index, const Type& /*type*/) {
            return targets[index.get<std::size_t>()];
        };
        for (const auto& [original, copy] : m_Components) {
            if (!original->GetType().Fields().empty()) {
                ReadJson(WriteJson(ObjectRef::To(*original), options), ObjectRef::To(*copy),
                         options);
            }
        }
    }

    std::unordered_map<const Tracked*, Tracked*> m_Copies;
    std::vector<std::pair<Component*, Component*>> m_Components;
};

}  // namespace

// Nothing changes until Read has succeeded: a broken scene leaves the active scene's name and the
// stored launch scene alone.
void LoadLaunchScene(std::string name, std::string json) {
    const Json scene = ParseJson(json);
    SceneReader reader;
    const std::vector<SceneObject*> roots = reader.Read(scene);
    World::Get().ActiveScene().name = name.empty() ? "Untitled" : name;
    // Comes after the last use of `name` and `json`, which are moved from here, and before Place,
    // so that a creation hook can already ask for a reload.
    s_LaunchScene = {std::move(name), std::move(json)};
    World::Get().Place(roots, World::Get().ActiveScene());
}

void ReloadLaunchScene() {
    if (!s_LaunchScene) {
        throw std::logic_error("There is no launch scene to load again.");
    }
    s_ReloadPending = true;
}

void RunPendingSceneLoad() {
    // The flag is cleared before the load, so a request that a hook makes during it is kept for a
    // later call.
    if (!std::exchange(s_ReloadPending, false)) {
        return;
    }
    World& world = World::Get();
    // The last loaded scene can not be removed, so an empty one is added to let the old ones go;
    // the loop ends when RemoveScene refuses.
    world.AddScene("Untitled");
    while (world.RemoveScene(*world.LoadedScenes().front())) {
    }
    world.Sweep();
    // Both strings are passed as copies, because LoadLaunchScene assigns s_LaunchScene while it
    // runs.
    LoadLaunchScene(s_LaunchScene->name, s_LaunchScene->json);
}

Scene& LoadSceneAdditively(std::string name, const Json& scene) {
    SceneReader reader;
    const std::vector<SceneObject*> roots = reader.Read(scene);
    Scene& loaded = World::Get().AddScene(std::move(name));
    World::Get().Place(roots, loaded);
    return loaded;
}

Task<bool> UnloadScene(std::string name) {
    Scene* scene = FindScene(name);
    if (!scene || !World::Get().RemoveScene(*scene)) {
        co_return false;
    }
    // The handle turns false once the scene itself is gone, which is checked once a frame; the raw
    // pointer could dangle after the first wait.
    for (const Handle removed(scene); removed;) {
        co_await NextFrame();
    }
    co_return true;
}

Scene* FindScene(std::string_view name) {
    const auto& scenes = World::Get().LoadedScenes();
    const auto found = std::ranges::find(scenes, name, &Scene::name);
    return found != scenes.end() ? found->get() : nullptr;
}

Scene& GetActiveScene() {
    return World::Get().ActiveScene();
}

bool SetActiveScene(std::string_view name) {
    Scene* scene = FindScene(name);
    if (scene) {
        World::Get().SetActiveScene(*scene);
    }
    return scene != nullptr;
}

SceneObject& LoadPrefab(const Json& prefab) {
    SceneReader reader;
    const std::vector<SceneObject*> roots = reader.Read(prefab);
    if (roots.size() != 1) {
        throw JsonError("A prefab must have exactly one root object.");
    }
    // Makes the object a root of the templates. Left below the stage, it would be destroyed along
    // with it when the reader goes.
    roots.front()->SetParent(nullptr, false);
    return *roots.front();
}

SceneObject& Instantiate(SceneObject& original) {
    return Copier().Copy(original);
}

// Copies from the owner down, not from the tree's root. CopyTree records each of the owner's
// components, so CopyOf finds a twin here and the cast holds.
Component& Instantiate(Component& original) {
    Copier copier;
    copier.Copy(original.Owner());
    return static_cast<Component&>(*copier.CopyOf(&original));
}

}  // namespace QL::Platform
