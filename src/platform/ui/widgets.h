#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/render/texture.h"
#include "platform/runtime/multicast_delegate.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"

// Each widget fills the Rectangle of its object.
namespace QL::Platform::UI {

inline constexpr Color White = {1, 1, 1, 1};

enum class TextAlignment { Center, TopLeft };

class Text final : public Component {
public:
    static void Describe(TypeBuilder& type);

    [[nodiscard]] const std::string& Value() const { return m_Value; }
    void SetValue(std::string value) { m_Value = std::move(value); }

    [[nodiscard]] float FontSize() const { return m_FontSize; }
    [[nodiscard]] Color GetColor() const { return m_Color; }
    [[nodiscard]] TextAlignment Alignment() const { return m_Alignment; }

private:
    std::string m_Value;
    float m_FontSize = 36;
    Color m_Color = White;
    TextAlignment m_Alignment = TextAlignment::Center;
};

/// A picture fitted into its rectangle and multiplied by its colour; without a texture, the colour.
class Image final : public Component {
public:
    static void Describe(TypeBuilder& type);

    [[nodiscard]] Color GetColor() const { return m_Color; }
    void SetColor(Color color) { m_Color = color; }

    /// A Texture2D, or a RenderTexture that passes draw into; null draws the colour alone.
    [[nodiscard]] Texture* GetTexture() const { return m_Texture.Get(); }
    void SetTexture(Handle<Texture> texture) { m_Texture = std::move(texture); }

    /// Gives the object's rectangle the size of its texture in pixels, or else the size that the
    /// scene gives as native, if it gives one.
    void SetNativeSize();

private:
    Color m_Color = White;
    std::optional<Vector2> m_NativeSize;
    Handle<Texture> m_Texture;
};

class Button final : public Component {
public:
    /// A call that a scene or a prefab attaches to the button; see CallByName.
    struct Binding {
        Handle<SceneObject> target;
        std::string method;
        std::optional<int> argument;

        static void Describe(TypeBuilder& type);
    };

    static void Describe(TypeBuilder& type);

    /// Raised after the bindings have been called.
    [[nodiscard]] MulticastDelegate<>& Clicked() { return m_Clicked; }

    /// What a click does. False when no pointer could reach the button: it is disabled, hidden or
    /// about to be destroyed, or a canvas group lets the pointer through.
    bool Press();

private:
    std::vector<Binding> m_Bindings;
    MulticastDelegate<> m_Clicked;
};

/// A bar whose handle covers a part of it, from the left.
class Scrollbar final : public Component {
public:
    static void Describe(TypeBuilder& type);

    /// From 0 to 1.
    [[nodiscard]] float Size() const { return m_Size; }
    void SetSize(float size);

private:
    void OnCreate() override { SetSize(m_Size); }

    Handle<Rectangle> m_Handle;
    float m_Size = 0;
};

/// A bar that is filled up to its value.
class Slider final : public Component {
public:
    static void Describe(TypeBuilder& type);

    /// From 0 to 1.
    [[nodiscard]] float Value() const { return m_Value; }
    void SetValue(float value);

private:
    void OnCreate() override { SetValue(m_Value); }

    Handle<Rectangle> m_Fill;
    float m_Value = 0;
};

/// Throws a std::runtime_error that names the path.
[[noreturn]] void ThrowMissingWidget(const SceneObject& parent, std::string_view path,
                                     const Type& type);

/// The `T` of the object at `path` below `parent`. Throws std::runtime_error when there is none.
template <class T>
[[nodiscard]] T& WidgetAt(const SceneObject& parent, std::string_view path) {
    const SceneObject* child = parent.FindChild(path);
    T* widget = child ? child->GetComponent<T>() : nullptr;
    if (!widget) {
        ThrowMissingWidget(parent, path, TypeOf<T>());
    }
    return *widget;
}

}  // namespace QL::Platform::UI
