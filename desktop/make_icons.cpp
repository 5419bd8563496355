// velmar_make_icons OUTDIR: draws the game's icon at every size a desktop looks for and
// writes OUTDIR/hicolor/NxN/apps/velmar.png. The committed icons under desktop/icons are
// its output (`cmake --build build --target icons` draws them again); a test checks that
// they still match what this program draws.
//
// The picture: a car, its front crumpled, hitting a striped barrier in a burst of sparks,
// on a night-blue tile. Every shape is a signed distance field in the unit square (y
// down), so each size is drawn sharp at its own pixels, with one pixel of anti-aliasing,
// rather than scaled down from a large picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gl/rgba_image.h"

namespace {

// The sizes of the freedesktop hicolor theme that desktops and software centres ask for.
constexpr std::array<int, 8> kSizes{16, 24, 32, 48, 64, 128, 256, 512};

struct Vec {
    double x, y;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double length(Vec a) { return std::sqrt(dot(a, a)); }

struct Colour {
    double r, g, b;  // 0 to 1
};
Colour hex(unsigned rgb) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}
Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// ---- distances (negative inside) -----------------------------------------------------

double circle(Vec p, Vec centre, double radius) { return length(p - centre) - radius; }

double roundedBox(Vec p, Vec centre, Vec half, double radius) {
    Vec q{std::abs(p.x - centre.x) - half.x + radius, std::abs(p.y - centre.y) - half.y + radius};
    Vec outside{std::max(q.x, 0.0), std::max(q.y, 0.0)};
    return length(outside) + std::min(std::max(q.x, q.y), 0.0) - radius;
}

// Any simple polygon: the distance to its nearest edge, signed by the crossing rule.
double polygon(Vec p, const std::vector<Vec>& v) {
    double d = dot(p - v[0], p - v[0]);
    double sign = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec e = v[j] - v[i];
        Vec w = p - v[i];
        Vec b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
        d = std::min(d, dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

// A star of `points` spikes about `centre`, for the burst of the impact.
std::vector<Vec> star(Vec centre, double outer, double inner, int points, double turn) {
    std::vector<Vec> v;
    for (int i = 0; i < points * 2; ++i) {
        double a = turn + i * 3.14159265358979323846 / points;
        double r = i % 2 == 0 ? outer : inner * (i % 4 == 1 ? 1.0 : 0.8);
        v.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return v;
}

// The car's outline turned about `pivot`: tilted a little, its tail lifted by the hit.
std::vector<Vec> turned(std::vector<Vec> v, Vec pivot, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    for (Vec& p : v) {
        Vec d = p - pivot;
        p = pivot + Vec{d.x * c - d.y * s, d.x * s + d.y * c};
    }
    return v;
}

// ---- the picture ---------------------------------------------------------------------

struct Shapes {
    std::vector<Vec> body, cabin, window, burst, core, shard1, shard2;
    Vec rearWheel, frontWheel;
};

Shapes makeShapes() {
    const Vec pivot{0.40, 0.62};
    const double tilt = 0.08;  // radians: the tail lifted by the hit
    Shapes s;
    // Side view, facing right; the front (right) end folded into a zigzag by the impact.
    s.body = turned({{0.09, 0.66}, {0.08, 0.55}, {0.16, 0.50}, {0.56, 0.49}, {0.63, 0.50},
                     {0.60, 0.55}, {0.66, 0.58}, {0.62, 0.62}, {0.65, 0.66}},
                    pivot, tilt);
    s.cabin = turned({{0.20, 0.51}, {0.28, 0.37}, {0.45, 0.37}, {0.55, 0.51}}, pivot, tilt);
    s.window = turned({{0.25, 0.50}, {0.30, 0.41}, {0.43, 0.41}, {0.50, 0.50}}, pivot, tilt);
    s.rearWheel = turned({{0.22, 0.67}}, pivot, tilt)[0];
    s.frontWheel = turned({{0.53, 0.67}}, pivot, tilt)[0];
    s.burst = star({0.71, 0.52}, 0.21, 0.09, 9, 0.3);
    s.core = star({0.71, 0.52}, 0.11, 0.05, 9, 0.5);
    s.shard1 = {{0.60, 0.25}, {0.66, 0.22}, {0.64, 0.29}};
    s.shard2 = {{0.80, 0.24}, {0.86, 0.27}, {0.81, 0.30}};
    return s;
}

struct Painter {
    double pixel;  // one pixel in unit lengths
    Colour colour;

    // Lays `c` over the colour where `distance` is inside, with a pixel of soft edge.
    void fill(double distance, Colour c, double opacity = 1.0) {
        double cover = std::clamp(0.5 - distance / pixel, 0.0, 1.0) * opacity;
        colour = mix(colour, c, cover);
    }
};

velmar::RgbaImage draw(int size, const Shapes& s) {
    velmar::RgbaImage image(size, size);
    const double pixel = 1.0 / size;
    const double outline = std::max(0.014, pixel);  // at least a pixel, so small sizes read
    const bool detail = size >= 32;                 // stripes, hubs and shards need room
    const Colour night = hex(0x27375a), deep = hex(0x0f1626), road = hex(0x2a2e36);
    const Colour ink = hex(0x0b0d12), red = hex(0xd8322a), white = hex(0xf2f2f2);
    const Colour paint = hex(0xff7a1a), glass = hex(0xa8dcff), rubber = hex(0x16181c);
    const Colour hub = hex(0x9aa3ad), spark = hex(0xffd23f), flash = hex(0xfff6cf);
    const double wheel = 0.085;

    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Vec p{(x + 0.5) * pixel, (y + 0.5) * pixel};
            double tile = roundedBox(p, {0.5, 0.5}, {0.5 - pixel * 0.5, 0.5 - pixel * 0.5},
                                     size <= 24 ? 0.12 : 0.19);
            Painter canvas{pixel, mix(night, deep, p.y)};
            canvas.fill(std::max(tile, 0.74 - p.y), road);
            canvas.fill(std::max(tile, std::abs(p.y - 0.86) - 0.012), hex(0x8a8f99),
                        detail && std::fmod(p.x + 10, 0.2) < 0.11 ? 1.0 : 0.0);

            // The barrier the car has hit: red and white stripes, leaning back.
            double barrier = roundedBox(p, {0.86, 0.55}, {0.07, 0.23}, 0.02);
            canvas.fill(barrier - outline, ink);
            bool stripe = std::fmod(p.x * 0.7 + p.y + 10, 0.16) < 0.08;
            canvas.fill(barrier, detail ? (stripe ? red : white) : red);

            canvas.fill(polygon(p, s.burst), spark);
            canvas.fill(polygon(p, s.core), flash);
            if (detail) {
                canvas.fill(polygon(p, s.shard1) - outline * 0.5, ink);
                canvas.fill(polygon(p, s.shard1), paint);
                canvas.fill(polygon(p, s.shard2) - outline * 0.5, ink);
                canvas.fill(polygon(p, s.shard2), paint);
            }

            double body = std::min(polygon(p, s.body), polygon(p, s.cabin));
            canvas.fill(body - outline, ink);
            canvas.fill(body, paint);
            canvas.fill(polygon(p, s.body) + 0.004, mix(paint, ink, 0.25),
                        p.y > s.rearWheel.y - 0.04 ? 1.0 : 0.0);  // the sill in shade
            canvas.fill(polygon(p, s.window), glass);
            for (Vec w : {s.rearWheel, s.frontWheel}) {
                canvas.fill(circle(p, w, wheel + outline * 0.5), ink);
                canvas.fill(circle(p, w, wheel), rubber);
                if (detail) canvas.fill(circle(p, w, wheel * 0.42), hub);
            }

            double alpha = std::clamp(0.5 - tile / pixel, 0.0, 1.0);
            auto byte = [](double v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            image.set(x, y, {byte(canvas.colour.r), byte(canvas.colour.g), byte(canvas.colour.b),
                             byte(alpha)});
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmar_make_icons OUTDIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const Shapes shapes = makeShapes();
    for (int size : kSizes) {
        std::string side = std::to_string(size);
        fs::path dir = fs::path(argv[1]) / "hicolor" / (side + "x" + side) / "apps";
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (auto error = velmar::writePng(dir / "velmar.png", draw(size, shapes))) {
            std::fprintf(stderr, "velmar_make_icons: %s\n", error->c_str());
            return 1;
        }
    }
    return 0;
}
