#pragma once

#include <vector>

#include "platform/runtime/math.h"
#include "platform/scene/scene_object.h"

/// How the desktop reads the widget tree: what lies where on the screen, in what order. Main
/// thread.
namespace QL::Desktop::WidgetTree {

/// The outermost canvases of the loaded scenes, lowest sort order, and so first drawn, first.
/// Those that a camera draws are drawn by it, below the rest.
[[nodiscard]] std::vector<const Platform::SceneObject*> RootCanvases();

/// The object's area in canvas units from the bottom left corner of the screen: its rectangle's,
/// its parent's when it has none, or the whole canvas.
[[nodiscard]] Platform::Rect AreaOf(const Platform::SceneObject& object);

/// A click at a pixel of a drawing surface of `surface` pixels, counted from its top left corner.
/// The topmost image or text under it that catches the pointer takes it, and presses the button
/// that it belongs to. False when no button was pressed.
bool Click(Platform::Vector2 pixel, Platform::Vector2 surface);

}  // namespace QL::Desktop::WidgetTree
