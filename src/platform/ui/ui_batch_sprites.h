// The interface's sprites, drawn by the game itself rather than loaded: an image names
// one ("ring", "circle", "cracks") and is drawn as that shape in its colour. Each is a
// coverage mask made once on first use, stretched over the widget's rectangle.
//   ring    a round band along the rectangle's edge (a meter around a round button)
//   circle  a disc filling the rectangle (a round button)
//   cracks  shattered glass: cracks running out from a point of impact
// and the icons of ui_icon_sprites.h ("arrowLeft", "pedalGas", "pause", "lock", ...),
// which are square: an icon sits in a square rectangle of its own, usually a child of
// the button it marks. A name the game does not know draws as a plain rectangle.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmar {

struct UiSprite {
    std::uint64_t id = 0;  // stable for the process, for textures
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;  // row-major, rows top to bottom

    std::uint8_t at(int x, int y) const {  // clamped to the edges
        x = x < 0 ? 0 : x >= width ? width - 1 : x;
        y = y < 0 ? 0 : y >= height ? height - 1 : y;
        return coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)];
    }
};

// The sprite of that name, or null when there is none (say so once per name).
const UiSprite* findUiSprite(std::string_view name);
// The sprite with that id, or null.
const UiSprite* uiSpriteById(std::uint64_t id);

}  // namespace velmar
