/*
 * Drives a mover along curves through scene objects and compares the place of its target with
 * values worked out by hand. A helper builds the mover, the target and one object per point, and
 * frames of a chosen length advance the mover's timer. The tests cover three and four points, an
 * ease beyond the end, and points that are missing, destroyed or removed on the way.
 */
#include "effects/bezier_path.h"

#include "platform/scene/scene_object.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Platform;
using QL::Test::BezierPath;

// The mover keeps pointers to the transforms of the points, so a test can move, destroy or drop a
// point after the path has been built.
struct Path {
    explicit Path(const std::vector<Vector3>& points) {
        mover = &SceneObject::Create("Path").AddComponent<BezierPath>();
        target = &SceneObject::Create("Target");
        mover->target = target;
        for (const Vector3& point : points) {
            SceneObject& object = SceneObject::Create();
            object.GetTransform().SetPosition(point);
            mover->pts.emplace_back(&object.GetTransform());
        }
    }

    [[nodiscard]] Vector3 At() const { return target->GetTransform().Position(); }

    BezierPath* mover;
    SceneObject* target;
};

// Compares by component with a small tolerance, since the curve is computed in floats.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4F);
    EXPECT_NEAR(actual.y, expected.y, 1e-4F);
    EXPECT_NEAR(actual.z, expected.z, 1e-4F);
}

TEST(BezierPath, MovesAlongTheQuadraticCurveAndStopsAtTheEnd) {
    Path path({{0, 0, 0}, {3, 3, 0}, {6, 0, 0}});
    StepFrames(1, 1);
    EXPECT_TRUE(path.mover->moving);
    // One second of three gives t = 1/3. The middle point weighs 2 * 2/3 * 1/3 = 4/9 and the last
    // 1/9, so x = 12/9 + 6/9 = 2 and y = 12/9 = 4/3.
    ExpectNear(path.At(), {2, 4.0F / 3, 0});

    StepFrames(1, 2.5F);
    // 1 + 2.5 would be 3.5, but the timer is held at the duration of 3.
    EXPECT_FLOAT_EQ(path.mover->timer, 3);
    EXPECT_FALSE(path.mover->moving);
    ExpectNear(path.At(), {6, 0, 0});

    // A mover that has stopped no longer follows its points, so moving the last one leaves the
    // target where it was.
    path.mover->pts[2]->SetPosition({9, 9, 9});
    StepFrames();
    ExpectNear(path.At(), {6, 0, 0});
}

TEST(BezierPath, UsesTheFirstFourPointsForACubicCurve) {
    Path path({{0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {3, 0, 0}, {50, 50, 50}});
    StepFrames(1, 1.5F);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so x = 9/8 + 3/8 = 1.5 and y = 9/8 + 9/8 =
    // 2.25. The fifth point has no part in it.
    ExpectNear(path.At(), {1.5F, 2.25F, 0});
    StepFrames(1, 1.5F);
    ExpectNear(path.At(), {3, 0, 0});
    EXPECT_FALSE(path.mover->moving);
}

TEST(BezierPath, AnOvershootingEaseStaysAtTheEndPoint) {
    Path path({{0, 0, 0}, {3, 3, 0}, {6, 0, 0}});
    path.mover->moveType = Ease::Type::OutBack;
    StepFrames(1, 1.5F);
    // Shows that the ease really is beyond 1 at half the time, without which the next check would
    // prove nothing about the limit. The path still counts as moving, as its time is not up.
    EXPECT_GT(Ease::Evaluate(Ease::Type::OutBack, 1.5F, 3, 1.70158F, 0), 1);
    ExpectNear(path.At(), {6, 0, 0});
    EXPECT_TRUE(path.mover->moving);
}

TEST(BezierPath, DoesNotRunWithoutAPathOrWithoutItsObjects) {
    Path tooShort({{0, 0, 0}, {1, 1, 1}});
    Path instant({{0, 0, 0}, {3, 3, 0}, {6, 0, 0}});
    // With no duration the target is put at the end point in the first frame, and the mover stops.
    instant.mover->duration = 0;
    Path broken({{0, 0, 0}, {3, 3, 0}, {6, 0, 0}});
    StepFrames(1, 1);
    EXPECT_FALSE(tooShort.mover->moving);
    ExpectNear(tooShort.At(), {0, 0, 0});
    EXPECT_FALSE(instant.mover->moving);
    ExpectNear(instant.At(), {6, 0, 0});

    const Vector3 reached = broken.At();
    // The object goes away while the path still lists its transform. The mover has to notice this
    // and stop, leaving the target at the place it had reached.
    broken.mover->pts[1]->Owner().Destroy();
    StepFrames(2, 1);
    EXPECT_FALSE(broken.mover->moving);
    ExpectNear(broken.At(), reached);
}

TEST(BezierPath, APathThatLostPointsRunsItsTimeAndMovesNothing) {
    Path path({{0, 0, 0}, {3, 3, 0}, {6, 0, 0}});
    StepFrames(1, 1);
    const Vector3 reached = path.At();
    // Two points are too few for a curve. Unlike a destroyed point, this does not stop the mover:
    // the timer runs on from 1 to 2 and then to its end at 3.
    path.mover->pts.pop_back();
    StepFrames(1, 1);
    EXPECT_TRUE(path.mover->moving);
    EXPECT_FLOAT_EQ(path.mover->timer, 2);
    StepFrames(1, 1.5F);
    EXPECT_FALSE(path.mover->moving);
    EXPECT_FLOAT_EQ(path.mover->timer, 3);
    ExpectNear(path.At(), reached);
}

TEST(BezierPath, AddsPathPointsWhereTheLastOneWas) {
    BezierPath& path = SceneObject::Create("Path").AddComponent<BezierPath>();
    path.AddPathPoint();
    // The first child is moved so that the second can be seen to start from its place and not from
    // the origin.
    path.Owner().Child(0).GetTransform().SetPosition({4, 5, 6});
    path.AddPathPoint();
    ASSERT_EQ(path.Owner().ChildCount(), 2);
    EXPECT_EQ(path.Owner().Child(1).Name(), "2");
    ExpectNear(path.Owner().Child(1).GetTransform().Position(), {4, 5, 6});
    path.RefreshPoints();
    // The list holds the path's own transform first and then its two children.
    ASSERT_EQ(path.pts.size(), 3U);
    EXPECT_EQ(&path.pts[0]->Owner(), &path.Owner());
}

}  // namespace
}  // namespace QL::Testing
