/*
 * Runs a platform web view in a rectangle and ties its events to this component. Init creates the
 * view and calls OnLoaded, which sets the frame and passes a non-empty address on to SetUrl to be
 * shown. The back key or an unknown host leads to OnClose.
 */
#include "varo/ui/web_presenter.h"

#include "platform/scene/scene_object.h"
#include "platform/services/service.h"

namespace VARO {
namespace {

constexpr int BackKey = 4;
constexpr int HostNotFound = -2;

constexpr Platform::WebView::Options ViewOptions = {.background = {0, 0, 0, 0},
                                                    .takesBackKey = true,
                                                    .filesMayReadFiles = true,
                                                    .showsSpinner = false,
                                                    .showsScrollBars = false};

}  // namespace

void WebPresenter::Init(std::string url, Platform::UI::Rectangle& rect) {
    // By handle: the view belongs to the rectangle's object, which may outlive this one.
    const Platform::Handle self(this);
    // Builds a handler that reacts to one code only: the one for key 4 ignores key 5.
    const auto closeOn = [self](int closingCode) {
        return [self, closingCode](int code) {
            if (self && code == closingCode) {
                self->OnClose();
            }
        };
    };
    // Agrees even when this component is gone; only the clearing of the cache needs it.
    const auto allowClose = [self] {
        if (self && self->m_WebView) {
            self->m_WebView->ClearCache();
        }
        return true;
    };

    m_Url = std::move(url);
    m_WebView = &Platform::GetService<Platform::IWebViewService>().AddTo(
        rect, ViewOptions,
        {.keyPressed = closeOn(BackKey),
         .pageFailed = closeOn(HostNotFound),
         .closeRequested = allowClose});
    OnLoaded(rect.LocalRect());
}

void WebPresenter::SetUrl(std::string url) {
    m_Url = std::move(url);
    if (m_WebView) {
        m_WebView->SetStartPage(m_Url);
        m_WebView->Show();
    }
}

void WebPresenter::OnLoaded(const Platform::Rect& frame) {
    if (m_WebView) {
        m_WebView->SetFrame(frame);
    }
    if (!m_Url.empty()) {
        // SetUrl takes its argument by value, so it gets a copy and can move that back into m_Url.
        SetUrl(m_Url);
    }
}

void WebPresenter::OnReLoaded() const {
    // A view that is disabled or not active in the scene is left alone.
    if (m_WebView && m_WebView->Enabled() && m_WebView->Owner().ActiveInHierarchy()) {
        m_WebView->Reload();
    }
}

void WebPresenter::OnClose() const {
    // The view sits on the rectangle's object, which may stay when this one is destroyed, so it is
    // hidden explicitly.
    if (m_WebView) {
        m_WebView->Hide();
    }
    Owner().Destroy();
}

}  // namespace VARO
