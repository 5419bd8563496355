// RectTransform: where a widget sits inside its parent's rectangle.
//
// The anchors are fractions of the parent's rectangle (0,0 its bottom-left, 1,1 its
// top-right). With both anchors at one point the widget has a fixed size (sizeDelta)
// and anchoredPosition moves its pivot from that point; with anchors apart the widget
// stretches with its parent and sizeDelta is what it adds to the anchored span (so
// -20 leaves a 10-unit margin on each side). The pivot (fractions of the widget's own
// rectangle) is the point anchoredPosition places and the point the object's local
// scale shrinks or grows it around, so a tweened scale "pops" a button in place.
// Units are the canvas's reference units, y up; a widget's children lay out in its
// rectangle before its scale applies, so they scale with it. The object's local
// position (x, y) moves the widget, and its children with it, by that many units from
// where the anchors put it: scene files leave it at 0, tweens shake it.
//
// Objects below a canvas without a RectTransform take their parent's rectangle.
//
// On a window in portrait (canvas.h) the widget uses its portrait placement: each of
// the five values it gives replaces the landscape one, the rest stay as they are, so a
// row of buttons can become a column and a wide panel a tall one without a second
// copy of the screen.
//
// Scene files:
//   "RectTransform": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
//                     "anchoredPosition": [20, -20], "sizeDelta": [200, 48],
//                     "portrait": {"anchoredPosition": [20, -120]}}
#pragma once

#include <optional>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/math.h"
#include "platform/ui/ui_rect.h"

namespace velmar {

// The values a widget replaces in portrait; those not given keep their landscape value.
struct PortraitPlacement {
    std::optional<Vec2> anchorMin;
    std::optional<Vec2> anchorMax;
    std::optional<Vec2> pivot;
    std::optional<Vec2> anchoredPosition;
    std::optional<Vec2> sizeDelta;

    bool empty() const {
        return !anchorMin && !anchorMax && !pivot && !anchoredPosition && !sizeDelta;
    }
};

// Read from {"anchoredPosition": [x, y], ...}: any of the five, each with the range of
// the RectTransform field of that name.
template <>
struct FieldCodec<PortraitPlacement> {
    static void read(PortraitPlacement& v, const nlohmann::json& j, FieldContext& ctx);
    static void copy(const PortraitPlacement& s, PortraitPlacement& d, const Remap&) { d = s; }
};

class RectTransform : public Component {  // registered as "RectTransform"
public:
    static void reflect(TypeBuilder<RectTransform>& t);  // the fields below
    static constexpr FieldRange kAnchorRange{0, 1};
    static constexpr FieldRange kPivotRange{-100, 100};
    static constexpr FieldRange kUnitsRange{-1e6, 1e6};  // positions and sizes

    Vec2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(Vec2 v) { anchorMin_ = v; }
    Vec2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(Vec2 v) { anchorMax_ = v; }
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 v) { pivot_ = v; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    void setAnchoredPosition(Vec2 v) { anchoredPosition_ = v; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vec2 v) { sizeDelta_ = v; }
    const PortraitPlacement& portrait() const { return portrait_; }
    void setPortrait(PortraitPlacement p) { portrait_ = p; }

    // The pivot in use: the portrait one on a portrait window, when it gives one.
    Vec2 pivotFor(bool portrait) const;

    // This widget's rectangle inside `parent` (same units), before its own scale, in
    // landscape or with its portrait placement. A size that comes out negative
    // (margins wider than the parent) is zero at the pivot.
    UiRect layoutIn(const UiRect& parent, bool portrait = false) const;

    // The rectangle drawn on a window of this size, in pixels (top-left origin, y down),
    // through every rectangle and scale up to its root canvas. Without a canvas above,
    // the window itself is the root at one pixel a unit.
    UiRect rectOnScreen(Vec2 screenSize) const;

private:
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};
    PortraitPlacement portrait_;
};

}  // namespace velmar
