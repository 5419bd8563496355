#include "platform/ui/rect_transform.h"

#include <glm/common.hpp>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_layout.h"

namespace velmar {

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin_, {0, 1});
    t.field("anchorMax", &RectTransform::anchorMax_, {0, 1});
    t.field("pivot", &RectTransform::pivot_, {-100, 100});
    t.field("anchoredPosition", &RectTransform::anchoredPosition_, {-1e6, 1e6});
    t.field("sizeDelta", &RectTransform::sizeDelta_, {-1e6, 1e6});
}

UiRect RectTransform::layoutIn(const UiRect& parent) const {
    Vec2 lo = parent.min + parent.size * anchorMin_;
    Vec2 hi = parent.min + parent.size * anchorMax_;
    Vec2 size = glm::max(hi - lo + sizeDelta_, Vec2(0, 0));
    Vec2 pivotAt = lo + (hi - lo) * pivot_ + anchoredPosition_;
    return UiRect{pivotAt - size * pivot_, size};
}

UiRect RectTransform::rectOnScreen(Vec2 screenSize) const {
    const GameObject& self = gameObject();
    const GameObject* root = rootCanvasObject(self);
    // The objects laid out in turn: those below the root canvas (whose own rectangle
    // is the window), or every ancestor when no canvas holds this widget.
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &self; o && o != root; o = o->parent()) chain.push_back(o);
    float scale = root ? root->getComponent<Canvas>()->scaleFor(screenSize) : 1.0f;
    UiNode node = canvasRootNode(screenSize, scale);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) node = layoutChild(node, **it);
    return toScreenPixels(node.canvasRect(), scale, screenSize);
}

}  // namespace velmar
