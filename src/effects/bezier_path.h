#pragma once

#include <vector>

#include "effects/ease.h"
#include "platform/runtime/math.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"

/// Behaviours of the test scenes.
namespace QL::Test {

/// Moves `target` once along the Bezier curve of its points' positions: quadratic with three
/// points, cubic with four or more (the first four), eased by `moveType` over `duration` game
/// seconds. A run stops when a point or the target is destroyed; with fewer than three points
/// left, it runs its time and moves nothing.
class BezierPath : public Platform::Component {
public:
    static void Describe(Platform::TypeBuilder& type);

    /// The parameter is kept within 0 to 1.
    [[nodiscard]] static Platform::Vector3 EvaluateBezierCurve(Platform::Vector3 start,
                                                               Platform::Vector3 control,
                                                               Platform::Vector3 end, float t);
    [[nodiscard]] static Platform::Vector3 EvaluateBezierCurve(Platform::Vector3 p0,
                                                               Platform::Vector3 p1,
                                                               Platform::Vector3 p2,
                                                               Platform::Vector3 p3, float t);

    /// Editing: `pts` becomes this object's transform and those of its active descendants.
    void RefreshPoints();

    /// Editing: adds a child named by its number, where the last child was.
    void AddPathPoint();

    Ease::Type moveType = Ease::Type::Linear;
    std::vector<Platform::Handle<Platform::Transform>> pts;
    Platform::Handle<Platform::SceneObject> target;
    float duration = 3;
    bool moving = false;
    float timer = 0;

private:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace QL::Test
