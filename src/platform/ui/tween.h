#pragma once

#include "platform/runtime/math.h"
#include "platform/scene/scene_object.h"

/// Glides of an object's local position and scale, from what they are now. They slow down toward
/// their end and count real time. A new one replaces the running one of its kind.
namespace QL::Platform::UI::Tween {

void MoveTo(SceneObject& object, Vector3 localPosition, float seconds);
void ScaleTo(SceneObject& object, Vector3 localScale, float seconds);

/// Leaves the object as it is at the moment.
void Stop(const SceneObject& object);

}  // namespace QL::Platform::UI::Tween
