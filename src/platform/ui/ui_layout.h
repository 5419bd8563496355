// The layout walk shared by the drawn record and RectTransform::rectOnScreen: a node
// is a rectangle plus the map from the space it is laid out in to its canvas's
// reference space (the scales of the widgets above it), and one step goes from a
// parent's node to a child's.
#pragma once

#include "platform/core/math.h"
#include "platform/ui/ui_rect.h"

namespace velmar {

class Canvas;
class GameObject;

struct UiMap {  // p -> p * scale + offset; a scale may be negative (a mirrored widget)
    Vec2 scale{1, 1};
    Vec2 offset{0, 0};

    Vec2 apply(Vec2 p) const { return p * scale + offset; }
    UiRect apply(const UiRect& r) const;                // the mapped corners, put in order again
    UiMap scaledAround(Vec2 point, Vec2 factor) const;  // this after scaling around point
};

struct UiNode {
    UiRect rect;  // in the space that `toCanvas` maps
    UiMap toCanvas;
    bool portrait = false;  // the window is in portrait: widgets use their portrait placement

    UiRect canvasRect() const { return toCanvas.apply(rect); }  // in reference units
};

// The root node of a canvas on a window of this size: the whole window, in units of
// 1 / scale pixels.
UiNode canvasRootNode(Vec2 screenSize, float scale);

// The child's node: laid out by its RectTransform (or given its cell by a GridLayout on
// its parent) and scaled by its local scale, or the parent's node unchanged when it
// has no RectTransform.
UiNode layoutChild(const UiNode& parent, const GameObject& child);

// A rectangle in reference units (y up) as pixels on the window (top-left origin, y down).
UiRect toScreenPixels(const UiRect& canvasRect, float scale, Vec2 screenSize);

// The topmost object above `object` (or itself) with a Canvas component, or null.
GameObject* rootCanvasObject(const GameObject& object);

}  // namespace velmar
