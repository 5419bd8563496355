// Building the interface's vertex lists; see ui_batch.h.
#include "platform/ui/ui_batch.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/ui/text_layout.h"
#include "platform/ui/ui_batch_fill.h"
#include "platform/ui/ui_batch_sprites.h"

namespace velmar {

namespace {

constexpr float kButtonRadiusShare = 0.18f;  // of the smaller side

class Builder {
public:
    Builder(FontCache& fonts, UiBatch& out) : fonts_(fonts), out_(out) {}

    // Whether every glyph quad still points at the atlas contents it was made for (an
    // atlas cleared by a later label voids the earlier ones).
    bool atlasesUnchanged() const {
        for (std::size_t i = 0; i < out_.commands.size(); ++i) {
            if (stale(i)) return false;
        }
        return true;
    }

    // Empties the commands whose glyphs point at places since cleared.
    void dropStale() {
        for (std::size_t i = 0; i < out_.commands.size(); ++i) {
            if (stale(i)) out_.commands[i].count = 0;
        }
    }

    void add(const UiDrawItem& item) {
        if (!(item.color.a > 0)) return;  // invisible
        if (item.widget == UiWidget::Image) {
            addImage(item);
        } else {
            addText(item);
        }
    }

private:
    void addImage(const UiDrawItem& item) {
        const UiSprite* sprite = item.sprite.empty() ? nullptr : findUiSprite(item.sprite);
        const std::vector<Vec2> corners = fillTriangles(item);
        if (corners.empty()) return;
        begin(sprite ? UiTextureRef{UiTextureKind::Sprite, sprite->id} : UiTextureRef{});
        const UiRect& r = item.rect;
        const float radius = sprite ? -1.0f : cornerRadius(item);
        for (Vec2 p : corners) {
            out_.vertices.push_back(
                {p, (p - r.min) / r.size, item.color, p - r.center(), r.size * 0.5f, radius});
        }
        end();
    }

    void addText(const UiDrawItem& item) {
        const TextLayout layout = layoutText(fonts_, TextBlock::of(item));
        if (layout.quads.empty()) return;
        begin({UiTextureKind::Glyphs, layout.atlasId}, layout.atlasGeneration);
        for (const GlyphQuad& q : layout.quads) {
            const Vec2 lo = q.rect.min, hi = q.rect.max();
            const Vec2 tlo = q.texelMin, thi = q.texelMax;
            const std::pair<Vec2, Vec2> corners[6] = {
                {lo, tlo}, {{hi.x, lo.y}, {thi.x, tlo.y}}, {hi, thi}, {lo, tlo},
                {hi, thi}, {{lo.x, hi.y}, {tlo.x, thi.y}},
            };
            for (const auto& [p, uv] : corners) {
                out_.vertices.push_back({p, uv, item.color, {0, 0}, {0, 0}, -1.0f});
            }
        }
        end();
    }

    void begin(UiTextureRef texture, std::uint64_t generation = 0) {
        if (out_.commands.empty() || !(out_.commands.back().texture == texture) ||
            generations_.back() != generation) {
            out_.commands.push_back({texture, static_cast<std::uint32_t>(out_.vertices.size()), 0});
            generations_.push_back(generation);
        }
    }

    bool stale(std::size_t command) const {
        const UiTextureRef& t = out_.commands[command].texture;
        if (t.kind != UiTextureKind::Glyphs) return false;
        const FontAtlas* atlas = fonts_.findAtlas(t.id);
        return !atlas || atlas->generation() != generations_[command];
    }

    void end() {
        UiDrawCommand& c = out_.commands.back();
        c.count = static_cast<std::uint32_t>(out_.vertices.size()) - c.first;
    }

    FontCache& fonts_;
    UiBatch& out_;
    std::vector<std::uint64_t> generations_;  // per command: its atlas's generation
};

// True when every glyph is good; otherwise the stale ones are left out when `last`.
bool buildOnce(const UiFrame& frame, FontCache& fonts, UiBatch& out, bool last) {
    out.clear();
    Builder builder(fonts, out);
    for (const UiDrawItem& item : frame.items) builder.add(item);
    if (builder.atlasesUnchanged()) return true;
    if (last) builder.dropStale();
    return false;
}

}  // namespace

float cornerRadius(const UiDrawItem& item) {
    if (item.widget != UiWidget::Image || !item.button) return -1.0f;
    const float side = std::min(item.rect.size.x, item.rect.size.y);
    return std::min(kMaxButtonRadius, side * kButtonRadiusShare);
}

// A frame whose text overflows an atlas clears it part way; the second pass starts
// with atlases holding this frame's glyphs only. If even they do not fit, the glyphs
// that found no room are left out rather than drawn from stale places.
void buildUiBatch(const UiFrame& frame, FontCache& fonts, UiBatch& out) {
    fonts.beginFrame();
    if (!buildOnce(frame, fonts, out, false)) buildOnce(frame, fonts, out, true);
}

}  // namespace velmar
