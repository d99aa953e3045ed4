/*
 * Moves and scales objects over several frames. Each call starts a detached task that writes to
 * the transform once a frame, and a component on the object keeps one stop source for moves and
 * one for scales, so the two kinds can run side by side.
 */
#include "platform/ui/tween.h"

#include "platform/scene/frame_loop.h"
#include "platform/scene/transform.h"

namespace QL::Platform::UI::Tween {
namespace {

/// Ties an object's glides to its life.
class Tweener final : public Component {
public:
    static Tweener& Of(SceneObject& object) {
        auto* tweener = object.GetComponent<Tweener>();
        return tweener ? *tweener : object.AddComponent<Tweener>();
    }

    Task<> Glide(void (Transform::*set)(Vector3), Vector3 from, Vector3 to, float seconds,
                 std::stop_token /*stop*/) {
        for (float elapsed = 0;;) {
            co_await NextFrame();
            elapsed += Time::UnscaledDeltaTime();
            // Tested before the division, so a duration of zero ends here and jumps to the target,
            // which is then set exactly.
            if (elapsed >= seconds) {
                break;
            }
            // The factor part * (2 - part) starts fast and flattens out: halfway through the time
            // it is 0.5 * 1.5 = 0.75 of the way.
            const float part = elapsed / seconds;
            (GetTransform().*set)(from + (to - from) * part * (2 - part));
        }
        (GetTransform().*set)(to);
    }

    std::stop_source move;
    std::stop_source scale;
};

/// Ends the running glide, and answers the token for the next.
std::stop_token Renew(std::stop_source& glide) {
    // A stop source that has been stopped stays so, hence the next glide needs a fresh one, also
    // after Stop.
    std::exchange(glide, {}).request_stop();
    return glide.get_token();
}

}  // namespace

void MoveTo(SceneObject& object, Vector3 localPosition, float seconds) {
    Tweener& tweener = Tweener::Of(object);
    const Vector3 from = object.GetTransform().LocalPosition();
    tweener.Glide(&Transform::SetLocalPosition, from, localPosition, seconds, Renew(tweener.move))
        .Forget();
}

void ScaleTo(SceneObject& object, Vector3 localScale, float seconds) {
    Tweener& tweener = Tweener::Of(object);
    const Vector3 from = object.GetTransform().LocalScale();
    tweener.Glide(&Transform::SetLocalScale, from, localScale, seconds, Renew(tweener.scale))
        .Forget();
}

void Stop(const SceneObject& object) {
    if (auto* tweener = object.GetComponent<Tweener>()) {
        tweener->move.request_stop();
        tweener->scale.request_stop();
    }
}

}  // namespace QL::Platform::UI::Tween
