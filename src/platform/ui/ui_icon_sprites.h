// The interface's icons, drawn as shapes rather than letters: each is a signed
// distance function over the unit square (x right, y down, as sprite rows run), and
// its sprite is that shape's coverage, smooth over one texel at its edge. The sprite
// table (ui_batch_sprites.h) names them for scene files.
//   arrowLeft/Right/Up/Down  a bold arrow, head and shaft (steering, car before/after)
//   pedalGas                 a tall pedal with grip ribs
//   pedalBrake               a wide, low pedal with grip ribs
//   pause                    two bars
//   lock                     a padlock: shackle, body, keyhole
//   coin                     a coin with its rim
//   close                    a cross
//   trophy                   a cup on a stem and a base, with handles
//   warning                  a triangle with an exclamation mark cut out
#pragma once

#include <cstdint>

#include "platform/core/math.h"
#include "platform/ui/ui_batch_sprites.h"

namespace velmar {

using IconShape = float (*)(Vec2 p);  // signed distance in unit-square units; < 0 inside

inline constexpr int kIconTexels = 128;  // each icon's mask is this many texels square

// The coverage mask of a shape.
UiSprite iconSprite(std::uint64_t id, IconShape shape);

namespace icons {
float arrowRight(Vec2 p);
float arrowLeft(Vec2 p);
float arrowUp(Vec2 p);
float arrowDown(Vec2 p);
float pedalGas(Vec2 p);
float pedalBrake(Vec2 p);
float pause(Vec2 p);
float lock(Vec2 p);
float coin(Vec2 p);
float close(Vec2 p);
float trophy(Vec2 p);
float warning(Vec2 p);
}  // namespace icons

}  // namespace velmar
