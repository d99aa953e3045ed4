#pragma once

#include <string>

#include "platform/ui/widgets.h"

namespace QL::LaunchView {

/// Gives the text of its object the built-in launch text of `KeyWord` before the first frame.
class TextLocalizationComponent final : public Platform::Component {
public:
    static void Describe(Platform::TypeBuilder& type);

private:
    void OnStart() override;

    std::string m_KeyWord;
    Platform::Handle<Platform::UI::Text> m_Txt;
};

}  // namespace QL::LaunchView
