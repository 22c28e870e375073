#include "tools/drawing_pictures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "assets/fonts.h"

namespace drawing_pictures {

namespace {

// Panel `i`'s left edge; its drawing lies in rows 2 .. 69, its label below.
int left(int i) { return i * panel_width; }
constexpr int middle_y = 36;

// The operation's name centred under panel `i`, in a plain font; the font
// the picture draws with is set again afterwards.
void label(LowLevelRenderer& r, int i, const char* name,
           const LowLevelRenderer::FontTable* then = &font_acme_5_outlines) {
  r.set_font(&font_BMplain);
  const int length = static_cast<int>(std::strlen(name));
  r.draw_string(left(i) + (panel_width - 6 * length) / 2, panel_height - 10, name, 0);
  r.set_font(then);
}

// A 24 x 23 house, '#' ink, as a bitmap of the renderer's layout: rows back
// to back, bit y * w + x.
constexpr int house_width = 24;
constexpr int house_height = 23;
const char* const house_art[house_height] = {
    "...........##...........", "..........####..........", ".........##..##.........",
    "........##....##........", ".......##......##.......", "......##........##......",
    ".....##..........##.....", "....##............##....", "...##..............##...",
    "..##................##..", ".##..................##.", "########################",
    "..##................##..", "..##.####......####.##..", "..##.#..#......#..#.##..",
    "..##.####.####.####.##..", "..##......#..#......##..", "..##......#..#......##..",
    "..##......#..#......##..", "..##......#..#......##..", "..##......#..#......##..",
    "..##......#..#......##..", "..####################..",
};

std::vector<std::uint8_t> pack(const char* const* art, int w, int h) {
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(w * h + 7) / 8);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int p = y * w + x;
      if (art[y][x] == '#')
        bits[static_cast<std::size_t>(p / 8)] |= static_cast<std::uint8_t>(0x80 >> (p % 8));
    }
  }
  return bits;
}

using Points = std::vector<std::pair<int, int>>;

// A five-pointed star about (cx, cy), outer radius `outer`, starting at the top.
Points star(int cx, int cy, int outer, int inner) {
  Points points;
  const double pi = std::acos(-1.0);
  for (int k = 0; k < 10; ++k) {
    const double angle = -pi / 2 + k * pi / 5;
    const int radius = k % 2 == 0 ? outer : inner;
    points.emplace_back(cx + static_cast<int>(std::lround(radius * std::cos(angle))),
                        cy + static_cast<int>(std::lround(radius * std::sin(angle))));
  }
  return points;
}

}  // namespace

void pixels_and_bitmaps(LowLevelRenderer& r) {
  // A sine wave of single pixels over a row of every other pixel.
  const double pi = std::acos(-1.0);
  for (int i = 0; i < 46; ++i) {
    const int x = left(0) + 9 + 2 * i;
    r.set_pixel(x, middle_y + static_cast<int>(std::lround(20 * std::sin(i * pi / 11.5))), true);
    r.set_pixel(x, middle_y, true);
  }
  label(r, 0, "set_pixel");

  const std::vector<std::uint8_t> house = pack(house_art, house_width, house_height);
  const int house_x = (panel_width - house_width) / 2;
  const int house_y = middle_y - house_height / 2;
  r.draw_bitmap(house.data(), left(1) + house_x, house_y, house_width, house_height, false);
  label(r, 1, "bitmap");
  // Inverted, the ground sets its pixels and the ink leaves them as they were.
  r.draw_bitmap(house.data(), left(2) + house_x, house_y, house_width, house_height, true);
  label(r, 2, "bitmap, invert");

  // A small frame of its own, inverted as a whole, then shown as a bitmap.
  constexpr int w = 72;
  constexpr int h = 52;
  std::uint8_t frame[(w * h + 7) / 8] = {};
  LowLevelRenderer inner(frame, w, h);
  inner.draw_filled_circle(22, 26, 14, true);
  inner.draw_rectangle(42, 12, 22, 28, true);
  inner.invert_buffer();
  r.draw_bitmap(frame, left(3) + (panel_width - w) / 2, middle_y - h / 2, w, h, false);
  label(r, 3, "invert_buffer");
}

void lines(LowLevelRenderer& r) {
  // A fan from the lower left corner.
  const int x = left(0) + 12;
  for (int i = 0; i <= 8; ++i) r.draw_line(x, 64, x + i * 11, 6, true);
  for (int i = 1; i <= 5; ++i) r.draw_line(x, 64, x + 88, 64 - i * 11, true);
  label(r, 0, "line");

  // Sixteen directions from one centre.
  const double pi = std::acos(-1.0);
  const int cx = left(1) + panel_width / 2;
  for (int k = 0; k < 16; ++k) {
    const double angle = k * pi / 8;
    r.draw_line(cx, middle_y, cx + static_cast<int>(std::lround(30 * std::cos(angle))),
                middle_y + static_cast<int>(std::lround(30 * std::sin(angle))), true);
  }
  label(r, 1, "line, any slope");

  // Lines drawn with false clear their pixels again.
  r.draw_filled_rectangle(left(2) + 15, 8, 80, 56, true);
  for (int i = 0; i < 7; ++i) {
    r.draw_line(left(2) + 15, 8 + i * 9, left(2) + 94, 63 - i * 9, false);
  }
  label(r, 2, "line, false");

  // Nearly flat and nearly steep lines: runs of pixels a row or a column.
  for (int i = 0; i < 5; ++i) {
    r.draw_line(left(3) + 10, 8 + i * 4, left(3) + 100, 14 + i * 6, true);
    r.draw_line(left(3) + 14 + i * 6, 38, left(3) + 20 + i * 14, 66, true);
  }
  label(r, 3, "runs");
}

