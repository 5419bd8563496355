#include "platform/ui/grid_layout.h"

#include <algorithm>
#include <cstddef>

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace velmar {

namespace {

bool takesPart(const GameObject& child) {
    return child.activeSelf() && child.getComponent<RectTransform>() != nullptr;
}

}  // namespace

void GridLayout::reflect(TypeBuilder<GridLayout>& t) {
    t.field("cellSize", &GridLayout::cellSize_, {0, 16384});
    t.field("spacing", &GridLayout::spacing_, {0, 16384});
    t.field("columns", &GridLayout::columns_, {1, 64});
    t.field("portraitColumns", &GridLayout::portraitColumns_, {0, 64});
}

int GridLayout::columnsFor(bool portrait) const {
    const int asked = portrait && portraitColumns_ > 0 ? portraitColumns_ : columns_;
    return std::max(1, asked);
}

std::optional<UiRect> GridLayout::cellOf(const GameObject& child, const UiRect& area,
                                         bool portrait) const {
    if (!takesPart(child)) return std::nullopt;
    const GameObject& holder = gameObject();
    int index = -1;
    int count = 0;
    for (std::size_t i = 0; i < holder.childCount(); ++i) {
        const GameObject* c = holder.child(i);
        if (!takesPart(*c)) continue;
        if (c == &child) index = count;
        ++count;
    }
    if (index < 0) return std::nullopt;  // not one of ours

    const int columns = columnsFor(portrait);
    const int rows = (count + columns - 1) / columns;
    const int row = index / columns;
    const int inRow = std::min(columns, count - row * columns);
    const Vec2 step = cellSize_ + spacing_;
    const float rowWidth = static_cast<float>(inRow) * step.x - spacing_.x;
    const float gridHeight = static_cast<float>(rows) * step.y - spacing_.y;
    // Layout space is y up: row 0 is the top one.
    const Vec2 centre = area.center();
    const float left = centre.x - rowWidth * 0.5f + static_cast<float>(index - row * columns) * step.x;
    const float top = centre.y + gridHeight * 0.5f - static_cast<float>(row) * step.y;
    return UiRect{{left, top - cellSize_.y}, cellSize_};
}

}  // namespace velmar
