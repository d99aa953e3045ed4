/*
 * Stands in for a browser with a text label. The service puts a view on the caller's object and
 * has it build a child that holds a rectangle and a text; from then on the view's calls change
 * only that child.
 */
#include "desktop/web_view.h"

#include "platform/ui/widgets.h"

namespace QL::Desktop {
namespace {

using namespace Platform;

class AddressView final : public WebView {
public:
    void SetFrame(const Rect& frame) override { m_Area->SetSize({frame.width, frame.height}); }
    void SetStartPage(const std::string& url) override { m_Address->SetValue(url); }
    void Reload() override {}
    void ClearCache() override {}
    void Show() override { m_Address->Owner().SetActive(true); }
    void Hide() override { m_Address->Owner().SetActive(false); }

    // Fills both handles that the other calls go through, so it has to run before any of them. The
    // label stays inactive until Show.
    void AddLabel() {
        SceneObject& label = SceneObject::Create("Address");
        label.SetParent(&Owner(), false);
        m_Area = &label.AddComponent<UI::Rectangle>();
        m_Address = &label.AddComponent<UI::Text>();
        Hide();
    }

private:
    Handle<UI::Rectangle> m_Area;
    Handle<UI::Text> m_Address;
};

class WebViewService final : public IWebViewService {
public:
    WebView& AddTo(UI::Rectangle& rectangle, const WebView::Options& /*options*/,
                   WebView::Events /*events*/) override {
        auto& view = rectangle.Owner().AddComponent<AddressView>();
        view.AddLabel();
        return view;
    }
};

}  // namespace

std::unique_ptr<IWebViewService> MakeWebViewService() {
    return std::make_unique<WebViewService>();
}

}  // namespace QL::Desktop
