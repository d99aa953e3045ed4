#include <array>
#include <cmath>
#include <memory>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "effects/bezier_path.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/audio_source.h"
#include "platform/scene/component.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/search.h"
#include "sample/art/art.h"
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
    /// The orb on the first and the last frame watched, the way it travelled between them, and the
    /// path's four points.
    Vector3 before{};
    Vector3 after{};
    float travelled = 0;
    std::array<Vector3, 4> points{};
};

Seen s_Seen;

/// Waits for the launch screen to go at Done and then for the music, follows the orb until it has
/// travelled a unit or three seconds have passed, and quits. Frames take the time that they take,
/// so the orb may reach the end of its path and turn within one: what counts is the way that it
/// travelled over several.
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
            s_Seen.after = s_Seen.before;
            const auto* path = SceneObject::Find("World/Path")->GetComponent<Test::BezierPath>();
            for (std::size_t i = 0; i < s_Seen.points.size() && i < path->pts.size(); ++i) {
                s_Seen.points.at(i) = path->pts[i]->Position();
            }
            return;
        }
        const Vector3 position = orb->GetTransform().Position();
        s_Seen.travelled += glm::length(position - s_Seen.after);
        s_Seen.after = position;
        m_Waited += Platform::Time::DeltaTime();
        if (s_Seen.travelled > 1 || m_Waited >= 3) {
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
    EXPECT_GT(s_Seen.travelled, 1);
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

/// The screenshot's pixel at a place in the picture's pixels.
std::array<int, 3> ShotAt(const std::string& path, int x, int y) {
    const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(IMG_Load(path.c_str()),
                                                                      SDL_FreeSurface);
    if (!loaded) {
        ADD_FAILURE() << IMG_GetError();
        return {};
    }
    const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> shot(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    const auto* pixel = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
    return {pixel[0], pixel[1], pixel[2]};
}

TEST_F(SampleGameScene, TheScreenshotShowsTheSkyThroughTheTint) {
    SKIP_WHERE_THE_GPU_DRIVER_LEAKS();
    const std::string shot = directory / "scene.png";
    ASSERT_EQ(RunHere("QL.Testing.SceneWatcher", shot).status, 0) << err.Text();

    // The tint that the update's volume gives, over a point of the far hills, clear of the texts,
    // the panel and the orb, where the picture changes slowly enough for a blur to leave it be.
    const Platform::Json look = Platform::ParseJson(AsText(
        Platform::ReadFile(QL_SAMPLE_SOURCE_PATH "/update/Effects/Scene.volume.json").value()));
    const Platform::Json& tint = look.at(0).at("colorChange").at("value");
    constexpr int X = 32;
    constexpr int Y = 730;
    const auto picture = Sample::Art::Background().Bytes8(X, Y);
    const std::array<int, 3> seen = ShotAt(shot, X, Y);
    const std::array<float, 3> factors = {tint.at("r").get<float>(), tint.at("g").get<float>(),
                                          tint.at("b").get<float>()};
    for (std::size_t channel = 0; channel < seen.size(); ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_NEAR(seen.at(channel), picture.at(channel) * factors.at(channel), 3);
    }
    // The tint is no white: untinted, the pixel would differ.
    EXPECT_GT(std::abs(seen[2] - picture[2]), 6);
}

}  // namespace
}  // namespace QL::Testing
