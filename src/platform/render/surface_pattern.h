// SurfacePattern: the procedural detail a material's surface is drawn with, so asphalt
// has grain and worn lanes, grass varies, buildings have windows and tyres have rims,
// without any image files. Each pattern mixes the material's colour with its second
// colour (`patternColor`) at the size `patternScale` (metres) and, where the quality
// level allows, bends the lighting with small bumps (`bump`, 0-1).
//
//   none      the plain colour
//   asphalt   fine grain and stones, darker polished tracks along the lanes (lanes
//             `patternScale` wide across the object's x)
//   grass     patches of the two colours, blades of fine noise
//   concrete  slabs `patternScale` across with dark joints, speckle and stains
//   gravel    stones of both colours, `patternScale` about a stone's size
//   dirt      earth in clods of the two colours, with pebbles
//   rock      layered rock: bands of the two colours along the height
//   wood      grain along the object's length, rings darker
//   metal     brushed streaks and a few scratches
//   rubber    matte rubber with fine grain
//   tyre      a wheel: rubber with tread across the band and a rim of the second
//             colour on the sides (`patternScale`: the wheel's radius)
//   facade    a building: floors of windows of the second colour, `patternScale` apart
//   plate     a number plate: a border and a row of dark characters on the face
//   grille    slats across the face
//   stripes   warning stripes of the two colours, `patternScale` wide, on the diagonal
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace velmar {

enum class SurfacePattern {
    None,
    Asphalt,
    Grass,
    Concrete,
    Gravel,
    Dirt,
    Rock,
    Wood,
    Metal,
    Rubber,
    Tyre,
    Facade,
    Plate,
    Grille,
    Stripes,
};

inline constexpr std::array<std::string_view, 15> kSurfacePatternNames = {
    "none",  "asphalt", "grass",  "concrete", "gravel", "dirt",  "rock",   "wood",
    "metal", "rubber",  "tyre",   "facade",   "plate",  "grille", "stripes"};

std::string_view surfacePatternName(SurfacePattern pattern);
std::optional<SurfacePattern> surfacePatternNamed(std::string_view name);  // empty: unknown

}  // namespace velmar
