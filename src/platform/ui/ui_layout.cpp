#include "platform/ui/ui_layout.h"

#include <glm/common.hpp>

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/rect_transform.h"

namespace velmar {

UiRect UiMap::apply(const UiRect& r) const {
    Vec2 a = apply(r.min);
    Vec2 b = apply(r.max());
    // A negative scale swaps the corners: x from 2 to 5 scaled by -1 gives -2 and -5, so sorting
    // them keeps the size non-negative.
    Vec2 lo = glm::min(a, b);
    return UiRect{lo, glm::max(a, b) - lo};
}

UiMap UiMap::scaledAround(Vec2 point, Vec2 factor) const {
    // this(point + (p - point) * factor) = p * (factor * scale) + this(point * (1 - factor))
    return UiMap{factor * scale, apply(point * (Vec2(1, 1) - factor))};
}

UiNode canvasRootNode(Vec2 screenSize, float scale) {
    return UiNode{UiRect{Vec2(0, 0), screenSize / scale}, UiMap{}, isPortrait(screenSize)};
}

namespace {

UiRect placeChild(const UiNode& parent, const GameObject& child, const RectTransform& rt) {
    if (const GameObject* holder = child.parent()) {
        if (const GridLayout* grid = holder->getComponent<GridLayout>()) {
            if (auto cell = grid->cellOf(child, parent.rect, parent.portrait)) return *cell;
        }
    }
    return rt.layoutIn(parent.rect, parent.portrait);
}

}  // namespace

UiNode layoutChild(const UiNode& parent, const GameObject& child) {
    const RectTransform* rt = child.getComponent<RectTransform>();
    if (!rt) return parent;
    UiRect rect = placeChild(parent, child, *rt);
    // The local position moves the widget off where its anchors put it, so a tween of
    // the position (a lock that shakes when the coins are short) is seen.
    Vec3 p = child.transform().localPosition();
    rect.min += Vec2(p.x, p.y);
    Vec2 pivotPoint = rect.min + rect.size * rt->pivotFor(parent.portrait);
    Vec3 s = child.transform().localScale();
    return UiNode{rect, parent.toCanvas.scaledAround(pivotPoint, Vec2(s.x, s.y)), parent.portrait};
}

UiRect toScreenPixels(const UiRect& canvasRect, float scale, Vec2 screenSize) {
    Vec2 min = canvasRect.min * scale;
    Vec2 size = canvasRect.size * scale;
    // At scale 2 on a 720-pixel-high window, y 10 with height 20 ends at 60 pixels up, so the top
    // is 660.
    return UiRect{Vec2(min.x, screenSize.y - (min.y + size.y)), size};
}

GameObject* rootCanvasObject(const GameObject& object) {
    GameObject* found = nullptr;
    for (GameObject* o = const_cast<GameObject*>(&object); o; o = o->parent()) {
        // No early exit, so the outermost canvas wins.
        if (o->getComponent<Canvas>()) found = o;
    }
    return found;
}

}  // namespace velmar
