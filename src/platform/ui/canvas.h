// Canvas: the root of a panel of widgets (a menu, the driving controls, a revive
// prompt). While the canvas is enabled and its object active, the widgets below it are
// drawn and can be hit by the pointer; the game shows and hides whole panels by
// enabling the component.
//
// A root canvas covers the whole window. Its layout works in reference units: with
// scale-with-screen, a reference resolution (1280x720 by default) is scaled to the
// window by a blend of the width and height ratios (matchWidthOrHeight 0 = follow the
// width, 1 = follow the height, taken in log space so a window twice as wide and half
// as tall keeps its size at 0.5); with constant pixel size one unit is scaleFactor
// pixels. Canvases are drawn in rising sortingOrder; on equal orders, in hierarchy
// order.
//
// A canvas below another canvas is laid out like any widget of its parent and uses the
// root canvas's scale. Disabling it hides its subtree. It draws in its parent's order
// unless overrideSorting is set; then its subtree sorts on its own sortingOrder among
// the root canvases.
//
// Scene files:
//   "Canvas": {"sortingOrder": 2, "scaleMode": "scaleWithScreen",
//              "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}
#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/math.h"
#include "platform/ui/named_enum.h"

namespace velmar {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreen };

template <>
struct EnumNames<CanvasScaleMode> {
    static constexpr std::array<EnumEntry<CanvasScaleMode>, 2> entries{{
        {CanvasScaleMode::ConstantPixelSize, "constantPixelSize"},
        {CanvasScaleMode::ScaleWithScreen, "scaleWithScreen"},
    }};
};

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
    float matchWidthOrHeight() const;  // 0..1
    void setMatchWidthOrHeight(float match) { match_ = match; }
    float scaleFactor() const { return scaleFactor_; }  // constant pixel size: pixels a unit
    void setScaleFactor(float factor) { scaleFactor_ = factor; }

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
    float match_ = 0.5f;
    float scaleFactor_ = 1;
};

// Whether canvases let `object` show: every Canvas on it or above it is enabled. A
// control under a disabled canvas is neither drawn nor pressed, by any device.
bool shownByCanvases(const GameObject& object);

}  // namespace velmar
