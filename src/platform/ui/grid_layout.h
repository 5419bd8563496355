// GridLayout: places the children of its object in a grid of equal cells, row by row
// from the top, so a set of buttons (the levels) keeps its order and spacing while the
// screen decides how many fit in a row: `columns` on a landscape window,
// `portraitColumns` in portrait (0: as many as in landscape).
//
// The grid is centred in the object's rectangle, and so is each row, a last row that
// is not full included. Children take part while they are active and have a
// RectTransform; the grid gives them their rectangle (their anchors, position and
// size are not used), their pivot, local scale and local position still apply, so a
// pressed cell can still pop or shake in place. The cells may be larger than the
// rectangle: the grid is the one to size it for every window.
//
// Scene files:
//   "GridLayout": {"cellSize": [180, 130], "spacing": [30, 30], "columns": 5,
//                  "portraitColumns": 2}
#pragma once

#include <optional>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/math.h"
#include "platform/ui/ui_rect.h"

namespace velmar {

class GameObject;

class GridLayout : public Component {  // registered as "GridLayout"
public:
    static void reflect(TypeBuilder<GridLayout>& t);  // the four fields below

    Vec2 cellSize() const { return cellSize_; }  // reference units
    void setCellSize(Vec2 size) { cellSize_ = size; }
    Vec2 spacing() const { return spacing_; }  // between cells, reference units
    void setSpacing(Vec2 spacing) { spacing_ = spacing; }
    int columns() const { return columns_; }
    void setColumns(int columns) { columns_ = columns; }
    int portraitColumns() const { return portraitColumns_; }  // 0: as columns()
    void setPortraitColumns(int columns) { portraitColumns_ = columns; }

    // The columns in use: at least one.
    int columnsFor(bool portrait) const;

    // The cell of `child` (a child of this object) inside the grid's rectangle `area`,
    // or nothing when the child takes no part (inactive, or without a RectTransform).
    std::optional<UiRect> cellOf(const GameObject& child, const UiRect& area,
                                 bool portrait) const;

private:
    Vec2 cellSize_{100, 100};
    Vec2 spacing_{0, 0};
    int columns_ = 1;
    int portraitColumns_ = 0;
};

}  // namespace velmar
