/*
 * Moves a target along a Bezier curve whose control points are scene transforms. OnStart arms a
 * run when there are enough points; OnUpdate then advances the timer, eases it into a curve
 * parameter and places the target until the time is up. Positions are read anew in each update, so
 * moving a point bends the path during a run.
 */
#include "effects/bezier_path.h"

#include <algorithm>
#include <string>

#include "platform/runtime/type_registry.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_object.h"

namespace QL::Test {

using namespace Platform;

namespace {

constexpr float Overshoot = 1.70158F;

float ClampParameter(float t) {
    return t < 0 ? 0.0F : std::min(t, 1.0F);
}

}  // namespace

void BezierPath::Describe(TypeBuilder& type) {
    type.Field("moveType", &BezierPath::moveType)
        .Field("pts", &BezierPath::pts)
        .Field("target", &BezierPath::target)
        .Field("duration", &BezierPath::duration)
        .Field("moving", &BezierPath::moving)
        .Field("timer", &BezierPath::timer);
}

// At t = 0.5 the weights are 0.25, 0.5 and 0.25: the control point pulls the curve, which in
// general does not pass through it.
Vector3 BezierPath::EvaluateBezierCurve(Vector3 start, Vector3 control, Vector3 end, float t) {
    t = ClampParameter(t);
    const float u = 1 - t;
    return u * u * start + 2 * t * u * control + t * t * end;
}

Vector3 BezierPath::EvaluateBezierCurve(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    t = ClampParameter(t);
    const float u = 1 - t;
    return u * u * u * p0 + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * p3;
}

void BezierPath::OnStart() {
    if (pts.size() > 2) {
        moving = true;
        timer = 0;
    }
}

void BezierPath::OnUpdate() {
    if (!moving) {
        return;
    }
    const auto lost = [](const Handle<Transform>& point) {
        return !point || point->Owner().IsDoomed();
    };
    // Must come before the points are dereferenced below. Any lost entry ends the run, even one
    // after the fourth, which the curve does not use.
    if (!target || target->IsDoomed() || std::ranges::any_of(pts, lost)) {
        moving = false;
        return;
    }
    timer += Time::DeltaTime();
    // With no duration left there is no way along: the target goes to the end at once.
    const float length = std::max(duration, 0.0F);
    // Lets the last step land exactly on the end: with a duration of 3, 2.99 + 0.02 is cut to 3,
    // and the test below then ends the run.
    timer = std::min(timer, length);
    // A path that lost points since the start still takes its time, and moves nothing.
    if (pts.size() >= 3) {
        const float eased =
            length > 0 ? Ease::Evaluate(moveType, timer, length, Overshoot, 0) : 1.0F;
        const Vector3 position =
            pts.size() == 3 ? EvaluateBezierCurve(pts[0]->Position(), pts[1]->Position(),
                                                  pts[2]->Position(), eased)
                            : EvaluateBezierCurve(pts[0]->Position(), pts[1]->Position(),
                                                  pts[2]->Position(), pts[3]->Position(), eased);
        target->GetTransform().SetPosition(position);
    }
    if (timer >= length) {
        moving = false;
    }
}

void BezierPath::RefreshPoints() {
    pts.clear();
    for (SceneObject* object : Owner().SelfAndDescendants()) {
        // The owner counts even while it is inactive.
        if (object == &Owner() || object->ActiveInHierarchy()) {
            pts.emplace_back(&object->GetTransform());
        }
    }
}

void BezierPath::AddPathPoint() {
    RefreshPoints();
    SceneObject& owner = Owner();
    const int count = owner.ChildCount();
    // With two children, the new one is named "3" and takes the position of Child(1).
    SceneObject& point = SceneObject::Create(std::to_string(count + 1));
    point.SetParent(&owner, false);
    if (count > 0) {
        point.GetTransform().SetPosition(owner.Child(count - 1).GetTransform().Position());
    }
}

}  // namespace QL::Test

QL_REGISTER_TYPE(QL::Test::BezierPath);
