#pragma once

#include <string>

// Marks that an editor reads to draw a component's fields. They do nothing at run time.
namespace QL {

/// Shows a text as an information box.
struct DrawAsInfoBoxAttribute {
    enum class MessageType { None, Info, Warning, Error };

    MessageType messageType = MessageType::None;
    std::string text;
};

/// Draws a button beside a field's label.
struct LabelButtonAttribute {
    /// The name of the method that the button calls.
    std::string action;
    /// Empty for the editor's usual one.
    std::string buttonStyle;
};

}  // namespace QL
