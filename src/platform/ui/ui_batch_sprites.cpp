// The generated sprites; see ui_batch_sprites.h. Their pictures are fixed (their own
// seeded generator, not the game's random source, which would shift the game's draws).
#include "platform/ui/ui_batch_sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>

#include "platform/app/log.h"
#include "platform/core/math.h"
#include "platform/ui/ui_icon_sprites.h"

namespace velmar {

namespace {

constexpr float kPi = 3.14159265358979f;

// The sizes are widened before multiplying, so the product is taken in size_t and not in int. Each
// pixel starts at 0, which the max in plot relies on.
UiSprite blank(std::uint64_t id, int w, int h) {
    UiSprite s;
    s.id = id;
    s.width = w;
    s.height = h;
    s.coverage.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    return s;
}

// Drops pixels outside the mask, so drawSegment may pass boxes that reach past its edges. Strokes
// combine by maximum, not by sum, so overlapping joints don't become brighter than either stroke.
// Coverage is truncated: 0.5 becomes 127.
void plot(UiSprite& s, int x, int y, float coverage) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    std::uint8_t& px = s.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) +
                                  static_cast<std::size_t>(x)];
    px = std::max(px, static_cast<std::uint8_t>(std::clamp(coverage, 0.0f, 1.0f) * 255.0f));
}

// A band 14% of the radius thick, smooth on both edges.
UiSprite makeRing(std::uint64_t id) {
    constexpr int kSize = 256;
    // 127, one pixel short of the half size, so the soft rim, which ends at 127.5, fits inside the
    // mask.
    constexpr float kOuter = kSize * 0.5f - 1.0f;
    constexpr float kInner = kOuter * 0.86f;
    UiSprite s = blank(id, kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float d =
                std::hypot(float(x) + 0.5f - kSize * 0.5f, float(y) + 0.5f - kSize * 0.5f);
            // The nearer edge decides. With edges at 127 and about 109.2, a distance of 127 gives
            // 0.5, 126.5 gives 1 and 127.5 gives 0.
            plot(s, x, y, std::min(kOuter - d, d - kInner) + 0.5f);
        }
    }
    return s;
}

// A filled disc touching the rectangle's edges, smooth at its rim.
UiSprite makeCircle(std::uint64_t id) {
    constexpr int kSize = 256;
    constexpr float kRadius = kSize * 0.5f - 1.0f;
    UiSprite s = blank(id, kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float d =
                std::hypot(float(x) + 0.5f - kSize * 0.5f, float(y) + 0.5f - kSize * 0.5f);
            plot(s, x, y, kRadius - d + 0.5f);
        }
    }
    return s;
}

// A line of some width with smooth edges, fainter toward its far end.
void drawSegment(UiSprite& s, Vec2 a, Vec2 b, float width, float fadeFrom, float fadeTo) {
    // The box is padded beyond the line's half width so the soft edge and the round ends aren't
    // clipped.
    const Vec2 lo = glm::floor(glm::min(a, b) - width - 1.0f);
    const Vec2 hi = glm::ceil(glm::max(a, b) + width + 1.0f);
    const Vec2 ab = b - a;
    // The floor avoids dividing by zero when both ends coincide; the segment then becomes a dot at
    // a.
    const float len2 = std::max(glm::dot(ab, ab), 1e-6f);
    for (int y = int(lo.y); y <= int(hi.y); ++y) {
        for (int x = int(lo.x); x <= int(hi.x); ++x) {
            const Vec2 p{float(x) + 0.5f, float(y) + 0.5f};
            const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
            const float d = glm::length(p - (a + ab * t));
            const float fade = fadeFrom + (fadeTo - fadeFrom) * t;
            // At width 3 and fade 1, coverage is full up to 1 pixel from the line and gone at 2.
            plot(s, x, y, (width * 0.5f - d + 0.5f) * fade);
        }
    }
}

