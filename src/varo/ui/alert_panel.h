#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/ui/widgets.h"
#include "varo/ui/panel_loader.h"
#include "varo/ui/web_presenter.h"

namespace VARO {

/// A title, a web page and one or two buttons. The template (docs/formats.md) binds the buttons to
/// the three click operations. Closing the page closes the panel without a callback.
class AlertPanel final : public Platform::Component {
public:
    /// Gets 1 or 2 from a pair of buttons, and from a single one what the template says.
    using ClickCallback = std::function<void(int index)>;

    static void Describe(Platform::TypeBuilder& type);

    static void Show(std::string url, const PanelLoader& pannelAssetLoader,
                     std::vector<std::string> btnLables = {}, std::string title = {},
                     ClickCallback callback = {});

    void SetTitle(std::string title) const { m_TxtTitle->SetValue(std::move(title)); }
    void SetBtn1Title(std::string title) const { m_Buttons[1].label->SetValue(std::move(title)); }
    void SetBtn2Title(std::string title) const { m_Buttons[2].label->SetValue(std::move(title)); }
    void SetContent(std::string content) const { m_TxtContent->SetValue(std::move(content)); }
    void SetUrl(std::string url) const { m_Web->SetUrl(std::move(url)); }

    /// Shows a pair of buttons for two labels or more, and otherwise the single one, which keeps
    /// the template's label when there is none.
    void InitBtnLabels(const std::vector<std::string>& labels) const;

    /// With true the pointer goes through the panel.
    void SetModal(bool modal) const;

    /// Each calls back and then closes the panel.
    void OnBtn1Click() const { OnClick(1); }
    void OnBtn2Click() const { OnClick(2); }
    void OnClick(int index) const;

private:
    struct LabelledButton {
        Platform::Handle<Platform::SceneObject> object;
        Platform::Handle<Platform::UI::Text> label;
    };

    void OnCreate() override;

    Platform::Handle<Platform::UI::Text> m_TxtTitle;
    Platform::Handle<Platform::UI::Text> m_TxtContent;
    std::array<LabelledButton, 3> m_Buttons;
    Platform::Handle<WebPresenter> m_Web;
    ClickCallback m_Callback;
};

}  // namespace VARO
