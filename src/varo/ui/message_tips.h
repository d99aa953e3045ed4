#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "platform/scene/scene_object.h"
#include "varo/callback.h"

namespace VARO {

class MessageTips;

/// One toast: it stands still for a moment, floats up and goes back to its stack's pool.
class TipsAnimator final : public Platform::Component {
public:
    void StartAnimate(std::string msg);

    /// Ends its routines and its tweens where they are.
    void StopAnimate();

private:
    friend class MessageTips;

    Platform::Task<> Show(std::stop_token stop);
    Platform::Task<> Leave(std::stop_token stop);
    void MoveUp() const;

    Platform::Handle<MessageTips> m_UICtrler;
    std::stop_source m_Animation;
};

/// The stack of toasts. Its times are real seconds, so that a pause leaves none on the screen.
class MessageTips final : public Platform::Component {
public:
    static constexpr std::size_t MSG_LIMIT = 3;
    static constexpr float SHOW_TIME = 0.4F;
    static constexpr float MOVE_TIME = 1;
    /// How far a toast moves in one step, in canvas units.
    static constexpr float MSG_HEIGHT = 300;

    static void Describe(Platform::TypeBuilder& type);

    /// The scene's own, or a new one on the canvas that holds the launch screen's toast template.
    /// Null, with a logged error, while there is no such canvas.
    [[nodiscard]] static MessageTips* Instance();

    /// For the game's code; the pool is there from the start.
    void OnInit() const {}

    static void QuickMsg(std::string msg);
    void ShowMsg(std::string msg);

    /// An active toast at the stack's origin. Null, with a logged error, without a whole template.
    [[nodiscard]] TipsAnimator* PoolGet();
    void PoolDelete(TipsAnimator& toast);

private:
    friend class TipsAnimator;

    [[nodiscard]] static MessageTips* Create();

    Platform::Handle<Platform::SceneObject> m_MsgTemplate;
    std::vector<Platform::Handle<TipsAnimator>> m_MsgTempllatePool;
    /// The toasts that have not begun to leave, oldest first.
    std::vector<Platform::Handle<TipsAnimator>> m_WaitingMsgList;
};

}  // namespace VARO
