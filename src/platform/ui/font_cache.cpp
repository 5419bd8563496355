// FontCache: atlas buckets and their recycling; see font_cache.h.
#include "platform/ui/font_cache.h"

#include <algorithm>
#include <cmath>

namespace velmar {

FontCache::FontCache(FontFace face) : face_(std::move(face)) {}

int FontCache::bucketFor(float pixels) {
    // NaN and infinity land on the smallest bucket too, so lround never gets a value it cannot
    // convert.
    if (!std::isfinite(pixels) || pixels <= float(kMinPixels)) return kMinPixels;
    if (pixels >= float(kMaxPixels)) return kMaxPixels;
    // Sizes round to the nearest multiple of the step: 70 gives lround(17.5) * 4 = 72, and 200
    // gives lround(12.5) * 16 = 208.
    const int step = pixels <= 64.5f ? 1 : pixels <= 128 ? 4 : 16;
    const int snapped = static_cast<int>(std::lround(pixels / float(step))) * step;
    return std::clamp(snapped, kMinPixels, kMaxPixels);
}

FontAtlas& FontCache::atlas(int bucketPixels) {
    for (Entry& e : entries_) {
        if (e.atlas->pixelSize() == bucketPixels) {
            e.lastUsed = frame_;
            return *e.atlas;
        }
    }
    // Making room first keeps the new entry out of the search for the oldest.
    dropStale();
    // Each atlas lives in its own allocation, so references handed out earlier survive when the
    // vector reallocates.
    entries_.push_back({std::make_unique<FontAtlas>(face_, bucketPixels), frame_});
    return *entries_.back().atlas;
}

FontAtlas* FontCache::findAtlas(std::uint64_t id) {
    for (Entry& e : entries_) {
        if (e.atlas->id() == id) return e.atlas.get();
    }
    return nullptr;
}

std::vector<const FontAtlas*> FontCache::atlases() const {
    std::vector<const FontAtlas*> out;
    for (const Entry& e : entries_) out.push_back(e.atlas.get());
    return out;
}

// Only atlases not used in this frame may go: this frame's quads still point into them.
void FontCache::dropStale() {
    while (entries_.size() >= kMaxAtlases) {
        auto oldest = std::min_element(
            entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.lastUsed < b.lastUsed; });
        // If even the oldest entry belongs to this frame, they all do, and the cache goes over its
        // limit for now.
        if (oldest->lastUsed == frame_) return;
        entries_.erase(oldest);
    }
}

}  // namespace velmar
