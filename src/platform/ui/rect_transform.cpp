#include "platform/ui/rect_transform.h"

#include <glm/common.hpp>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_layout.h"

namespace velmar {

namespace {

struct PlacementField {
    const char* name;
    std::optional<Vec2> PortraitPlacement::*member;
    FieldRange range;
};

constexpr PlacementField kPlacementFields[] = {
    {"anchorMin", &PortraitPlacement::anchorMin, RectTransform::kAnchorRange},
    {"anchorMax", &PortraitPlacement::anchorMax, RectTransform::kAnchorRange},
    {"pivot", &PortraitPlacement::pivot, RectTransform::kPivotRange},
    {"anchoredPosition", &PortraitPlacement::anchoredPosition, RectTransform::kUnitsRange},
    {"sizeDelta", &PortraitPlacement::sizeDelta, RectTransform::kUnitsRange},
};

Vec2 either(bool portrait, const std::optional<Vec2>& upright, Vec2 landscape) {
    return portrait && upright ? *upright : landscape;
}

}  // namespace

void FieldCodec<PortraitPlacement>::read(PortraitPlacement& v, const nlohmann::json& j,
                                         FieldContext& ctx) {
    if (!j.is_object()) ctx.fail("an object of portrait values");
    v = PortraitPlacement{};
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldLocation at(ctx, it.key());
        const PlacementField* field = nullptr;
        for (const PlacementField& f : kPlacementFields) {
            if (it.key() == f.name) field = &f;
        }
        if (!field) {
            ctx.fail("one of anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta");
        }
        checkFieldRange(it.value(), field->range, ctx);
        Vec2 value{0, 0};
        FieldCodec<Vec2>::read(value, it.value(), ctx);
        v.*(field->member) = value;
    }
}

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin_, kAnchorRange);
    t.field("anchorMax", &RectTransform::anchorMax_, kAnchorRange);
    t.field("pivot", &RectTransform::pivot_, kPivotRange);
    t.field("anchoredPosition", &RectTransform::anchoredPosition_, kUnitsRange);
    t.field("sizeDelta", &RectTransform::sizeDelta_, kUnitsRange);
    t.field("portrait", &RectTransform::portrait_);
}

Vec2 RectTransform::pivotFor(bool portrait) const {
    return either(portrait, portrait_.pivot, pivot_);
}

UiRect RectTransform::layoutIn(const UiRect& parent, bool portrait) const {
    const Vec2 anchorMin = either(portrait, portrait_.anchorMin, anchorMin_);
    const Vec2 anchorMax = either(portrait, portrait_.anchorMax, anchorMax_);
    const Vec2 pivot = pivotFor(portrait);
    const Vec2 position = either(portrait, portrait_.anchoredPosition, anchoredPosition_);
    const Vec2 sizeDelta = either(portrait, portrait_.sizeDelta, sizeDelta_);
    Vec2 lo = parent.min + parent.size * anchorMin;
    Vec2 hi = parent.min + parent.size * anchorMax;
    Vec2 size = glm::max(hi - lo + sizeDelta, Vec2(0, 0));
    Vec2 pivotAt = lo + (hi - lo) * pivot + position;
    return UiRect{pivotAt - size * pivot, size};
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
    // The chain was gathered from the widget upward, so it is walked backwards: each node needs
    // its parent's finished node.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) node = layoutChild(node, **it);
    return toScreenPixels(node.canvasRect(), scale, screenSize);
}

}  // namespace velmar
