/*
 * Shows short texts as toasts that wait, float up and are used again. QuickMsg finds or makes the
 * stack; ShowMsg takes a toast from the pool, lifts those still waiting and starts the new one.
 * From there each toast runs by itself: Show waits and takes it off the waiting list, then Leave
 * moves it and returns it through PoolDelete. Both lists hold handles, which can turn null, so
 * they are swept before use.
 */
#include "varo/ui/message_tips.h"

#include "platform/runtime/type_registry.h"
#include "platform/scene/delay.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/transform.h"
#include "platform/ui/tween.h"
#include "platform/ui/widgets.h"
#include "varo/utility/varo_logger.h"

namespace VARO {
namespace {

using namespace Platform;

constexpr std::string_view TemplatePath = "LaunchContent(Clone)/MsgTemplate";
constexpr std::string_view NoTemplate = "There is no 'MsgTemplate' with a 'Label' for the toasts.";
constexpr float Shrinking = 0.95F;
constexpr int AboveThePanels = 1000;

UI::Text* LabelOf(const SceneObject& toast) {
    const SceneObject* label = toast.FindChild("Label");
    return label ? label->GetComponent<UI::Text>() : nullptr;
}

}  // namespace

QL_REGISTER_TYPE(MessageTips);

void TipsAnimator::StartAnimate(std::string msg) {
    UI::WidgetAt<UI::Text>(Owner(), "Label").SetValue(std::move(msg));
    Show(m_Animation.get_token()).Forget();
}

void TipsAnimator::StopAnimate() {
    // A stopped source stays stopped, so a fresh one takes its place; otherwise the toast's next
    // run would be cancelled from the start.
    std::exchange(m_Animation, {}).request_stop();
    UI::Tween::Stop(Owner());
}

Task<> TipsAnimator::Show(std::stop_token stop) {
    co_await Delay(MessageTips::SHOW_TIME, stop);
    // Off the list, the toast is no longer lifted by newcomers and no longer counts towards
    // MSG_LIMIT.
    std::erase(m_UICtrler->m_WaitingMsgList, Handle(this));
    Leave(stop).Forget();
}

Task<> TipsAnimator::Leave(std::stop_token stop) {
    MoveUp();
    co_await Delay(MessageTips::MOVE_TIME, stop);
    // Ends the remaining tweens before the toast is pooled, so that none moves it after its next
    // use begins. The wait above is already over.
    StopAnimate();
    m_UICtrler->PoolDelete(*this);
}

void TipsAnimator::MoveUp() const {
    const Vector3 step(0, MessageTips::MSG_HEIGHT, 0);
    // The goal is counted from where the toast is now: from 0 it is 300, but from 120, halfway
    // through a move, it is 420.
    UI::Tween::MoveTo(Owner(), GetTransform().LocalPosition() + step, MessageTips::MOVE_TIME);
}

void MessageTips::Describe(TypeBuilder& type) {
    type.Field("MsgTemplate", &MessageTips::m_MsgTemplate);
}

MessageTips* MessageTips::Instance() {
    // Never freed, so the handle stays usable during static destruction. When the stack is gone
    // with its scene, the handle reads as null and the next call searches again.
    static auto& s_Instance = *new Handle<MessageTips>;
    if (!s_Instance) {
        auto* existing = FindComponent<MessageTips>();
        s_Instance = existing ? existing : Create();
    }
    return s_Instance.Get();
}

// Nothing is made without a template, so that a tip that comes too early spoils no later one.
MessageTips* MessageTips::Create() {
    SceneObject* canvas = FindObject([](const SceneObject& object) {
        return object.GetComponent<UI::Canvas>() && object.FindChild(TemplatePath);
    });
    if (!canvas) {
        // Tells a canvas without the template apart from a scene with no canvas at all.
        VAROLogger::Error(FindComponent<UI::Canvas>() ? NoTemplate : "当前场景找不到任何Canvas");
        return nullptr;
    }
    SceneObject& object = SceneObject::Create("MessageTips");
    object.AddComponent<UI::Canvas>().SetSortOrder(AboveThePanels);
    object.SetParent(canvas, false);
    auto& tips = object.AddComponent<MessageTips>();
    tips.m_MsgTemplate = canvas->FindChild(TemplatePath);
    return &tips;
}

void MessageTips::QuickMsg(std::string msg) {
    if (MessageTips* tips = Instance()) {
        tips->ShowMsg(std::move(msg));
    }
}

void MessageTips::ShowMsg(std::string msg) {
    Owner().SetActive(true);
    // Taken first, so that a failure leaves the toasts on the screen as they are.
    TipsAnimator* newcomer = PoolGet();
    if (!newcomer) {
        return;
    }

    // The code below follows the handles unchecked, so the null ones have to go first.
    std::erase(m_WaitingMsgList, nullptr);
    if (m_WaitingMsgList.size() >= MSG_LIMIT) {
        // With A, B and C waiting, a newcomer D sends A off early, and B, C and D remain. Stopping
        // A ends its Show, so it cannot leave twice. Its token is read after the stop, since an
        // earlier one would cancel Leave too.
        TipsAnimator& oldest = *m_WaitingMsgList.front();
        m_WaitingMsgList.erase(m_WaitingMsgList.begin());
        oldest.StopAnimate();
        oldest.Leave(oldest.m_Animation.get_token()).Forget();
    }
    for (const Handle<TipsAnimator>& toast : m_WaitingMsgList) {
        toast->MoveUp();
        // The shrinking adds up: a toast that has settled goes from 1 to 0.95 and then to 0.9025.
        UI::Tween::ScaleTo(toast->Owner(), toast->GetTransform().LocalScale() * Shrinking,
                           MOVE_TIME);
    }
    m_WaitingMsgList.emplace_back(newcomer);
    newcomer->StartAnimate(std::move(msg));
}

TipsAnimator* MessageTips::PoolGet() {
    std::erase(m_MsgTempllatePool, nullptr);
    TipsAnimator* toast = nullptr;
    if (!m_MsgTempllatePool.empty()) {
        toast = m_MsgTempllatePool.back().Get();
        m_MsgTempllatePool.pop_back();
    } else if (m_MsgTemplate && LabelOf(*m_MsgTemplate)) {
        toast = &Instantiate(*m_MsgTemplate).AddComponent<TipsAnimator>();
        toast->Owner().SetParent(&Owner(), false);
        // Show and Leave reach the lists through this handle, so it is set before the toast is
        // started. A pooled toast keeps it.
        toast->m_UICtrler = this;
    } else {
        VAROLogger::Error(NoTemplate);
        return nullptr;
    }

    // A pooled toast still has the place and scale it left with.
    Transform& transform = toast->GetTransform();
    transform.SetLocalPosition(Vector3(0));
    transform.SetLocalRotation(NoRotation);
    transform.SetLocalScale(Vector3(1));
    toast->Owner().SetActive(true);
    return toast;
}

void MessageTips::PoolDelete(TipsAnimator& toast) {
    toast.Owner().SetActive(false);
    m_MsgTempllatePool.emplace_back(&toast);
}

}  // namespace VARO