void rectangles(LowLevelRenderer& r) {
  for (int i = 0; i < 4; ++i) {
    r.draw_rectangle(left(0) + 15 + 7 * i, 6 + 7 * i, 80 - 14 * i, 60 - 14 * i, true);
  }
  label(r, 0, "rectangle");

  r.draw_filled_rectangle(left(1) + 15, 6, 80, 60, true);
  r.draw_filled_rectangle(left(1) + 30, 18, 50, 36, false);
  r.draw_filled_rectangle(left(1) + 45, 29, 20, 14, true);
  label(r, 1, "filled_rectangle");

  r.draw_rounded_rectangle(left(2) + 15, 6, 80, 60, 14, true);
  r.draw_rounded_rectangle(left(2) + 25, 16, 60, 40, 8, true);
  r.draw_rounded_rectangle(left(2) + 35, 26, 40, 20, 3, true);
  label(r, 2, "rounded_rectangle");

  // The four corners about one centre, each marked with its code.
  const int cx = left(3) + panel_width / 2;
  for (int radius = 14; radius <= 28; radius += 7) {
    for (int corner = 0; corner < 4; ++corner) {
      const int gap = corner == 0 || corner == 1 ? 3 : -3;
      const int drop = corner == 0 || corner == 3 ? 3 : -3;
      r.draw_corner_arc(cx + gap, middle_y + drop, radius, corner, true);
    }
  }
  r.set_font(&font_BMplain);
  r.draw_char_vcol(cx + 6, middle_y + 5, '0');
  r.draw_char_vcol(cx + 6, middle_y - 13, '1');
  r.draw_char_vcol(cx - 12, middle_y - 13, '2');
  r.draw_char_vcol(cx - 12, middle_y + 5, '3');
  label(r, 3, "corner_arc");
}

void circles_and_arcs(LowLevelRenderer& r) {
  const int c0 = left(0) + panel_width / 2;
  for (int radius = 4; radius <= 31; radius += 9) r.draw_circle(c0, middle_y, radius, true);
  label(r, 0, "circle");

  const int c1 = left(1) + panel_width / 2;
  r.draw_filled_circle(c1, middle_y, 31, true);
  r.draw_filled_circle(c1, middle_y, 20, false);
  r.draw_filled_circle(c1, middle_y, 9, true);
  label(r, 1, "filled_circle");

  // From 0 degrees (right) to 90 (down), clockwise on the screen.
  const int c2 = left(2) + 34;
  r.draw_arc(c2, 14, 44, 0, 90, true);
  r.draw_arc(c2, 14, 30, 0, 90, true);
  r.draw_line(c2, 14, c2 + 48, 14, true);
  r.draw_line(c2, 14, c2, 62, true);
  r.set_font(&font_BMplain);
  r.draw_string(c2 + 51, 10, "0", 0);
  r.draw_string(c2 - 16, 56, "90", 0);
  label(r, 2, "arc 0 to 90");

  // A gauge: a start above the end passes through 0.
  const int c3 = left(3) + panel_width / 2;
  r.draw_arc(c3, middle_y + 4, 30, 135, 45, true);
  r.draw_arc(c3, middle_y + 4, 26, 135, 45, true);
  r.draw_line(c3, middle_y + 4, c3 + 15, middle_y - 11, true);
  r.draw_filled_circle(c3, middle_y + 4, 3, true);
  label(r, 3, "arc 135 to 45");
}

void ellipses(LowLevelRenderer& r) {
  const int c0 = left(0) + panel_width / 2;
  r.draw_ellipse(c0, middle_y, 48, 30, true);
  r.draw_ellipse(c0, middle_y, 30, 30, true);
  r.draw_ellipse(c0, middle_y, 12, 30, true);
  label(r, 0, "ellipse");

  const int c1 = left(1) + panel_width / 2;
  r.draw_filled_ellipse(c1, middle_y, 48, 30, true);
  r.draw_filled_ellipse(c1, middle_y, 36, 18, false);
  r.draw_filled_ellipse(c1, middle_y, 24, 8, true);
  label(r, 1, "filled_ellipse");

  // Flat and tall ones, down to a line.
  const int c2 = left(2) + panel_width / 2;
  for (int i = 0; i < 4; ++i) r.draw_ellipse(c2, middle_y, 48, 2 + i * 9, true);
  r.draw_ellipse(c2, middle_y, 48, 0, true);
  label(r, 2, "ellipse, flat");

  const int c3 = left(3) + panel_width / 2;
  for (int i = 0; i < 4; ++i)
    r.draw_filled_ellipse(c3 - 36 + i * 24, middle_y, 4 + i, 10 + 6 * i, true);
  label(r, 3, "filled, tall");
}

