/*
 * Fills a copy of the alert template and reports which button was pressed. Show hands a set-up
 * function to LoadPanel, which runs it on the new copy. The setters follow the handles that
 * OnCreate fills, so creation has to succeed before any of them is called. A click ends in
 * OnClick, which calls back and destroys the panel.
 */
#include "varo/ui/alert_panel.h"

#include "platform/runtime/type_registry.h"

namespace VARO {

namespace UI = Platform::UI;

QL_REGISTER_TYPE(AlertPanel);

void AlertPanel::Describe(Platform::TypeBuilder& type) {
    type.PrivateMethod("OnBtn1Click", &AlertPanel::OnBtn1Click)
        .PrivateMethod("OnBtn2Click", &AlertPanel::OnBtn2Click)
        .PrivateMethod("OnClick", &AlertPanel::OnClick);
}

void AlertPanel::Show(std::string url, const PanelLoader& pannelAssetLoader,
                      std::vector<std::string> btnLables, std::string title,
                      ClickCallback callback) {
    // The closure owns its texts and the callback, since the loader may run it after Show has
    // returned.
    auto setUp = [url = std::move(url), labels = std::move(btnLables), title = std::move(title),
                  callback = std::move(callback)](AlertPanel& panel) {
        panel.SetName("AlertPanel");
        panel.Owner().SetActive(true);
        if (!panel.m_Web) {
            // Its creation has logged what the template lacks. It would cover the screen for good.
            panel.Owner().Destroy();
            return;
        }
        panel.SetTitle(title);
        panel.SetUrl(url);
        panel.InitBtnLabels(labels);
        panel.m_Callback = callback;
    };
    LoadPanel<AlertPanel>(pannelAssetLoader, "Prefab/Panel/AlertPanel.prefab", std::move(setUp));
}

void AlertPanel::InitBtnLabels(const std::vector<std::string>& labels) const {
    // Button and label numbers differ: one label goes to button 0, while two labels, 0 and 1, go
    // to buttons 1 and 2.
    const auto show = [&](std::size_t button, std::size_t label) {
        m_Buttons.at(button).object->SetActive(true);
        if (label < labels.size()) {
            m_Buttons.at(button).label->SetValue(labels[label]);
        }
    };
    if (labels.size() < 2) {
        show(0, 0);
    } else {
        show(1, 0);
        show(2, 1);
    }
}

void AlertPanel::SetModal(bool modal) const {
    if (auto* group = Owner().GetComponent<UI::CanvasGroup>()) {
        group->SetBlocksPointer(!modal);
    } else {
        VAROLogger::Warning("AlertPanel::SetModal --> cant get a CanvasGroup Component!!!!!");
    }
}

void AlertPanel::OnClick(int index) const {
    // The callback lives in the panel, so it runs before the panel is destroyed.
    CallIfSet(m_Callback, index);
    Owner().Destroy();
}

void AlertPanel::OnCreate() {
    m_TxtTitle = &UI::WidgetAt<UI::Text>(Owner(), "TxtTitle");
    m_TxtContent = &UI::WidgetAt<UI::Text>(Owner(), "Scroll View/Viewport/Content/Text");
    // All three start hidden, so InitBtnLabels only has to show the ones it picks. The text's
    // parent is the button's object.
    for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
        auto& label = UI::WidgetAt<UI::Text>(Owner(), Platform::Format("Btn{0}/Text", i));
        m_Buttons[i] = {label.Owner().Parent(), &label};
        m_Buttons[i].object->SetActive(false);
    }

    auto& web = Owner().AddComponent<WebPresenter>();
    web.Init("", UI::WidgetAt<UI::Rectangle>(Owner(), "WebView"));
    // Set last, so that it is non-null only when every lookup above has succeeded; Show relies on
    // that.
    m_Web = &web;
}

}  // namespace VARO
