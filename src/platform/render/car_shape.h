// CarShape: a car body as shape data, and the meshes built from it. The body is lofted
// along the car (+Z forward, +Y up, +X right) through cross-sections that follow two
// profiles: the side view (the sill line and the top line over bonnet, windscreen,
// roof and boot) and the top view (the half width along the length). Above the window
// line (`belt`) the sides lean in by `tumblehome` towards the roof; wheel arches are cut
// up into the sill line; an open load bed (a pickup's) sinks the top between its ends
// down to a floor with walls round it.
//
// Everything else is cut from that same surface, so it reads as part of the car when it
// comes off: the windows (the glasshouse between its frames), the breakable panels
// (doors on both flanks, lids on top such as the bonnet, the boot or a van's back door,
// a tailgate closing the bed), and, placed on the ends, the bumpers, lamps, grille,
// mirrors and number plates. Under every panel the body is pressed in a little, so a
// panel that has gone leaves a visible gap, not a seamless body.
//
// Data, as a prefab gives it (lengths in metres, z from the rear to the front):
//   "side":   [[z, sill, top], ...]   at least two points, z not decreasing; two points
//                                     at one z make a step (a cab's back wall)
//   "plan":   [[z, halfWidth], ...]   at least two points, z rising
//   "belt": 0.3, "tumblehome": 0.15, "pillar": 0.08 (width of the window frames),
//   "pillars": [z, ...]                frames between the side windows
//   "arches": [[z, y, radius], ...]    a wheel's centre and the arch's radius
//   "bed": [from, to, floor], "bedWall": 0.06   an open bed; from == to: none
//   "panels": [{"name": "bonnet", "kind": "lid", "from": z, "to": z}, ...]
//             kinds: "lid" (the top between from and to), "side" (both flanks between
//             the sill and the window line: parts nameL and nameR), "tailgate" (the
//             bed's closing wall at its rear end)
//   "bumpers": [height, top]           bars across both ends; height 0: none
//   "headlights", "taillights", "grille": {"x": ..., "y": ..., "width": ..., "height": ...}
//             lamps on the ends (a pair, x from the middle; width 0: none) and a grille
//             in the middle of the front
//   "step": 0.15                       the longest gap between two cross-sections
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/field_codec.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace velmar {

struct CarPanel {
    std::string name;
    std::string kind = "lid";  // "lid", "side" or "tailgate"
    float from = 0;
    float to = 0;
    static void reflect(RecordBuilder<CarPanel>& r);
    friend bool operator==(const CarPanel&, const CarPanel&) = default;
};

struct CarLamp {
    float x = 0;       // the centre's distance from the middle of the car (a pair: each side)
    float y = 0;       // height of the centre
    float width = 0;   // 0: none
    float height = 0;
    static void reflect(RecordBuilder<CarLamp>& r);
    friend bool operator==(const CarLamp&, const CarLamp&) = default;
};

struct CarShape {
    std::vector<Vec3> side;  // [z, sill, top]
    std::vector<Vec2> plan;  // [z, half width]
    float belt = 0.2f;
    float tumblehome = 0.15f;
    float pillar = 0.08f;
    std::vector<float> pillars;
    std::vector<Vec3> arches;  // [z, y, radius]
    Vec3 bed{0, 0, 0};         // [from, to, floor]
    float bedWall = 0.06f;
    std::vector<CarPanel> panels;
    Vec2 bumpers{0, 0};  // [height, top]
    CarLamp headlights;
    CarLamp taillights;
    CarLamp grille;
    float step = 0.15f;
    static void reflect(RecordBuilder<CarShape>& r);
    friend bool operator==(const CarShape&, const CarShape&) = default;
};

// What is wrong with a shape (a profile out of order, a size below zero, an unknown
// panel kind, ...), or nothing.
std::optional<std::string> checkCarShape(const CarShape& shape);

struct CarPart {
    std::shared_ptr<const Mesh> mesh;  // around the anchor
    Vec3 anchor{0};                    // in the car's space
};

// Every part of a car, by name: "body", "glass", each panel's part(s), "bumperF",
// "bumperR", "headlightL", "headlightR", "taillightL", "taillightR", "grille",
// "mirrorL", "mirrorR", "plateF", "plateR" (the lamps, bumpers and plates that the
// shape has). The same shape gives the same shared parts. The body's anchor is the
// car's origin, so its mesh is in the car's own space.
std::shared_ptr<const std::map<std::string, CarPart, std::less<>>> buildCarParts(
    const CarShape& shape);

// Reads the shape record and refuses one that cannot be built, at the shape's key.
template <>
struct FieldCodec<CarShape> {
    static void read(CarShape& v, const nlohmann::json& j, FieldContext& ctx);
    static void copy(const CarShape& s, CarShape& d, const Remap&) { d = s; }
};

}  // namespace velmar
