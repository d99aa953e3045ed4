/*
 * Drives the launch screen's widgets from launch events. OnCreate indexes the configured step
 * texts, OnStart fits the background and subscribes, and the first content request starts a load
 * that later requests join. Steps and progress show only once m_ContentReady is set, and both pass
 * through SetLoadInfo, which keeps the last values. Widget handles may be empty, so each is tested
 * before use. OnDestroy gives back the asset, the button's handler and the subscriptions.
 */
#include "launch/launch_view.h"

#include <algorithm>

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "launch/launch_context.h"
#include "platform/runtime/console.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/scene_loader.h"
#include "resource/res.h"
#include "resource/resource_manager.h"
#include "varo/varo.h"

namespace QL::LaunchView {
namespace {

namespace UI = Platform::UI;
using Platform::SceneObject;
using Utility::Text::Format;

/// The widget at `path` of the content; null, and an error on the log console, when it is missing.
template <class T>
T* FindPart(const SceneObject& content, std::string_view path) {
    const SceneObject* child = content.FindChild(path);
    T* widget = child ? child->GetComponent<T>() : nullptr;
    if (!widget) {
        Platform::Console::Error(Format("'{0}' has no '{1}' with a {2}.", LaunchView::ContentAsset,
                                        path, Platform::TypeOf<T>().Name()));
    }
    return widget;
}

/// Fires Evt_OnGetPermission once the permission is there, whether or not the view still is.
void CheckPermission(const Platform::Handle<LaunchView>& view) {
    VARO::Varo::CheckPermission(
        [view] { Launch::Fire(view.Get(), Evt_OnGetPermission::Create()); });
}

}  // namespace

QL_REGISTER_TYPE(LaunchStepDesc);
QL_REGISTER_TYPE(LaunchView);

void LaunchStepDesc::Describe(Platform::TypeBuilder& type) {
    type.Field("step", &LaunchStepDesc::step).Field("desc", &LaunchStepDesc::desc);
}

void LaunchView::Describe(Platform::TypeBuilder& type) {
    type.Field("configStepMsgs", &LaunchView::m_ConfigStepMsgs)
        .Field("canvas", &LaunchView::m_Canvas)
        .Field("bgRect", &LaunchView::m_BgRect);
}

void LaunchView::LoadPanel(const std::string& assetPath,
                           std::function<void(SceneObject* loaded)> onLoaded) {
    Launch::LoadPanel(assetPath, std::move(onLoaded));
}

void LaunchView::OnCreate() {
    for (const LaunchStepDesc& message : m_ConfigStepMsgs) {
        // For a step listed twice, emplace keeps the first text and ignores the later one.
        m_Messages.emplace(message.step, message.desc);
    }
    UpdateProgress();
}

void LaunchView::OnStart() {
    MatchScreen();
    m_Subscriptions.Add(Evt_LoadLaunchViewContent::s_EventId,
                        Platform::Bind<&LaunchView::DoLoadContent>(this));
    m_Subscriptions.Add(Evt_OnLaunchStep::s_EventId, Platform::Bind<&LaunchView::OnStep>(this));
    m_Subscriptions.Add(Evt_OnLoadingProgress::s_EventId,
                        Platform::Bind<&LaunchView::OnUpdateProgress>(this));
    m_Subscriptions.Add(Evt_OnShowAndroidPermission::s_EventId,
                        Platform::Bind<&LaunchView::OnAndroidPermission>(this));
    m_Subscriptions.Add(Evt_OnShowGotoSettings::s_EventId,
                        Platform::Bind<&LaunchView::OnGotoSettings>(this));
}

void LaunchView::OnDestroy() {
    if (m_Content) {
        // The member is emptied as the asset is handed over, so it cannot be unloaded twice.
        Res::UnloadAsset(std::exchange(m_Content, {}));
    }
    if (m_RepairButton) {
        m_RepairButton->Clicked().Remove(Platform::Bind<&LaunchView::OnTapRepair>(this));
    }
    m_Subscriptions.Clear();
}

// The picture covers the canvas and keeps its shape.
void LaunchView::MatchScreen() const {
    UI::Rectangle* background = m_BgRect.Get();
    if (!background || !m_Canvas) {
        return;
    }
    if (auto* image = background->Owner().GetComponent<UI::Image>()) {
        image->SetNativeSize();
    }
    const auto* canvasRectangle = m_Canvas->Owner().GetComponent<UI::Rectangle>();
    // The size of the canvas object's rectangle comes first; the canvas's own size is the
    // fallback.
    const Platform::Vector2 canvas = canvasRectangle ? canvasRectangle->Size() : m_Canvas->Size();
    const Platform::Vector2 size = background->Size();
    // The larger ratio makes the picture cover both sides: 1000 x 500 on a canvas of 1500 x 1500
    // has the ratios 1.5 and 3, so it grows to 3000 x 1500 and overflows in width. The test keeps
    // a zero side out of the division.
    if (size.x > 0 && size.y > 0) {
        background->SetSize(size * std::max(canvas.x / size.x, canvas.y / size.y));
    }
}

void LaunchView::DoLoadContent(const std::any& /*sender*/, Event::GameEventArgs& e) {
    auto* request = dynamic_cast<Evt_LoadLaunchViewContent*>(&e);
    std::function<void()> onLoaded = request ? request->OnContentLoaded : nullptr;
    if (m_ContentReady) {
        if (onLoaded) {
            onLoaded();
        }
        return;
    }
    // The list doubles as the sign that a load is running: it is made here and dropped in
    // LoadContent. A request that comes meanwhile only adds its callback.
    const bool isLoading = m_ContentCallbacks != nullptr;
    if (!isLoading) {
        m_ContentCallbacks = std::make_shared<ContentCallbacks>();
    }
    if (onLoaded) {
        m_ContentCallbacks->push_back(std::move(onLoaded));
    }
    // A load that fails at once has ended, and answered, before this returns.
    if (!isLoading) {
        LoadContent(this, m_ContentCallbacks).Forget();
    }
}

// Not a member, so that the callbacks are called even when the view has gone meanwhile.
Platform::Task<> LaunchView::LoadContent(Platform::Handle<LaunchView> view,
                                         std::shared_ptr<ContentCallbacks> callbacks) {
    Resource::AssetHandle asset;
    try {
        auto loading = Res::LoadAsset(std::string(ContentAsset), 0);
        asset = co_await std::move(loading);
    } catch (const Platform::OperationCanceled&) {
        throw;
    } catch (...) {
        // The failure ends here with the asset still empty, so the code below goes on and the
        // waiting callbacks are answered.
        Platform::Console::Exception(std::current_exception());
    }
    // The view can be destroyed during the wait. Nothing would then own the asset, so it is
    // unloaded here. The callbacks outlive the member's reset because this coroutine shares the
    // list.
    if (view) {
        view->m_ContentCallbacks.reset();
        view->ShowContent(asset);
    } else if (asset) {
        Res::UnloadAsset(asset);
    }
    // A living view is marked ready by now, so a callback that requests the content again is
    // answered directly and does not change the list during this loop.
    for (const auto& callback : *callbacks) {
        callback();
    }
}

void LaunchView::ShowContent(const Resource::AssetHandle& asset) {
    // The steps that can throw run inside the guard, so that broken content is logged and
    // m_ContentReady is still set below it.
    Platform::Console::Guard([&] {
        auto* prefab = dynamic_cast<SceneObject*>(asset.Get());
        if (!prefab) {
            if (asset) {
                // Unloaded here because m_Content is not set yet, so OnDestroy would not do it.
                Res::UnloadAsset(asset);
                throw FrameworkException(Format("'{0}' is no scene object.", ContentAsset));
            }
            return;
        }
        // Stored before the steps below can throw, so OnDestroy unloads the asset even if the
        // content never appears.
        m_Content = asset;
        if (!m_Canvas) {
            throw FrameworkException("The launch view has no canvas to show its content on.");
        }
        SceneObject& content = Platform::Instantiate(*prefab);
        content.SetName(std::string(ContentName));
        content.SetParent(&m_Canvas->Owner(), false);
        m_TxtInfo = FindPart<UI::Text>(content, "txtInfo");
        m_ProgressText = FindPart<UI::Text>(content, "progressBar/progressText");
        m_Scrollbar = FindPart<UI::Scrollbar>(content, "progressBar");
        m_RepairButton = FindPart<UI::Button>(content, "btn_repair");
        if (m_RepairButton) {
            m_RepairButton->Clicked().Add(Platform::Bind<&LaunchView::OnTapRepair>(this));
        }
    });
    m_ContentReady = true;
    // Steps reported during the load were dropped, so the screen starts with the text of InitRes.
    const auto initRes = m_Messages.find(LaunchStep::InitRes);
    if (initRes == m_Messages.end()) {
        Platform::Console::Error("The launch view has no text for the step InitRes.");
        return;
    }
    SetLoadInfo(initRes->second, 0, 0);
}

void LaunchView::OnStep(const std::any& /*sender*/, Event::GameEventArgs& e) {
    const auto* step = dynamic_cast<const Evt_OnLaunchStep*>(&e);
    if (!m_ContentReady || !step) {
        return;
    }
    // A step without a configured text leaves the old text standing but still shows or hides the
    // screen below.
    if (const auto message = m_Messages.find(step->Step); message != m_Messages.end()) {
        SetLoadInfo(message->second, 0, 0);
    }
    if (step->Step != LaunchStep::Done) {
        // Brings the screen back if an earlier Done hid it without destroying it.
        Owner().SetActive(true);
        return;
    }
    Owner().SetActive(false);
    if (step->NeedDestroy) {
        // At once, so that no later event of this frame reaches a view that is going.
        m_Subscriptions.Clear();
        Owner().Destroy();
    }
}

void LaunchView::OnUpdateProgress(const std::any& /*sender*/, Event::GameEventArgs& e) {
    if (const auto* progress = dynamic_cast<const Evt_OnLoadingProgress*>(&e);
        m_ContentReady && progress) {
        Load(progress->Msg, progress->Current, progress->Total);
    }
}

void LaunchView::OnAndroidPermission(const std::any& /*sender*/, Event::GameEventArgs& /*e*/) {
    // The panel gets a static loader and a handle, so neither needs the view to be alive when the
    // panel uses it.
    VARO::Varo::ShowAndroidPermissionInfo(
        LoadPanel, [view = Platform::Handle(this)] { CheckPermission(view); });
}

void LaunchView::OnGotoSettings(const std::any& /*sender*/, Event::GameEventArgs& /*e*/) {
    VARO::Varo::ShowGotoSettingsInfo(LoadPanel,
                                     [view = Platform::Handle(this)] { CheckPermission(view); });
}

void LaunchView::OnTapRepair() {
    VARO::Varo::ShowRepairPanel(LoadPanel, [] {
        // Without the system's own resource module, as in editor resource mode, the repair clears
        // nothing.
        if (auto* resources = Launch::SystemResourceManager()) {
            resources->ClearAllLocalFiles();
        }
    });
}

void LaunchView::Load(const std::string& msg, float loaded, float total) {
    // The order matters: SetLoadInfo writes the numbers with one decimal, and the last step
    // replaces them with the plain values, so 2.25 of 10 ends as "2.25/10". The bar is updated
    // here as well because UpdateProgress returns before reaching it when there is no progress
    // text.
    SetLoadInfo(msg, loaded, total);
    UpdateScrollBar();
    if (m_ProgressText) {
        m_ProgressText->SetValue(Format("{0}/{1}", loaded, total));
    }
}

void LaunchView::SetLoadInfo(const std::string& info, float loaded, float total) {
    m_Name = info;
    m_Loaded = loaded;
    m_Total = total;
    if (m_TxtInfo) {
        // The key is kept in m_Name, while the widget gets its translation, which is empty until
        // the launch texts are installed.
        m_TxtInfo->SetValue(Launch::Translate(info));
        if (m_ProgressText) {
            m_ProgressText->SetValue({});
        }
    }
    UpdateProgress();
}

void LaunchView::UpdateProgress() {
    if (!m_ProgressText) {
        return;
    }
    // Zero of zero means a step without progress and shows no numbers; 0 of 8 shows "0.0/8.0".
    m_ProgressText->SetValue(
        m_Loaded == 0 && m_Total == 0 ? std::string() : Format("{0:N1}/{1:N1}", m_Loaded, m_Total));
    UpdateScrollBar();
}

void LaunchView::UpdateScrollBar() {
    if (m_Scrollbar) {
        // A total of 0 gives an empty bar instead of a division by zero. 5 of 20 gives 0.25, and
        // 30 of 20 is held at 1.
        m_Scrollbar->SetSize(m_Total > 0 ? std::min(m_Loaded / m_Total, 1.0F) : 0);
    }
}

}  // namespace QL::LaunchView
