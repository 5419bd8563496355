// Small builders for the widget tests: canvases and widgets placed by a short layout
// description, and a rectangle comparison that tolerates float rounding.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace velmar::test {

// The defaults give a 100x100 rect in the middle of its parent. Tests fill this by position as
// well as by name, so reordering the fields would change what their values mean.
struct Layout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    // Offset of the pivot from the anchor point, y up: (20, -20) from a top-left anchor goes 20
    // right and 20 down.
    Vec2 position{0, 0};
    // Added to the distance between the anchors: with equal anchors it is the size itself, and
    // with anchors 0 and 1 a value of -20 leaves 20 units less than the parent.
    Vec2 size{100, 100};
};

// Adds a new RectTransform, so it is meant for an object that has none yet.
inline RectTransform* place(GameObject* object, const Layout& l) {
    auto* rt = object->addComponent<RectTransform>();
    rt->setAnchorMin(l.anchorMin);
    rt->setAnchorMax(l.anchorMax);
    rt->setPivot(l.pivot);
    rt->setAnchoredPosition(l.position);
    rt->setSizeDelta(l.size);
    return rt;
}

// A 1280x720 scale-with-screen canvas.
inline Canvas* makeCanvas(World& world, const std::string& name, int order = 0,
                          GameObject* parent = nullptr) {
    auto* canvas = world.createObject(name, parent)->addComponent<Canvas>();
    canvas->setSortingOrder(order);
    return canvas;
}

inline Image* makeImage(World& world, const std::string& name, GameObject* parent,
                        const Layout& l = {}) {
    GameObject* o = world.createObject(name, parent);
    place(o, l);
    return o->addComponent<Image>();
}

inline Text* makeText(World& world, const std::string& name, GameObject* parent,
                      const std::string& text, const Layout& l = {}) {
    GameObject* o = world.createObject(name, parent);
    place(o, l);
    auto* t = o->addComponent<Text>();
    t->setText(text);
    return t;
}

// Returns an AssertionResult instead of a bool so that a failed EXPECT_TRUE prints both rects. A
// NaN coordinate fails its comparison and so counts as a difference.
inline ::testing::AssertionResult sameRect(const UiRect& actual, const UiRect& expected) {
    // An absolute limit in pixels, the same for small and large coordinates: 0.0005 off passes and
    // 0.002 off fails.
    constexpr float kTolerance = 1e-3f;
    bool same = std::abs(actual.min.x - expected.min.x) < kTolerance &&
                std::abs(actual.min.y - expected.min.y) < kTolerance &&
                std::abs(actual.size.x - expected.size.x) < kTolerance &&
                std::abs(actual.size.y - expected.size.y) < kTolerance;
    if (same) return ::testing::AssertionSuccess();
    auto text = [](const UiRect& r) {
        return "(" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + ", " +
               std::to_string(r.size.x) + " x " + std::to_string(r.size.y) + ")";
    };
    return ::testing::AssertionFailure()
           << "rect " << text(actual) << ", expected " << text(expected);
}

}  // namespace velmar::test
