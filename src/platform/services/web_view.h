#pragma once

#include <functional>
#include <string>

#include "platform/ui/canvas.h"

namespace QL::Platform {

/// A web page inside the application, which ends with its object. Its events come in the frame
/// loop.
class WebView : public Component {
public:
    struct Options {
        Color background = {1, 1, 1, 1};
        /// Whether the back key goes to the page.
        bool takesBackKey = false;
        /// Whether a page from a file may read other files.
        bool filesMayReadFiles = false;
        bool showsSpinner = true;
        bool showsScrollBars = true;
    };

    /// Those that are left empty are not raised.
    struct Events {
        std::function<void(int keyCode)> keyPressed;
        std::function<void(int errorCode)> pageFailed;
        /// Answers whether the view may close.
        std::function<bool()> closeRequested;
    };

    /// In the space of the rectangle that the view was made for.
    virtual void SetFrame(const Rect& frame) = 0;

    virtual void SetStartPage(const std::string& url) = 0;
    virtual void Reload() = 0;
    virtual void ClearCache() = 0;

    /// Both act at once, without a transition.
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

class IWebViewService {
public:
    virtual ~IWebViewService() = default;

    /// Adds a hidden view to the rectangle's object.
    virtual WebView& AddTo(UI::Rectangle& rectangle, const WebView::Options& options,
                           WebView::Events events) = 0;
};

}  // namespace QL::Platform
