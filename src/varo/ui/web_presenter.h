#pragma once

#include <string>

#include "platform/services/web_view.h"
#include "varo/callback.h"

namespace VARO {

/// A web page that fills a rectangle. The back key closes it, and so does a host that cannot be
/// found.
class WebPresenter final : public Platform::Component {
public:
    /// Shows the page unless `url` is empty.
    void Init(std::string url, Platform::UI::Rectangle& rect);

    void SetUrl(std::string url);

    /// Moves the view to `frame`, and shows the page that was set.
    void OnLoaded(const Platform::Rect& frame);
    void OnReLoaded() const;

    /// Destroys this component's whole object.
    void OnClose() const;

    /// The background stays transparent.
    void SetBackgroundColor(Platform::Color /*color*/) const {}

    /// Null before Init.
    [[nodiscard]] Platform::WebView* webView() const { return m_WebView.Get(); }

private:
    Platform::Handle<Platform::WebView> m_WebView;
    std::string m_Url;
};

}  // namespace VARO
