// UiFrame: what the interface draws in one frame, back to front, as plain data. The
// renderer draws from it and tests read it, so both see exactly the same thing.
//
// collectUi lists every enabled Image and Text on an active object below a chain of
// enabled canvases. Order: root canvases (and nested ones with overrideSorting) in
// rising sortingOrder, equal orders in hierarchy order; inside a canvas, hierarchy
// order (parents before children), and on one object its images before its texts, so
// a caption sits on its own background.
//
// hitTest finds what the pointer is over: the topmost listed widget that is a raycast
// target and whose rectangle holds the point, i.e. the highest canvas order first and
// then the last drawn first. Its object goes to eventSystem().pointerDown/pointerUp,
// which finds the Button on it or above it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace velmar {

class GameObject;
class World;

enum class UiWidget { Image, Text };

struct UiDrawItem {  // one widget as drawn
    UiWidget widget = UiWidget::Image;
    ObjectId object;       // the widget's object
    std::string path;      // "Canvas/Panel/Meter", for tests and traces
    UiRect rect;           // on the window, in pixels (top-left origin, y down)
    Color color;           // as drawn: an image's colour after any button tint
    int sortingOrder = 0;  // of the canvas it is drawn with
    bool raycastTarget = true;

    // Images.
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;
    float fillAmount = 1;  // 0..1
    std::string sprite;    // "" = plain rectangle

    // Texts.
    std::string text;      // UTF-8 as set
    int fontSize = 0;      // reference units
    float fontPixels = 0;  // the same on the window, after canvas and widget scales
    HorizontalAlign horizontalAlign = HorizontalAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;

    // A Button on the widget's object (its image is the button's visual).
    bool button = false;
    bool interactable = false;  // the button would react to a press now

    GameObject* gameObject() const;  // the live object, or null once it is gone
};

struct UiFrame {
    Vec2 screenSize{0, 0};          // pixels
    std::vector<UiDrawItem> items;  // back to front

    // The topmost raycast target whose rectangle holds the point, or null.
    const UiDrawItem* topmostAt(Vec2 screenPoint) const;
    // The first item of that widget kind on the object at `path`, or null.
    const UiDrawItem* find(std::string_view path, UiWidget widget) const;
};

// The frame the interface draws on a window of this size; empty while the window has
// no area (minimised).
UiFrame collectUi(World& world, Vec2 screenSize);

// The object of the topmost raycast-target widget under the point, or null.
GameObject* hitTest(World& world, Vec2 screenPoint, Vec2 screenSize);

}  // namespace velmar
