#pragma once

#include "platform/scene/object.h"

namespace QL::Platform {

class SceneObject;
class Transform;
class Type;

/// Behaviour attached to a scene object. The hooks run on the main thread, for all components in
/// the order of their creation; what one throws is logged, and the frame goes on.
class Component : public Object {
public:
    /// Not yet known in the constructor: OnCreate is the place to use it.
    [[nodiscard]] SceneObject& Owner() const { return *m_Owner; }
    [[nodiscard]] Transform& GetTransform() const;
    [[nodiscard]] const Type& GetType() const { return *m_Type; }

    /// A component goes by the name of its object.
    [[nodiscard]] const std::string& Name() const final;
    void SetName(std::string name) final;

    /// A disabled component gets no start, per-frame and end-of-frame hook.
    [[nodiscard]] bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    /// Removes the component at the end of the frame. A transform goes only with its object.
    void Destroy();

protected:
    /// Once its object is active in a scene. The fields that the scene sets are set by then.
    virtual void OnCreate() {}

    /// Before its first OnUpdate, and after every OnCreate of its scene.
    virtual void OnStart() {}

    virtual void OnUpdate() {}
    virtual void OnEndOfFrame() {}
    virtual void OnFocus(bool /*hasFocus*/) {}
    virtual void OnLowMemory() {}

    /// Before any object is destroyed for the quit, even one whose destruction was asked for.
    virtual void OnQuit() {}

    /// The last hook, for a component that has had its OnCreate.
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class World;

    enum class Phase { Dormant, Created, Started, Ended };

    SceneObject* m_Owner = nullptr;
    const Type* m_Type = nullptr;
    Phase m_Phase = Phase::Dormant;
    bool m_Enabled = true;
};

}  // namespace QL::Platform
