/*
 * Draws a fixed picture as two rows of four cells, each about 90 x 60 pixels, with one helper per
 * family of shapes. Each helper takes the top left corner of its cell and offsets everything from
 * it, so a cell moves by changing one call in draw. Shapes drawn with false clear pixels set
 * earlier, which makes the order within a cell matter. Only the clipping cell changes renderer
 * state, and it resets that before it returns.
 */
#include "testing/demo_scene.h"

namespace demo_scene {

namespace {

// A fan of lines from one corner of a 90 x 60 cell.
void line_fan(LowLevelRenderer& r, int x, int y) {
  // The ends step along the top edge from x to x + 88; the next loop climbs the right edge from y
  // + 60 to y, and both fans share the bottom left corner.
  for (int i = 0; i <= 8; ++i) r.draw_line(x, y + 60, x + i * 11, y, true);
  for (int i = 0; i <= 5; ++i) r.draw_line(x, y + 60, x + 90, y + 60 - i * 12, true);
}

void rectangles(LowLevelRenderer& r, int x, int y) {
  r.draw_rectangle(x, y, 40, 28, true);
  r.draw_filled_rectangle(x + 50, y, 40, 28, true);
  // Leaves a frame 8 pixels thick, as 40 - 24 and 28 - 12 are both 16.
  r.draw_filled_rectangle(x + 58, y + 8, 24, 12, false);  // cleared again
  r.draw_rounded_rectangle(x, y + 34, 40, 26, 8, true);
  r.draw_rounded_rectangle(x + 50, y + 34, 40, 26, 13, true);
  // Inset by 4 pixels on each side of the previous one, with the radius also 4 smaller, so the
  // corners share their centres.
  r.draw_rounded_rectangle(x + 54, y + 38, 32, 18, 9, true);
}

void circles(LowLevelRenderer& r, int x, int y) {
  r.draw_circle(x + 20, y + 30, 20, true);
  r.draw_circle(x + 20, y + 30, 12, true);
  r.draw_filled_circle(x + 70, y + 30, 20, true);
  // Has to follow the large disc and precede the small one: it cuts the hole that the dot then
  // sits in.
  r.draw_filled_circle(x + 70, y + 30, 9, false);
  r.draw_filled_circle(x + 70, y + 30, 4, true);
}

void ellipses(LowLevelRenderer& r, int x, int y) {
  r.draw_ellipse(x + 45, y + 15, 44, 13, true);
  r.draw_filled_ellipse(x + 45, y + 15, 30, 8, true);
  r.draw_filled_ellipse(x + 22, y + 46, 21, 13, true);
  r.draw_ellipse(x + 70, y + 46, 12, 13, true);
}

void arcs(LowLevelRenderer& r, int x, int y) {
  // A gauge: a three-quarter arc through 0 degrees and a needle.
  r.draw_arc(x + 30, y + 32, 28, 135, 45, true);
  r.draw_arc(x + 30, y + 32, 24, 135, 45, true);
  // The tip lies 17 pixels right and 17 up from the centre, about 24 away, so the needle just
  // reaches the inner arc.
  r.draw_line(x + 30, y + 32, x + 47, y + 15, true);
  r.draw_filled_circle(x + 30, y + 32, 3, true);
  // Quarters of growing circles.
  for (int i = 0; i < 4; ++i) r.draw_arc(x + 68, y + 58, 8 + i * 7, 180 + 0, 270, true);
  for (int i = 0; i < 4; ++i) r.draw_corner_arc(x + 68, y + 58, 8 + i * 7, 0, true);
}

// The same filled shapes with and without a clip rectangle.
void clipping(LowLevelRenderer& r, int x, int y) {
  r.set_clip_rect(x + 10, y + 10, 70, 40);
  r.draw_filled_circle(x + 45, y + 30, 32, true);
  r.draw_filled_ellipse(x + 45, y + 30, 16, 30, false);
  // Without this reset the frame below, which lies one pixel outside the clip rectangle, and the
  // cells drawn later would be clipped away.
  r.reset_clip_rect();
  r.draw_rectangle(x + 9, y + 9, 72, 42, true);
}

void triangles(LowLevelRenderer& r, int x, int y) {
  r.draw_triangle(x, y + 58, x + 22, y, x + 44, y + 58, true);
  r.draw_filled_triangle(x + 50, y + 58, x + 70, y + 4, x + 90, y + 40, true);
  r.draw_filled_triangle(x + 62, y + 44, x + 70, y + 24, x + 78, y + 40, false);
}

void polygons(LowLevelRenderer& r, int x, int y) {
  // A star outline and a filled hexagon with a filled arrow cleared out of it.
  r.draw_polygon({{x + 22, y},
                  {x + 28, y + 20},
                  {x + 45, y + 21},
                  {x + 31, y + 33},
                  {x + 37, y + 56},
                  {x + 22, y + 41},
                  {x + 7, y + 56},
                  {x + 13, y + 33},
                  {x, y + 21},
                  {x + 16, y + 20}},
                 true);
  r.draw_filled_polygon({{x + 52, y + 14},
                         {x + 70, y + 2},
                         {x + 88, y + 14},
                         {x + 88, y + 42},
                         {x + 70, y + 56},
                         {x + 52, y + 42}},
                        true);
  // The arrow lies within the hexagon and must come after it, or the fill would cover it.
  r.draw_filled_polygon({{x + 70, y + 10},
                         {x + 82, y + 26},
                         {x + 74, y + 26},
                         {x + 74, y + 46},
                         {x + 66, y + 46},
                         {x + 66, y + 26},
                         {x + 58, y + 26}},
                        false);
}

}  // namespace

// The cell positions are literals, while the border follows width and height. A different display
// size moves the border but not the cells, which reach to about x = 400 and y = 155.
void draw(LowLevelRenderer& renderer) {
  line_fan(renderer, 10, 10);
  rectangles(renderer, 115, 10);
  circles(renderer, 220, 10);
  ellipses(renderer, 310, 10);
  arcs(renderer, 10, 95);
  clipping(renderer, 115, 95);
  triangles(renderer, 220, 95);
  polygons(renderer, 310, 95);
  // A border round the whole scene.
  renderer.draw_rounded_rectangle(0, 0, width, height, 6, true);
}

}  // namespace demo_scene
