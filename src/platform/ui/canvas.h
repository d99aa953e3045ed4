#pragma once

#include "platform/render/camera.h"
#include "platform/runtime/math.h"
#include "platform/scene/component.h"

/// The widget tree (docs/formats.md). It is laid out in canvas units, with y up.
namespace QL::Platform::UI {

/// Spreads the widgets below it over the screen. A canvas inside another only sets their order.
class Canvas final : public Component {
public:
    static void Describe(TypeBuilder& type);

    /// The screen in canvas units: the reference size, grown on one side to the screen's shape.
    [[nodiscard]] Vector2 Size() const;

    /// The widgets of a higher order lie above those of a lower.
    [[nodiscard]] int SortOrder() const { return m_SortOrder; }
    void SetSortOrder(int order) { m_SortOrder = order; }

    /// The camera that draws the canvas among its objects, by the layer of the canvas's object, so
    /// that its passes see it. Null draws it over what every camera drew.
    [[nodiscard]] Camera* WorldCamera() const { return m_WorldCamera.Get(); }

private:
    Vector2 m_ReferenceSize = {1080, 1920};
    int m_SortOrder = 0;
    Handle<Camera> m_WorldCamera;
};

/// Acts on all the widgets of its object and below it.
class CanvasGroup final : public Component {
public:
    static void Describe(TypeBuilder& type);

    /// Otherwise the pointer goes through the widgets, to what lies behind them.
    [[nodiscard]] bool BlocksPointer() const { return m_BlocksPointer; }
    void SetBlocksPointer(bool blocks) { m_BlocksPointer = blocks; }

private:
    bool m_BlocksPointer = true;
};

/// The area that an object's widgets take. It hangs between two anchors in the area of its parent;
/// the object's transform then moves it, and scales it around its pivot. An object without a
/// rectangle has its parent's area, and an outermost canvas has the screen.
class Rectangle final : public Component {
public:
    static void Describe(TypeBuilder& type);

    /// Fractions of the parent's area, from its bottom left corner.
    void SetAnchors(Vector2 min, Vector2 max);

    [[nodiscard]] Vector2 Size() const;
    void SetSize(Vector2 size) { m_Size += size - Size(); }

    /// In the object's own space, whose origin is the pivot.
    [[nodiscard]] Rect LocalRect() const;

    /// In canvas units, from the screen's bottom left corner.
    [[nodiscard]] Rect ScreenRect() const;

private:
    struct Placement {
        Vector2 size = Vector2(0);
        Vector2 corner = Vector2(0);
        Vector2 scale = Vector2(1);
    };

    [[nodiscard]] static Placement Place(const SceneObject* object);

    Vector2 m_AnchorMin = Vector2(0.5F);
    Vector2 m_AnchorMax = Vector2(0.5F);
    Vector2 m_Pivot = Vector2(0.5F);
    /// Of the pivot, from its place between the anchors.
    Vector2 m_Offset = Vector2(0);
    /// Beyond the span of the anchors.
    Vector2 m_Size = Vector2(0);
};

}  // namespace QL::Platform::UI
