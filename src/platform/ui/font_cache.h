// FontCache: the interface font and its atlases, one per pixel size in use.
//
// Text scales with the window, so sizes are put in buckets: up to 64 pixels every whole
// pixel size has its own atlas and labels draw at exactly that size (crisp at any
// window size); above that sizes snap to steps of 4, then 16, up to 256 pixels, and the
// glyphs are drawn scaled by less than a few percent, which large text hides well.
// Atlases not used for a while are dropped when more than kMaxAtlases exist, so
// dragging a window's corner does not fill memory with sizes seen once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/font_atlas.h"
#include "platform/ui/font_face.h"

namespace velmar {

class FontCache {  // see the top of the file
public:
    static constexpr int kMinPixels = 4;    // smaller text draws at this size
    static constexpr int kMaxPixels = 256;  // larger text draws scaled from this size
    static constexpr std::size_t kMaxAtlases = 12;

    explicit FontCache(FontFace face);

    // The atlas size that text of `pixels` per em is drawn from.
    static int bucketFor(float pixels);

    const FontFace& face() const { return face_; }
    // The atlas of that bucket size, made on first use; marks it used in this frame.
    FontAtlas& atlas(int bucketPixels);
    // The atlas with that id while it exists, or null (the renderer's textures).
    FontAtlas* findAtlas(std::uint64_t id);
    // Starts a frame: atlases unused for the longest time may go from now on.
    void beginFrame() { ++frame_; }
    std::vector<const FontAtlas*> atlases() const;  // every atlas that exists now

private:
    struct Entry {
        std::unique_ptr<FontAtlas> atlas;
        std::uint64_t lastUsed = 0;  // frame number
    };
    void dropStale();

    FontFace face_;
    std::vector<Entry> entries_;
    std::uint64_t frame_ = 1;
};

}  // namespace velmar
