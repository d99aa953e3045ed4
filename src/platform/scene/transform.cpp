#include "platform/scene/transform.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/runtime/type_builder.h"
#include "platform/scene/scene_object.h"

namespace QL::Platform {
namespace {

/// An axis scaled to nothing cannot be undone; 0 keeps infinities out of the hierarchy.
Vector3 Unscale(Vector3 value, Vector3 scale) {
    for (int axis = 0; axis < Vector3::length(); ++axis) {
        value[axis] = scale[axis] == 0 ? 0 : value[axis] / scale[axis];
    }
    return value;
}

}  // namespace

void Transform::Describe(TypeBuilder& type) {
    type.Field("position", &Transform::m_LocalPosition)
        .Field("rotation", &Transform::m_LocalRotation)
        .Field("scale", &Transform::m_LocalScale);
}

Vector3 Transform::Position() const {
    return Parent() ? Parent()->ToWorld(m_LocalPosition) : m_LocalPosition;
}

void Transform::SetPosition(Vector3 position) {
    m_LocalPosition = Parent() ? Parent()->FromWorld(position) : position;
}

Quaternion Transform::Rotation() const {
    return Parent() ? Parent()->Rotation() * m_LocalRotation : m_LocalRotation;
}

void Transform::SetRotation(Quaternion rotation) {
    m_LocalRotation = Parent() ? glm::conjugate(Parent()->Rotation()) * rotation : rotation;
}

Vector3 Transform::Scale() const {
    return Parent() ? Parent()->Scale() * m_LocalScale : m_LocalScale;
}

void Transform::SetScale(Vector3 scale) {
    m_LocalScale = Parent() ? Unscale(scale, Parent()->Scale()) : scale;
}

const Transform* Transform::Parent() const {
    const SceneObject* parent = Owner().Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

Vector3 Transform::ToWorld(Vector3 point) const {
    point = m_LocalPosition + m_LocalRotation * (m_LocalScale * point);
    return Parent() ? Parent()->ToWorld(point) : point;
}

Vector3 Transform::FromWorld(Vector3 point) const {
    point = Parent() ? Parent()->FromWorld(point) : point;
    return Unscale(glm::conjugate(m_LocalRotation) * (point - m_LocalPosition), m_LocalScale);
}

}  // namespace QL::Platform
