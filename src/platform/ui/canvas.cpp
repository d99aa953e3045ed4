/*
 * Works out where widgets lie, in canvas units. A query of a rectangle climbs through the parents
 * to the outermost canvas, then carries size, corner and scale back down to the object. No result
 * is kept, so a change to an anchor, a transform or the screen shows in the next query.
 */
#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace QL::Platform::UI {
namespace {

bool IsOnCanvas(const SceneObject* object) {
    return object && (object->GetComponent<Canvas>() || IsOnCanvas(object->Parent()));
}

Rect ToRect(Vector2 corner, Vector2 size) {
    return {corner.x, corner.y, size.x, size.y};
}

}  // namespace

QL_REGISTER_TYPE(Canvas);
QL_REGISTER_TYPE(CanvasGroup);
QL_REGISTER_TYPE(Rectangle);

void Canvas::Describe(TypeBuilder& type) {
    type.Field("referenceSize", &Canvas::m_ReferenceSize)
        .Field("sortOrder", &Canvas::m_SortOrder)
        .Field("worldCamera", &Canvas::m_WorldCamera);
}

Vector2 Canvas::Size() const {
    const Application::Environment& environment = Application::GetEnvironment();
    const Vector2 screen(environment.screenWidth, environment.screenHeight);
    // A side of zero would be a divisor below, so the reference size stands in.
    if (screen.x <= 0 || screen.y <= 0) {
        return m_ReferenceSize;
    }
    // The larger ratio keeps both sides at least as long as the reference. With 1080 x 1920, a
    // screen of 2160 x 2160 has ratios 0.5 and about 0.89, which gives 1920 x 1920.
    return screen * std::max(m_ReferenceSize.x / screen.x, m_ReferenceSize.y / screen.y);
}

void CanvasGroup::Describe(TypeBuilder& type) {
    type.Field("blocksPointer", &CanvasGroup::m_BlocksPointer);
}

void Rectangle::Describe(TypeBuilder& type) {
    type.Field("anchorMin", &Rectangle::m_AnchorMin).Field("anchorMax", &Rectangle::m_AnchorMax);
    type.Field("pivot", &Rectangle::m_Pivot);
    type.Field("offset", &Rectangle::m_Offset).Field("size", &Rectangle::m_Size);
}

void Rectangle::SetAnchors(Vector2 min, Vector2 max) {
    m_AnchorMin = min;
    m_AnchorMax = max;
}

Vector2 Rectangle::Size() const {
    return Place(&Owner()).size;
}

Rect Rectangle::LocalRect() const {
    const Vector2 size = Size();
    return ToRect(-m_Pivot * size, size);
}

Rect Rectangle::ScreenRect() const {
    const Placement placement = Place(&Owner());
    return ToRect(placement.corner, placement.size * placement.scale);
}

Rectangle::Placement Rectangle::Place(const SceneObject* object) {
    if (!object) {
        return {};
    }
    // Only a canvas with none above it starts the layout. An inner one falls through and is placed
    // like any other object.
    if (const auto* canvas = object->GetComponent<Canvas>();
        canvas && !IsOnCanvas(object->Parent())) {
        return {.size = canvas->Size()};
    }

    const Placement parent = Place(object->Parent());
    Vector2 size = parent.size;
    Vector2 pivot(0.5F);
    Vector2 pivotInParent = parent.size * pivot;
    if (const auto* rectangle = object->GetComponent<Rectangle>()) {
        // In a parent 1000 wide, anchors at 0 and 0.5 span 500; a stored size of -20 leaves 480.
        // With pivot 0.5 and no offset the pivot lies at 250, so the left edge is at 10.
        const Vector2 span = parent.size * (rectangle->m_AnchorMax - rectangle->m_AnchorMin);
        size = span + rectangle->m_Size;
        pivot = rectangle->m_Pivot;
        pivotInParent = parent.size * rectangle->m_AnchorMin + span * pivot + rectangle->m_Offset;
    }

    const Transform& transform = object->GetTransform();
    pivotInParent += Vector2(transform.LocalPosition());
    const Vector2 scale = parent.scale * Vector2(transform.LocalScale());
    // The pivot's place scales with the parent alone, the distance from pivot to corner also with
    // the object's own scale. That keeps the pivot still when the object is scaled.
    return {size, parent.corner + pivotInParent * parent.scale - size * pivot * scale, scale};
}

}  // namespace QL::Platform::UI
