// The part of an image that its fill shows, as triangles in window pixels.
//
// Horizontal fills grow from the left or right edge, vertical ones from the bottom or
// top (bottom: the bottom edge of the screen rectangle, its larger y). Radial360 fills
// sweep fillAmount of a full turn around the centre, starting at the middle of the
// origin's side and turning clockwise as seen on the screen unless fillClockwise is
// off. Angles are measured on the rectangle stretched to a square, so a quarter fill
// covers exactly one quadrant of any rectangle. A simple image, or a fill of 1, is the
// whole rectangle; a fill of 0 is nothing.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/ui/ui_frame.h"

namespace velmar {

// Triangles (three corners each) covering the visible part of an image item.
std::vector<Vec2> fillTriangles(const UiDrawItem& image);

}  // namespace velmar