// Cracks: jagged lines running out from an impact a little off centre, with rings of
// short cross-cracks joining them near the impact, the way a windscreen breaks.
UiSprite makeCracks(std::uint64_t id) {
    constexpr int kW = 1024, kH = 576;
    UiSprite s = blank(id, kW, kH);
    // Every later shape depends on the sequence of draws: adding, removing or reordering a
    // unit(rng) call changes all the cracks after it.
    std::minstd_rand rng(0x5eed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const Vec2 impact{kW * 0.58f, kH * 0.42f};
    constexpr int kRays = 14;
    std::vector<std::vector<Vec2>> rays;
    for (int r = 0; r < kRays; ++r) {
        // Each ray starts within the first 60% of its own slice of the turn (about 25.7 degrees),
        // so neighbouring rays start at least 10 degrees apart.
        float angle = (float(r) + unit(rng) * 0.6f) / kRays * 2.0f * kPi;
        Vec2 p = impact;
        std::vector<Vec2> points{p};
        const float reach = 0.55f + 0.6f * unit(rng);
        for (int step = 0; step < 18; ++step) {
            // Turns add up, at most 0.25 radians a step, so a ray wanders instead of zigzagging
            // about a fixed direction.
            angle += (unit(rng) - 0.5f) * 0.5f;
            p += Vec2{std::cos(angle), std::sin(angle)} * (kW * reach / 18.0f);
            points.push_back(p);
        }
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const float t0 = float(i) / float(points.size() - 1);
            const float t1 = float(i + 1) / float(points.size() - 1);
            // The fade at one segment's end equals the next one's start, so brightness runs on
            // across joints.
            drawSegment(s, points[i], points[i + 1], 3.0f - 1.8f * t0, 1.0f - 0.5f * t0,
                        1.0f - 0.5f * t1);
        }
        rays.push_back(std::move(points));
    }
    // These index points along the rays. Each ray has 19, so ring + 1 stays in range up to a ring
    // of 17.
    for (int ring : {2, 4, 7}) {
        for (int r = 0; r < kRays; ++r) {
            if (unit(rng) < 0.3f) continue;
            const Vec2 a = rays[r][ring];
            // The modulo closes the ring by joining ray 13 to ray 0.
            const Vec2 b = rays[(r + 1) % kRays][ring + (unit(rng) < 0.5f ? 0 : 1)];
            drawSegment(s, a, b, 1.6f, 0.8f, 0.8f);
        }
    }
    return s;
}

struct Entry {
    const char* name;
    UiSprite (*make)(std::uint64_t id);
};

template <IconShape shape>
UiSprite makeIcon(std::uint64_t id) {
    return iconSprite(id, shape);
}

// Ids are places in this table plus one: new sprites go at the end.
constexpr std::array<Entry, 15> kSprites{{
    {"ring", makeRing},
    {"circle", makeCircle},
    {"cracks", makeCracks},
    {"arrowLeft", makeIcon<icons::arrowLeft>},
    {"arrowRight", makeIcon<icons::arrowRight>},
    {"arrowUp", makeIcon<icons::arrowUp>},
    {"arrowDown", makeIcon<icons::arrowDown>},
    {"pedalGas", makeIcon<icons::pedalGas>},
    {"pedalBrake", makeIcon<icons::pedalBrake>},
    {"pause", makeIcon<icons::pause>},
    {"lock", makeIcon<icons::lock>},
    {"coin", makeIcon<icons::coin>},
    {"close", makeIcon<icons::close>},
    {"trophy", makeIcon<icons::trophy>},
    {"warning", makeIcon<icons::warning>},
}};

// The names, for the message about a name the game does not draw.
std::string spriteNames() {
    std::string names;
    for (const Entry& e : kSprites) names += (names.empty() ? "" : ", ") + std::string(e.name);
    return names;
}

struct Store {
    std::once_flag made[kSprites.size()];
    std::unique_ptr<UiSprite> sprites[kSprites.size()];
    std::mutex unknownLock;
    std::set<std::string, std::less<>> unknown;
};

Store& store() {
    static Store s;
    return s;
}

// Concurrent first callers wait until the one making the sprite is done. After that the slot isn't
// written again, so the pointer stays valid without a lock.
const UiSprite* spriteAt(std::size_t index) {
    Store& s = store();
    std::call_once(s.made[index], [&] {
        s.sprites[index] = std::make_unique<UiSprite>(kSprites[index].make(index + 1));
    });
    return s.sprites[index].get();
}

}  // namespace

const UiSprite* findUiSprite(std::string_view name) {
    for (std::size_t i = 0; i < kSprites.size(); ++i) {
        if (name == kSprites[i].name) return spriteAt(i);
    }
    Store& s = store();
    std::lock_guard lock(s.unknownLock);
    if (s.unknown.insert(std::string(name)).second) {
        log::warn("interface sprite \"" + std::string(name) +
                  "\" is not one the game draws (" + spriteNames() + "); drawing a plain rectangle");
    }
    return nullptr;
}

const UiSprite* uiSpriteById(std::uint64_t id) {
    // Id 0 must be refused before the subtraction below, which would wrap around.
    if (id == 0 || id > kSprites.size()) return nullptr;
    return spriteAt(static_cast<std::size_t>(id - 1));
}

}  // namespace velmar
