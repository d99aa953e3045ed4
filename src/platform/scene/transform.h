#pragma once

#include "platform/runtime/math.h"
#include "platform/scene/component.h"

namespace QL::Platform {

/// Where a scene object stands: relative to its parent (local), or in the world. Y is up.
class Transform : public Component {
public:
    static void Describe(TypeBuilder& type);

    [[nodiscard]] Vector3 LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(Vector3 position) { m_LocalPosition = position; }

    void SetLocalRotation(Quaternion rotation) { m_LocalRotation = rotation; }

    [[nodiscard]] Vector3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(Vector3 scale) { m_LocalScale = scale; }

    [[nodiscard]] Vector3 Position() const;
    void SetPosition(Vector3 position);

    [[nodiscard]] Quaternion Rotation() const;
    void SetRotation(Quaternion rotation);

    /// The product of the local scales up to the root; exact unless a rotation skews them.
    [[nodiscard]] Vector3 Scale() const;
    void SetScale(Vector3 scale);

private:
    [[nodiscard]] const Transform* Parent() const;
    [[nodiscard]] Vector3 ToWorld(Vector3 point) const;
    [[nodiscard]] Vector3 FromWorld(Vector3 point) const;

    Vector3 m_LocalPosition = Vector3(0);
    Quaternion m_LocalRotation = NoRotation;
    Vector3 m_LocalScale = Vector3(1);
};

}  // namespace QL::Platform
