// The pictures of docs/drawing.md: each family of operations in a row of
// labelled panels, drawn through the real renderer.
#pragma once

#include "renderer/low_level_renderer.h"

namespace drawing_pictures {

// Every picture is a row of `panels` panels of this size.
inline constexpr int panel_width = 110;
inline constexpr int panel_height = 84;
inline constexpr int panels = 4;
inline constexpr int width = panels * panel_width;
inline constexpr int height = panel_height;

// Each draws its picture onto a cleared width x height buffer.
void pixels_and_bitmaps(LowLevelRenderer& renderer);
void lines(LowLevelRenderer& renderer);
void rectangles(LowLevelRenderer& renderer);
void circles_and_arcs(LowLevelRenderer& renderer);
void ellipses(LowLevelRenderer& renderer);
void triangles_and_polygons(LowLevelRenderer& renderer);
void text(LowLevelRenderer& renderer);
void clipping(LowLevelRenderer& renderer);

}  // namespace drawing_pictures
