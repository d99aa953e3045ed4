#include <array>
#include <cmath>

#include "effects/bezier_path.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/audio_source.h"
#include "platform/scene/component.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/search.h"
#include "sample/sample_launch.h"

namespace QL::Testing {
namespace {

using Platform::SceneObject;
using Platform::Vector3;

/// What the game's scene showed and played after Done, as the watcher saw it.
struct Seen {
    bool isPlaying = false;
    bool isLooped = false;
    std::string clip;
    /// The orb on two frames, and the path's four points.
    Vector3 before{};
    Vector3 after{};
    std::array<Vector3, 4> points{};
};

Seen s_Seen;

/// Waits for the launch screen to go at Done and then for the music, records where the orb is on
/// two frames a quarter of a second apart, and quits.
class SceneWatcher final : public Platform::Component {
    void OnUpdate() override {
        if (Platform::FindObjectNamed("LaunchContent(Clone)")) {
            m_HasSeenLaunchScreen = true;
            return;
        }
        const SceneObject* music = SceneObject::Find("QL/Audio/AudioSourcePool/BGM Player");
        const auto* source = music ? music->GetComponent<Platform::AudioSource>() : nullptr;
        if (!m_HasSeenLaunchScreen) {
            return;
        }
        if (!source || !source->IsPlaying()) {
            // Music that never comes fails the test at once, not at the launch's time-out.
            m_SinceDone += Platform::Time::DeltaTime();
            if (m_SinceDone > 10) {
                Platform::Application::Quit();
            }
            return;
        }
        const SceneObject* orb = SceneObject::Find("World/Orb");
        if (!s_Seen.isPlaying) {
            s_Seen.isPlaying = true;
            s_Seen.isLooped = source->Loop();
            s_Seen.clip = source->Clip() ? source->Clip()->Name() : "";
            s_Seen.before = orb->GetTransform().Position();
            const auto* path = SceneObject::Find("World/Path")->GetComponent<Test::BezierPath>();
            for (std::size_t i = 0; i < s_Seen.points.size() && i < path->pts.size(); ++i) {
                s_Seen.points.at(i) = path->pts[i]->Position();
            }
            return;
        }
        m_Waited += Platform::Time::DeltaTime();
        if (m_Waited >= 0.25F) {
            s_Seen.after = orb->GetTransform().Position();
            Platform::Application::Quit();
        }
    }

    bool m_HasSeenLaunchScreen = false;
    /// Game seconds since Done, and since the first frame with music.
    float m_SinceDone = 0;
    float m_Waited = 0;
};

QL_REGISTER_TYPE(SceneWatcher);

/// How far `position` lies from the cubic curve through `points`, by a fine walk along it.
float DistanceFromCurve(const std::array<Vector3, 4>& points, Vector3 position) {
    float nearest = INFINITY;
    for (int step = 0; step <= 4000; ++step) {
        const Vector3 on = Test::BezierPath::EvaluateBezierCurve(
            points[0], points[1], points[2], points[3], static_cast<float>(step) / 4000);
        nearest = std::min(nearest, glm::length(on - position));
    }
    return nearest;
}

using SampleGameScene = SampleLaunchHere;

TEST_F(SampleGameScene, AfterDoneTheMusicLoopsAndTheOrbTravelsAlongItsPath) {
    ASSERT_EQ(RunHere("QL.Testing.SceneWatcher").status, 0) << err.Text();
    EXPECT_TRUE(s_Seen.isPlaying);
    EXPECT_TRUE(s_Seen.isLooped);
    EXPECT_EQ(s_Seen.clip, "Theme");
    EXPECT_GT(glm::length(s_Seen.after - s_Seen.before), 1);
    // Either way along the curve: the scene's loop sends it back whenever it arrives.
    auto reversed = s_Seen.points;
    std::ranges::reverse(reversed);
    for (const Vector3 position : {s_Seen.before, s_Seen.after}) {
        SCOPED_TRACE(::testing::PrintToString(std::array{position.x, position.y}));
        EXPECT_LT(std::min(DistanceFromCurve(s_Seen.points, position),
                           DistanceFromCurve(reversed, position)),
                  0.5F);
    }
}

}  // namespace
}  // namespace QL::Testing
