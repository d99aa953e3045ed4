/*
 * Holds the parts of the widgets that do more than store a value. A press checks that the button
 * can be reached, then calls the scene's bindings and last the delegate. Scrollbar and slider
 * share one helper, which limits their value and shows it by moving the anchors of a rectangle.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <array>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/search.h"

namespace QL::Platform::UI {
namespace {

// A single group that does not block, on the object or anywhere above it, decides the answer; a
// blocking group below it cannot undo that.
bool CatchesPointer(const SceneObject* object) {
    if (!object) {
        return true;
    }
    const auto* group = object->GetComponent<CanvasGroup>();
    return (!group || group->BlocksPointer()) && CatchesPointer(object->Parent());
}

/// Answers the fraction, brought into the range from 0 to 1.
float Cover(const Handle<Rectangle>& part, float fraction) {
    // Written so that NaN fails the comparison and becomes 0.
    fraction = fraction > 0 ? std::min(fraction, 1.0F) : 0;
    // The value is kept even without a part to show it. At 0.25 the anchors span the left quarter
    // of the parent at full height; the part's own stored size comes on top of that.
    if (part) {
        part->SetAnchors({0, 0}, {fraction, 1});
    }
    return fraction;
}

}  // namespace

QL_REGISTER_TYPE(Text);
QL_REGISTER_TYPE(Image);
QL_REGISTER_TYPE(Button);
QL_REGISTER_TYPE(Scrollbar);
QL_REGISTER_TYPE(Slider);

void Text::Describe(TypeBuilder& type) {
    type.Field("text", &Text::m_Value).Field("fontSize", &Text::m_FontSize);
    type.Field("color", &Text::m_Color).Field("alignment", &Text::m_Alignment);
}

void Image::Describe(TypeBuilder& type) {
    type.Field("color", &Image::m_Color).Field("nativeSize", &Image::m_NativeSize);
}

void Image::SetNativeSize() {
    auto* rectangle = Owner().GetComponent<Rectangle>();
    if (!rectangle) {
        return;
    }
    // A texture takes precedence over the scene's native size. With neither, the rectangle stays
    // as it is.
    if (const Texture* texture = m_Texture.Get()) {
        rectangle->SetSize(Vector2(texture->Width(), texture->Height()));
    } else if (m_NativeSize) {
        rectangle->SetSize(*m_NativeSize);
    }
}

void Button::Binding::Describe(TypeBuilder& type) {
    type.Field("target", &Binding::target).Field("method", &Binding::method);
    type.Field("argument", &Binding::argument);
}

void Button::Describe(TypeBuilder& type) {
    type.Field("onClick", &Button::m_Bindings);
}

bool Button::Press() {
    if (!Enabled() || !Owner().ActiveInHierarchy() || Owner().IsDoomed() ||
        !CatchesPointer(&Owner())) {
        return false;
    }
    for (const auto& [target, method, argument] : m_Bindings) {
        // Bindings run in their listed order, and one whose target is empty is skipped. The
        // argument is passed as an int inside std::any, so the method is called with one argument
        // or with none.
        if (target && argument) {
            CallByName(*target, method, std::array{std::any(*argument)});
        } else if (target) {
            CallByName(*target, method);
        }
    }
    m_Clicked();
    return true;
}

void Scrollbar::Describe(TypeBuilder& type) {
    type.Field("handle", &Scrollbar::m_Handle).Field("size", &Scrollbar::m_Size);
}

void Scrollbar::SetSize(float size) {
    m_Size = Cover(m_Handle, size);
}

void Slider::Describe(TypeBuilder& type) {
    type.Field("fill", &Slider::m_Fill).Field("value", &Slider::m_Value);
}

void Slider::SetValue(float value) {
    m_Value = Cover(m_Fill, value);
}

// Serves both failures of WidgetAt, a path that leads nowhere and an object that lacks the
// component, so the message does not tell them apart.
void ThrowMissingWidget(const SceneObject& parent, std::string_view path, const Type& type) {
    throw std::runtime_error(
        Format("Object '{0}' has no {1} at '{2}'.", parent.Name(), type.Name(), path));
}

}  // namespace QL::Platform::UI