void triangles_and_polygons(LowLevelRenderer& r) {
  const int x0 = left(0);
  r.draw_triangle(x0 + 10, 64, x0 + 40, 6, x0 + 100, 50, true);
  r.draw_triangle(x0 + 30, 54, x0 + 42, 26, x0 + 74, 46, true);
  label(r, 0, "triangle");

  const int x1 = left(1);
  r.draw_filled_triangle(x1 + 10, 64, x1 + 40, 6, x1 + 100, 50, true);
  r.draw_filled_triangle(x1 + 30, 54, x1 + 42, 26, x1 + 74, 46, false);
  label(r, 1, "filled_triangle");

  const int c2 = left(2) + panel_width / 2;
  r.draw_polygon(star(c2, middle_y + 2, 32, 13), true);
  label(r, 2, "polygon");

  // A convex outline fills exactly; a star fills as the fan of triangles
  // around its first point (the top).
  const int x3 = left(3);
  r.draw_filled_polygon(
      {{x3 + 8, 24}, {x3 + 26, 8}, {x3 + 44, 24}, {x3 + 44, 48}, {x3 + 26, 64}, {x3 + 8, 48}},
      true);
  r.draw_filled_polygon(star(x3 + 78, middle_y + 2, 28, 11), true);
  label(r, 3, "filled_polygon");
}

void text(LowLevelRenderer& r) {
  r.set_font(&font_BMplain);
  r.draw_string(left(0) + 8, 10, "Hello,", 0);
  r.draw_string(left(0) + 8, 20, "world!", 0);
  r.set_font(&font_Blokus);
  r.draw_string(left(0) + 8, 36, "Bold too", 0);
  r.set_font(&font_zxpix);
  r.draw_string(left(0) + 8, 50, "0123456789", 0);
  label(r, 0, "string");

  r.set_font(&font_BMplain);
  for (int spacing = 0; spacing < 4; ++spacing) {
    r.draw_string(left(1) + 10, 8 + 14 * spacing, "spaced", spacing);
  }
  label(r, 1, "spacing 0 to 3");

  r.set_font(&font_7linedigital);
  r.draw_string_scaled(left(2) + 8, 6, "12:45", 3, 0);
  r.set_font(&font_BMplain);
  r.draw_string_scaled(left(2) + 8, 38, "Big", 2, 1);
  label(r, 2, "string_scaled");

  r.set_font(&font_HISKYF21);
  r.draw_char_scaled(left(3) + 10, 6, 'A', 8);
  r.draw_char_scaled(left(3) + 64, 6, 'B', 4);
  r.draw_char_scaled(left(3) + 64, 42, '7', 3);
  label(r, 3, "char_scaled");
}

void clipping(LowLevelRenderer& r) {
  // The same drawing without a clip rectangle and with one, whose outline
  // is dotted just outside it once the clip rectangle is lifted again.
  const auto drawing = [&r](int x) {
    r.draw_filled_circle(x + 30, middle_y, 24, true);
    r.draw_filled_circle(x + 30, middle_y, 10, false);
    r.set_font(&font_Blokus);
    r.draw_string_scaled(x + 58, 24, "AB", 3, 0);
  };
  drawing(left(0));
  label(r, 0, "no clip");

  const int x = left(1);
  r.set_clip_rect(x + 20, 16, 66, 40);
  drawing(x);
  r.reset_clip_rect();
  for (int y = 15; y <= 56; y += 2) {
    r.set_pixel(x + 19, y, true);
    r.set_pixel(x + 86, y, true);
  }
  for (int dx = 19; dx <= 86; dx += 2) {
    r.set_pixel(x + dx, 15, true);
    r.set_pixel(x + dx, 56, true);
  }
  label(r, 1, "set_clip_rect");

  // Text that runs on beyond a box, cut at the box's inside.
  const int box_x = left(2) + 10;
  r.draw_rounded_rectangle(box_x, 10, 90, 52, 4, true);
  r.set_clip_rect(box_x + 2, 12, 86, 48);
  r.set_font(&font_BMplain);
  r.draw_string_scaled(box_x - 30, 16, "news ticker", 2, 0);
  r.draw_string(box_x - 9, 38, "and a long line too", 0);
  r.draw_filled_circle(box_x + 84, 56, 12, true);
  r.reset_clip_rect();
  label(r, 2, "in a box");

  // Whatever lies outside the buffer is skipped too.
  r.draw_filled_circle(left(3) + 96, middle_y + 6, 30, true);
  r.draw_circle(left(3) + 46, -20, 44, true);
  r.draw_line(left(3) + 8, 68, left(3) + 3000, -600, true);
  label(r, 3, "buffer edge");
}

}  // namespace drawing_pictures
