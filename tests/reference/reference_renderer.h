// The drawing operations exactly as their steps are written: every pixel
// through a set_pixel with the four bound tests and the clip test, every shape
// walked in full, no shortcuts. Slow and obviously right: the oracle that the
// differential test compares LowLevelRenderer with, and the benchmarks'
// baseline. Same interface as LowLevelRenderer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "renderer/font.h"

class ReferenceRenderer {
 public:
  // One font table: glyphs for the characters 32 to 127, six column bytes
  // each, bit 0 the top row.
  using FontTable = unsigned char[96][6];

  // Binds the renderer to `buffer`, which holds at least
  // (width * height + 7) / 8 bytes and outlives the renderer. The buffer's
  // contents are left as they are. The font starts as font_acme_5_outlines,
  // clipping disabled.
  ReferenceRenderer(std::uint8_t* buffer, int width, int height);

  void set_font(const FontTable* font);

  // Restricts drawing to columns x .. x + w - 1 and rows y .. y + h - 1. The
  // rectangle is stored as given; an empty one blocks all drawing.
  void set_clip_rect(int x, int y, int w, int h);
  // Lifts the restriction.
  void reset_clip_rect();
  bool is_clipping_enabled() const;
  // True when clipping is disabled, else whether (x, y) is in the clip
  // rectangle. The buffer bounds are not part of this test.
  bool is_point_in_clip_rect(int x, int y);

  // Complement or zero every byte of the buffer, ignoring the clip rectangle.
  void invert_buffer();
  void clear_buffer();

  // Sets (color true) or clears one pixel inside the buffer and clip rectangle.
  void set_pixel(int x, int y, bool color);

  // Draws a packed w x h source bitmap with its top-left pixel at (x, y).
  // Source bits that are 1 (0 when `invert`) set their pixel; the others
  // leave it as it was.
  void draw_bitmap(const std::uint8_t* bitmap, int x, int y, int w, int h, bool invert);

  // Lines and rectangles. `color` true sets pixels, false clears them.
  // A rectangle covers columns x .. x + w - 1 and rows y .. y + h - 1; zero
  // and negative sizes are not refused and draw what these ranges give.

  // Bresenham line from (x0, y0) to (x1, y1), both ends included. A slanted
  // line's pixels depend on its direction. The part of a line that is
  // visible is exactly what a large enough buffer would show of it.
  void draw_line(int x0, int y0, int x1, int y1, bool color);
  // One-pixel outline: top, bottom, left and right edge, as four lines.
  void draw_rectangle(int x, int y, int w, int h, bool color);
  // One horizontal line per row, h rows; h <= 0 draws nothing.
  void draw_filled_rectangle(int x, int y, int w, int h, bool color);
  // Outline with quarter-circle corners. r is clamped to half the smaller
  // side (rounded toward zero), then to 0 at least.
  void draw_rounded_rectangle(int x, int y, int w, int h, int r, bool color);
  // One quarter of the circle of radius r about (cx, cy): corner 0 lower
  // right, 1 upper right, 2 upper left, 3 lower left; other codes draw
  // nothing. r = 0 draws the centre, r < 0 nothing.
  void draw_corner_arc(int cx, int cy, int r, int corner, bool color);

  // Circles, ellipses and arcs about (cx, cy). Radius 0 draws the centre
  // pixel; a negative radius draws nothing (see draw_ellipse and
  // draw_filled_ellipse for their mixed cases).

  // Midpoint circle outline.
  void draw_circle(int cx, int cy, int r, bool color);
  // Every pixel at distance r or less from the centre.
  void draw_filled_circle(int cx, int cy, int r, bool color);
  // Axis-aligned ellipse outline with half-axes rx (horizontal) and ry.
  void draw_ellipse(int cx, int cy, int rx, int ry, bool color);
  // The ellipse with its inside, one horizontal line per row. A negative rx
  // is not mirrored.
  void draw_filled_ellipse(int cx, int cy, int rx, int ry, bool color);
  // The pixels of draw_circle(cx, cy, r) whose angle lies from start_angle
  // to end_angle inclusive, in whole degrees: 0 to the right of the centre,
  // 90 below it (clockwise on the screen). Both angles are first reduced to
  // 0 .. 359; a start above the end passes through 0.
  void draw_arc(int cx, int cy, int r, int start_angle, int end_angle, bool color);

  // Triangles and polygons. Outlines are drawn edge by edge with draw_line
  // in the order of the points, so their pixels depend on that order. Fills
  // step their edges row by row in IEEE single precision and truncate toward
  // zero; a filled triangle whose two upper vertices share a row leaves that
  // row clear.

  // The edges P0-P1, P1-P2 and P2-P0.
  void draw_triangle(int x0, int y0, int x1, int y1, int x2, int y2, bool color);
  // The triangle filled with one horizontal span per row.
  void draw_filled_triangle(int x0, int y0, int x1, int y1, int x2, int y2, bool color);
  // The closed outline through `points` (x, y), back to the first;
  // nothing for fewer than three points.
  void draw_polygon(const std::vector<std::pair<int, int>>& points, bool color);
  // A fan of filled triangles around the first point; nothing for fewer than
  // three points. It covers exactly the inside of outlines that are convex
  // (or whose every point can see the first point).
  void draw_filled_polygon(const std::vector<std::pair<int, int>>& points, bool color);

  // Text in the current font, in cells 6 pixels wide and 8 high whose
  // top-left corner is the given position. Text only sets pixels: clear glyph
  // bits leave the buffer as it was. Characters 32 to 127 draw their glyph;
  // any other byte draws nothing but, in a string, still takes its cell.

  // One glyph at one-to-one size.
  void draw_char_vcol(int x, int y, char c);
  // Every character of `text`, NULs included, cell i at x + i * (6 + spacing).
  void draw_string(int x, int y, const std::string& text, int spacing);
  // The characters of `text` before its first NUL, placed as above.
  void draw_string(int x, int y, const char* text, int spacing);
  // One glyph with each pixel a scale x scale block; a scale below 1 draws
  // at one-to-one size.
  void draw_char_scaled(int x, int y, char c, int scale);
  // The characters of `text` up to its NUL, cell i at
  // x + i * (6 + spacing) * scale with `scale` as given (so 0 stacks the
  // characters and a negative scale runs leftwards), each glyph drawn as by
  // draw_char_scaled.
  void draw_string_scaled(int x, int y, const char* text, int scale, int spacing);

  // Text in a proportional font (renderer/font.h), read from the tables'
  // definition bit by bit, every ink pixel through set_pixel; returns the
  // pen's column after the text, cut to the int range.
  int draw_text(int x, int y, const char* utf8, const mono::Font& font, bool color);

 private:
  // The two halves of draw_filled_triangle. Bottom: y1 == y2 and y0 <= y1,
  // rows y0 to y1. Top: y0 == y1 and y1 < y2, rows y2 down to y0 + 1.
  void fill_bottom_flat_triangle(int x0, int y0, int x1, int y1, int x2, int y2, bool color);
  void fill_top_flat_triangle(int x0, int y0, int x1, int y1, int x2, int y2, bool color);

  std::uint8_t* buffer;
  int width;
  int height;
  const FontTable* font;
  bool clip_enabled;
  int clip_x;
  int clip_y;
  int clip_w;
  int clip_h;
};
