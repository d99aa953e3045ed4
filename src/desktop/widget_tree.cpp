/*
 * Answers where widgets lie and which of them a click reaches. The outermost canvases are
 * collected and ordered from back to front, then a click walks them from the front, turning its
 * pixel into each canvas's own units. Within a canvas a depth-first search finds the topmost
 * graphic, and the nearest button at or above that graphic is pressed. Nothing is cached, so each
 * call reads the tree as it stands.
 */
#include "desktop/widget_tree.h"

#include <algorithm>
#include <limits>

#include "platform/scene/search.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace QL::Desktop::WidgetTree {
namespace {

using namespace Platform;

bool IsShown(const SceneObject& object) {
    return object.ActiveInHierarchy() && !object.IsDoomed();
}

// A group that lets the pointer through takes its whole subtree out of the search, as TopmostAt
// does not go on to the children.
bool LetsPointerThrough(const SceneObject& object) {
    const auto* group = object.GetComponent<UI::CanvasGroup>();
    return group && !group->BlocksPointer();
}

// The left and bottom edges belong to the rectangle, the right and top ones do not: with x 0 and
// width 10, 0 is inside and 10 is outside. Neighbours that share an edge never both match, and an
// empty rectangle holds no point.
bool Contains(const Rect& rect, Vector2 point) {
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
           point.y < rect.y + rect.height;
}

/// The last object in drawing order under the point that catches the pointer.
const SceneObject* TopmostAt(const SceneObject& object, Vector2 point) {
    if (!IsShown(object) || LetsPointerThrough(object)) {
        return nullptr;
    }
    const SceneObject* hit = nullptr;
    const auto* image = object.GetComponent<UI::Image>();
    const auto* text = object.GetComponent<UI::Text>();
    if (((image && image->Enabled()) || (text && text->Enabled())) &&
        Contains(AreaOf(object), point)) {
        hit = &object;
    }
    // Children are drawn over their parent and later siblings over earlier ones, so the last match
    // wins. They are searched even when the point misses the parent, since a child may reach
    // beyond its parent's area.
    for (int index = 0; index < object.ChildCount(); ++index) {
        if (const SceneObject* child = TopmostAt(object.Child(index), point)) {
            hit = child;
        }
    }
    return hit;
}

}  // namespace

std::vector<const SceneObject*> RootCanvases() {
    std::vector<const SceneObject*> canvases;
    (void)FindObject([&canvases](const SceneObject& object) {
        if (object.GetComponent<UI::Canvas>()) {
            // A canvas with another one anywhere above it is left out, even when plain objects lie
            // between the two.
            const SceneObject* parent = object.Parent();
            while (parent && !parent->GetComponent<UI::Canvas>()) {
                parent = parent->Parent();
            }
            if (!parent) {
                canvases.push_back(&object);
            }
        }
        return false;
    });
    std::ranges::stable_sort(canvases, {}, [](const SceneObject* canvas) {
        return canvas->GetComponent<UI::Canvas>()->SortOrder();
    });
    return canvases;
}

Rect AreaOf(const SceneObject& object) {
    if (const auto* rectangle = object.GetComponent<UI::Rectangle>()) {
        return rectangle->ScreenRect();
    }
    if (const SceneObject* parent = object.Parent()) {
        return AreaOf(*parent);
    }
    // Only an object without a parent gets here. If it has no canvas either, its area is empty.
    const auto* canvas = object.GetComponent<UI::Canvas>();
    const Vector2 size = canvas ? canvas->Size() : Vector2(0);
    return {0, 0, size.x, size.y};
}

bool Click(Vector2 pixel, Vector2 surface) {
    if (surface.x <= 0 || surface.y <= 0) {
        return false;
    }
    // What the cameras draw lies below the canvases of no camera, and a later camera's above an
    // earlier one's.
    std::vector<const SceneObject*> canvases = RootCanvases();
    // The sort is stable, so canvases of equal depth keep their sort order from RootCanvases.
    // Infinity puts those without a camera last, which is the front.
    std::ranges::stable_sort(canvases, {}, [](const SceneObject* canvas) {
        const Camera* camera = canvas->GetComponent<UI::Canvas>()->WorldCamera();
        return camera ? camera->depth : std::numeric_limits<float>::infinity();
    });
    for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
        const Vector2 size = (*canvas)->GetComponent<UI::Canvas>()->Size();
        // The pixel counts down from the top, canvas units up from the bottom. On an 800 by 600
        // surface with a 400 by 300 canvas, pixel (200, 100) becomes (100, 250).
        const Vector2 point(pixel.x / surface.x * size.x, (1 - pixel.y / surface.y) * size.y);
        for (const SceneObject* hit = TopmostAt(**canvas, point); hit; hit = hit->Parent()) {
            if (auto* button = hit->GetComponent<UI::Button>()) {
                // The nearest button's answer is final: if it reports no press, neither its
                // ancestors nor the canvases below are tried.
                return button->Press();
            }
        }
        // A hit that belongs to no button still keeps the click from what lies below.
        if (TopmostAt(**canvas, point)) {
            return false;
        }
    }
    return false;
}

}  // namespace QL::Desktop::WidgetTree
