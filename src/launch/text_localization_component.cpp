#include "launch/text_localization_component.h"

#include "launch/launch_context.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/scene_object.h"

namespace QL::LaunchView {

QL_REGISTER_TYPE(TextLocalizationComponent);

void TextLocalizationComponent::Describe(Platform::TypeBuilder& type) {
    type.Field("KeyWord", &TextLocalizationComponent::m_KeyWord);
}

void TextLocalizationComponent::OnStart() {
    m_Txt = Owner().GetComponent<Platform::UI::Text>();
    if (m_Txt) {
        m_Txt->SetValue(Launch::Translate(m_KeyWord));
    }
}

}  // namespace QL::LaunchView
