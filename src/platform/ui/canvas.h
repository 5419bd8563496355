// Canvas: the root of a panel of widgets (a menu, the driving controls, a revive
// prompt). While the canvas is enabled and its object active, the widgets below it are
// drawn and can be hit by the pointer; the game shows and hides whole panels by
// enabling the component.
//
// A root canvas covers the whole window. Its layout works in reference units: with
// scale-with-screen, a reference resolution (1280x720 by default) is scaled to the
// window, by one of two screen matches:
//   matchWidthOrHeight  a blend of the width and height ratios (matchWidthOrHeight 0 =
//                       follow the width, 1 = follow the height, taken in log space so
//                       a window twice as wide and half as tall keeps its size at 0.5)
//   expand              the smaller ratio: the whole reference area always fits on the
//                       window, and a window of another shape adds room on its longer
//                       side (a 21:9 window is wider in units, a 4:3 one taller), so
//                       widgets anchored to the edges move out and nothing is cut off
// With constant pixel size one unit is scaleFactor pixels. Canvases are drawn in
// rising sortingOrder; on equal orders, in hierarchy order.
//
// A window taller than it is wide is in portrait. A canvas with a
// portraitReferenceResolution (a phone held upright: 720x1280) scales to a portrait
// window from that instead, and every RectTransform below it lays out with its
// portrait placement (rect_transform.h), so one screen holds a landscape and an
// upright arrangement of the same widgets.
//
// A canvas below another canvas is laid out like any widget of its parent and uses the
// root canvas's scale. Disabling it hides its subtree. It draws in its parent's order
// unless overrideSorting is set; then its subtree sorts on its own sortingOrder among
// the root canvases.
//
// Scene files:
//   "Canvas": {"sortingOrder": 2, "scaleMode": "scaleWithScreen",
//              "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}
//   "Canvas": {"screenMatchMode": "expand", "referenceResolution": [1280, 720],
//              "portraitReferenceResolution": [720, 1280]}
#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/math.h"
#include "platform/ui/named_enum.h"

namespace velmar {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreen };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

template <>
struct EnumNames<CanvasScaleMode> {
    static constexpr std::array<EnumEntry<CanvasScaleMode>, 2> entries{{
        {CanvasScaleMode::ConstantPixelSize, "constantPixelSize"},
        {CanvasScaleMode::ScaleWithScreen, "scaleWithScreen"},
    }};
};

template <>
struct EnumNames<ScreenMatchMode> {
    static constexpr std::array<EnumEntry<ScreenMatchMode>, 2> entries{{
        {ScreenMatchMode::MatchWidthOrHeight, "matchWidthOrHeight"},
        {ScreenMatchMode::Expand, "expand"},
    }};
};

// Whether a window of this size is in portrait: taller than it is wide.
inline bool isPortrait(Vec2 screenSize) {
    return screenSize.y > screenSize.x;
}

class Canvas : public Behaviour {  // registered as "Canvas"
public:
    static void reflect(TypeBuilder<Canvas>& t);  // fields and the "SetEnabled" op

    int sortingOrder() const { return sortingOrder_; }  // higher draws on top
    void setSortingOrder(int order) { sortingOrder_ = order; }
    bool overrideSorting() const { return overrideSorting_; }  // nested: sort on its own
    void setOverrideSorting(bool on) { overrideSorting_ = on; }

    CanvasScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(CanvasScaleMode mode) { scaleMode_ = mode; }
    Vec2 referenceResolution() const { return referenceResolution_; }  // scale-with-screen
    void setReferenceResolution(Vec2 size) { referenceResolution_ = size; }
    // In portrait; (0, 0), the default, uses referenceResolution there too.
    Vec2 portraitReferenceResolution() const { return portraitReference_; }
    void setPortraitReferenceResolution(Vec2 size) { portraitReference_ = size; }
    ScreenMatchMode screenMatchMode() const { return screenMatch_; }
    void setScreenMatchMode(ScreenMatchMode mode) { screenMatch_ = mode; }
    float matchWidthOrHeight() const;  // 0..1
    void setMatchWidthOrHeight(float match) { match_ = match; }
    float scaleFactor() const { return scaleFactor_; }  // constant pixel size: pixels a unit
    void setScaleFactor(float factor) { scaleFactor_ = factor; }

    // The reference resolution that a window of this size scales from.
    Vec2 referenceFor(Vec2 screenSize) const;
    // Pixels per reference unit on a window of this size. A reference resolution or a
    // scale factor that is not positive counts as 1 (awake says so once).
    float scaleFor(Vec2 screenSize) const;

protected:
    void awake() override;

private:
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    CanvasScaleMode scaleMode_ = CanvasScaleMode::ScaleWithScreen;
    Vec2 referenceResolution_{1280, 720};
    Vec2 portraitReference_{0, 0};
    ScreenMatchMode screenMatch_ = ScreenMatchMode::MatchWidthOrHeight;
    float match_ = 0.5f;
    float scaleFactor_ = 1;
};

// Whether canvases let `object` show: every Canvas on it or above it is enabled. A
// control under a disabled canvas is neither drawn nor pressed, by any device.
bool shownByCanvases(const GameObject& object);

}  // namespace velmar
