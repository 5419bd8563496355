/*
 * Turns the enabled images and texts under a world's active canvases into one flat list of draw
 * items, back to front. The walk has two stages: findCanvases searches for root canvases, then
 * visit lays out and collects what lies below each. Items gather in groups that carry a sorting
 * order, and takeInDrawOrder joins the groups by it. Hit testing reads the same list from its end,
 * so what is drawn last is hit first.
 */
#include "platform/ui/ui_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_layout.h"

namespace velmar {

namespace {

// The finite checks also turn away infinite sizes, which would pass the comparisons with zero.
bool drawableScreen(Vec2 size) {
    return std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0 && size.y > 0;
}

// The items of one sorting group: a root canvas, or a nested one sorting on its own.
struct DrawGroup {
    int order = 0;
    std::vector<UiDrawItem> items;
};

// Good for one collection, since taking the result moves the items out. Groups are referred to by
// index because visit may grow groups_ and move its elements.
class Collector {
public:
    explicit Collector(Vec2 screenSize) : screen_(screenSize) {}

    // Root canvases sit anywhere in the scene; whatever is above one only has to be
    // active, and a disabled root hides every canvas below it.
    void findCanvases(GameObject& object) {
        if (!object.activeSelf()) return;
        if (Canvas* canvas = object.getComponent<Canvas>()) {
            if (canvas->enabled()) collectCanvas(object, *canvas);
            // The search stops at a canvas, enabled or not: those below it are handled by visit
            // and would otherwise be collected twice.
            return;
        }
        for (std::size_t i = 0; i < object.childCount(); ++i) findCanvases(*object.child(i));
    }

    std::vector<UiDrawItem> takeInDrawOrder() {
        std::vector<std::size_t> order(groups_.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Stability keeps groups of equal order as they were found: orders 5, 0, 5 give groups 1,
        // 0, 2.
        std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            return groups_[a].order < groups_[b].order;
        });
        std::vector<UiDrawItem> out;
        for (std::size_t g : order) {
            for (UiDrawItem& item : groups_[g].items) out.push_back(std::move(item));
        }
        return out;
    }

private:
    void collectCanvas(GameObject& object, const Canvas& canvas) {
        // Must come before visit, which uses scale_ for rectangles and font sizes.
        scale_ = canvas.scaleFor(screen_);
        groups_.push_back(DrawGroup{canvas.sortingOrder(), {}});
        visit(object, canvasRootNode(screen_, scale_), groups_.size() - 1);
    }

    // An object's own widgets are added before its children's, so within a group children draw
    // over their parent and later siblings over earlier ones.
    void visit(GameObject& object, const UiNode& node, std::size_t group) {
        addWidgets(object, node, group);
        for (std::size_t i = 0; i < object.childCount(); ++i) {
            GameObject& child = *object.child(i);
            if (!child.activeSelf()) continue;
            std::size_t childGroup = group;
            if (const Canvas* nested = child.getComponent<Canvas>()) {
                // Skips the whole subtree, not just the canvas object.
                if (!nested->enabled()) continue;
                // Without its own sorting, a nested canvas stays in its parent's group. With it,
                // the subtree gets a group that is sorted against all the others, root canvases
                // included.
                if (nested->overrideSorting()) {
                    groups_.push_back(DrawGroup{nested->sortingOrder(), {}});
                    childGroup = groups_.size() - 1;
                }
            }
            visit(child, layoutChild(node, child), childGroup);
        }
    }

    void addWidgets(GameObject& object, const UiNode& node, std::size_t group) {
        std::vector<Image*> images = object.getComponents<Image>();
        std::vector<Text*> texts = object.getComponents<Text>();
        if (images.empty() && texts.empty()) return;
        UiDrawItem base;
        base.object = object.id();
        base.path = object.path();
        base.rect = toScreenPixels(node.canvasRect(), scale_, screen_);
        base.sortingOrder = groups_[group].order;
        // This reference holds only while groups_ doesn't grow, so no group may be added in this
        // method.
        std::vector<UiDrawItem>& out = groups_[group].items;
        // Images go in before texts, so a label draws over an image on the same object.
        for (const Image* image : images) {
            if (image->enabled()) out.push_back(imageItem(base, *image));
        }
        for (const Text* text : texts) {
            if (text->enabled()) out.push_back(textItem(base, *text, node));
        }
    }

    static UiDrawItem imageItem(const UiDrawItem& base, const Image& image) {
        UiDrawItem item = base;
        item.widget = UiWidget::Image;
        item.color = image.drawnColor();
        item.raycastTarget = image.raycastTarget();
        item.imageType = image.type();
        item.fillMethod = image.fillMethod();
        item.fillOrigin = image.fillOrigin();
        item.fillClockwise = image.fillClockwise();
        item.fillAmount = image.fillAmount();
        item.sprite = image.sprite();
        // Only a Button on the image's own object counts, not one on a parent.
        if (const Button* button = image.gameObject().getComponent<Button>()) {
            item.button = true;
            item.interactable = button->usable();
        }
        return item;
    }

    UiDrawItem textItem(const UiDrawItem& base, const Text& text, const UiNode& node) const {
        UiDrawItem item = base;
        item.widget = UiWidget::Text;
        item.color = text.color();
        item.raycastTarget = text.raycastTarget();
        item.text = text.text();
        item.fontSize = text.fontSize();
        // The absolute value keeps the size positive under a mirrored node: size 24, canvas scale
        // 1.5 and node scale -0.5 give 18 pixels.
        item.fontPixels =
            static_cast<float>(item.fontSize) * scale_ * std::abs(node.toCanvas.scale.y);
        item.horizontalAlign = text.horizontalAlign();
        item.verticalAlign = text.verticalAlign();
        return item;
    }

    Vec2 screen_;
    float scale_ = 1;  // of the root canvas being collected
    std::vector<DrawGroup> groups_;
};

}  // namespace

// The item holds an id, not a pointer, and looks it up on each call. The result is null when the
// id resolves to nothing or to something other than a GameObject.
GameObject* UiDrawItem::gameObject() const {
    return dynamic_cast<GameObject*>(resolveObject(object));
}

// Items that aren't raycast targets let the point through to those beneath. The returned pointer
// refers into items and is void once that vector changes.
const UiDrawItem* UiFrame::topmostAt(Vec2 screenPoint) const {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->raycastTarget && it->rect.contains(screenPoint)) return &*it;
    }
    return nullptr;
}

// If several items share the path and widget kind, the first in drawing order, the one furthest
// back, is returned.
const UiDrawItem* UiFrame::find(std::string_view path, UiWidget widget) const {
    for (const UiDrawItem& item : items) {
        if (item.widget == widget && item.path == path) return &item;
    }
    return nullptr;
}

UiFrame collectUi(World& world, Vec2 screenSize) {
    UiFrame frame;
    frame.screenSize = screenSize;
    // An unusable size gives an empty frame that still records the size.
    if (!drawableScreen(screenSize)) return frame;
    Collector collector(screenSize);
    for (GameObject* root : world.roots()) collector.findCanvases(*root);
    frame.items = collector.takeInDrawOrder();
    return frame;
}

// Collects the whole interface anew on each call. The hit must be resolved before returning, since
// it points into the local frame.
GameObject* hitTest(World& world, Vec2 screenPoint, Vec2 screenSize) {
    UiFrame frame = collectUi(world, screenSize);
    const UiDrawItem* hit = frame.topmostAt(screenPoint);
    return hit ? hit->gameObject() : nullptr;
}

}  // namespace velmar
