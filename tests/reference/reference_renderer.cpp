// Straight transcription of the drawing steps; see reference_renderer.h.
#include "tests/reference/reference_renderer.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "assets/fonts.h"

namespace {

// The midpoint walk over one octant, from (r, 0) towards the diagonal.
template <class Visit>
void walk_circle_octant(int r, Visit&& visit) {
  // At the top of each pass err equals ox² + oy² + 2·oy - r², so its sign tells whether to go on
  // down or step inwards. For r = 3 the walk visits (3, 0) and (2, 1), then stops at (1, 2)
  // because ox < oy. A negative r visits nothing.
  int ox = r;
  int oy = 0;
  int err = 0;
  while (ox >= oy) {
    visit(ox, oy);
    if (err <= 0) {
      ++oy;
      err += 2 * oy + 1;
    }
    // This tests err after the update above, so one pass can move both ways, which gives the
    // diagonal steps. Making it an else would change the outline.
    if (err > 0) {
      --ox;
      err -= 2 * ox + 1;
    }
  }
}

}  // namespace

// Frame buffer, clipping, pixels and bitmaps.

namespace {

// Pixels are packed without padding between rows, so only the total is rounded up: 10 x 3 is 30
// bits, hence 4 bytes. The product is taken in 64 bits so that large sizes do not overflow.
std::int64_t buffer_bytes(int width, int height) {
  std::int64_t pixels = std::int64_t{width} * height;
  return pixels > 0 ? (pixels + 7) / 8 : 0;
}

// The leftmost pixel of a byte is its highest bit: index 10 gives 10 & 7 = 2, hence the mask 0x20.
constexpr std::uint8_t bit_mask(std::int64_t index) {
  return static_cast<std::uint8_t>(0x80u >> (index & 7));
}

}  // namespace

ReferenceRenderer::ReferenceRenderer(std::uint8_t* buffer, int width, int height)
    : buffer(buffer),
      width(width),
      height(height),
      font(&font_acme_5_outlines),
      clip_enabled(false),
      clip_x(0),
      clip_y(0),
      clip_w(width),
      clip_h(height) {}

// The parameter hides the member of the same name, so this-> is required. Only the pointer is
// kept; the table must stay alive while text is drawn with it.
void ReferenceRenderer::set_font(const FontTable* font) { this->font = font; }

void ReferenceRenderer::set_clip_rect(int x, int y, int w, int h) {
  clip_x = x;
  clip_y = y;
  clip_w = w;
  clip_h = h;
  clip_enabled = true;
}

void ReferenceRenderer::reset_clip_rect() {
  clip_x = 0;
  clip_y = 0;
  clip_w = width;
  clip_h = height;
  clip_enabled = false;
}

bool ReferenceRenderer::is_clipping_enabled() const { return clip_enabled; }

bool ReferenceRenderer::is_point_in_clip_rect(int x, int y) {
  if (!clip_enabled) return true;
  // The far edges are summed in 64 bits, because clip_x + clip_w may exceed the int range. With a
  // zero or negative width or height no point can pass both tests of that axis.
  return x >= clip_x && std::int64_t{x} < std::int64_t{clip_x} + clip_w && y >= clip_y &&
         std::int64_t{y} < std::int64_t{clip_y} + clip_h;
}

void ReferenceRenderer::invert_buffer() {
  std::int64_t n = buffer_bytes(width, height);
  // Whole bytes are flipped, including the unused low bits of the last byte when the pixel count
  // is not a multiple of 8.
  for (std::int64_t i = 0; i < n; ++i) buffer[i] = static_cast<std::uint8_t>(~buffer[i]);
}

void ReferenceRenderer::clear_buffer() {
  std::int64_t n = buffer_bytes(width, height);
  if (n > 0) std::memset(buffer, 0, static_cast<std::size_t>(n));
}

void ReferenceRenderer::set_pixel(int x, int y, bool color) {
  // The bounds come first and hold with clipping on or off, since the clip rectangle may reach
  // outside the buffer. They keep the index below non-negative and inside the buffer.
  if (x < 0 || x >= width || y < 0 || y >= height) return;
  if (!is_point_in_clip_rect(x, y)) return;
  // The index runs on from row to row: at width 10, pixel (3, 2) is p = 23, which is byte 2 with
  // mask 0x01.
  std::int64_t p = std::int64_t{y} * width + x;
  std::uint8_t mask = bit_mask(p);
  if (color) {
    buffer[p >> 3] |= mask;
  } else {
    buffer[p >> 3] &= static_cast<std::uint8_t>(~mask);
  }
}

void ReferenceRenderer::draw_bitmap(const std::uint8_t* bitmap, int x, int y, int w, int h,
                                    bool invert) {
  for (std::int64_t i = 0; i < h; ++i) {
    for (std::int64_t j = 0; j < w; ++j) {
      // The source has no row padding either: with w = 10, row 1 starts at bit 10, in the middle
      // of byte 1.
      std::int64_t p = i * w + j;
      bool bit = (bitmap[p >> 3] & bit_mask(p)) != 0;
      if (bit != invert) {
        set_pixel(static_cast<int>(x + j), static_cast<int>(y + i), true);
      }
    }
  }
}

// Lines and rectangles.

void ReferenceRenderer::draw_line(int x0, int y0, int x1, int y1, bool color) {
  // dx is kept at zero or above and dy at zero or below, both in 64 bits because the distance
  // between two ints may not fit an int.
  const std::int64_t dx = x1 > x0 ? std::int64_t{x1} - x0 : std::int64_t{x0} - x1;
  const std::int64_t dy = -(y1 > y0 ? std::int64_t{y1} - y0 : std::int64_t{y0} - y1);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  std::int64_t err = dx + dy;
  for (;;) {
    set_pixel(x0, y0, color);
    // The end is tested after plotting, so a line whose ends coincide still draws one pixel.
    if (x0 == x1 && y0 == y1) return;
    // Both tests below must use the error from before either step, so it is saved here. From (0,
    // 0) to (3, 1) err starts at 2, and the walk gives (0, 0), (1, 0), (2, 1), (3, 1).
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void ReferenceRenderer::draw_rectangle(int x, int y, int w, int h, bool color) {
  // A width of 1 makes right equal x, and both side edges fall on one column. A width of 0 gives
  // right = x - 1, so columns x - 1 and x are drawn.
  const int right = x + w - 1;
  const int bottom = y + h - 1;
  draw_line(x, y, right, y, color);
  draw_line(x, bottom, right, bottom, color);
  draw_line(x, y, x, bottom, color);
  draw_line(right, y, right, bottom, color);
}

void ReferenceRenderer::draw_filled_rectangle(int x, int y, int w, int h, bool color) {
  for (int i = 0; i < h; ++i) draw_line(x, y + i, x + w - 1, y + i, color);
}

void ReferenceRenderer::draw_rounded_rectangle(int x, int y, int w, int h, int r, bool color) {
  // The upper limit is applied before the lower one, so a negative side, which makes half zero or
  // negative, still ends with r = 0. For 10 x 7 the largest radius is 3.
  const int half = (w < h ? w : h) / 2;
  if (r > half) r = half;
  if (r < 0) r = 0;
  const int right = x + w - 1;
  const int bottom = y + h - 1;
  // When w is exactly 2 * r the two arcs already meet and no straight part is left; a line here
  // would run backwards from x + r to x + r - 1.
  if (w > 2 * r) {
    draw_line(x + r, y, right - r, y, color);
    draw_line(x + r, bottom, right - r, bottom, color);
  }
  if (h > 2 * r) {
    draw_line(x, y + r, x, bottom - r, color);
    draw_line(right, y + r, right, bottom - r, color);
  }
  if (r > 0) {
    draw_corner_arc(x + r, y + r, r, 2, color);
    draw_corner_arc(right - r, y + r, r, 1, color);
    draw_corner_arc(x + r, bottom - r, r, 3, color);
    draw_corner_arc(right - r, bottom - r, r, 0, color);
  }
}

void ReferenceRenderer::draw_corner_arc(int cx, int cy, int r, int corner, bool color) {
  // Signs of the x and y offsets of each quarter, by corner code.
  static constexpr int signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  // This must precede the table lookup, which has only four rows.
  if (corner < 0 || corner > 3) return;
  const int sx = signs[corner][0];
  const int sy = signs[corner][1];
  walk_circle_octant(r, [&](int ox, int oy) {
    // The walk covers half of the quarter; swapping the offsets mirrors it across the diagonal for
    // the other half. Rows grow downwards, so a negative sy is the upper side.
    set_pixel(cx + sx * ox, cy + sy * oy, color);
    set_pixel(cx + sx * oy, cy + sy * ox, color);
  });
}

// Circles, ellipses and arcs.

void ReferenceRenderer::draw_circle(int cx, int cy, int r, bool color) {
  // Each visited point is reflected into all eight octants. Points on an axis or diagonal are
  // plotted more than once, which is harmless because set_pixel writes a fixed value.
  walk_circle_octant(r, [&](int ox, int oy) {
    set_pixel(cx + ox, cy + oy, color);
    set_pixel(cx + oy, cy + ox, color);
    set_pixel(cx - oy, cy + ox, color);
    set_pixel(cx - ox, cy + oy, color);
    set_pixel(cx - ox, cy - oy, color);
    set_pixel(cx - oy, cy - ox, color);
    set_pixel(cx + oy, cy - ox, color);
    set_pixel(cx + ox, cy - oy, color);
  });
}

void ReferenceRenderer::draw_filled_circle(int cx, int cy, int r, bool color) {
  const std::int64_t rr = std::int64_t{r} * r;
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      // This is an exact distance test, not the outline's walk, so the two shapes can differ: for
      // r = 3 the pixel (2, 2) is filled, as 8 <= 9, though the outline passes through (2, 1) and
      // (1, 2).
      if (std::int64_t{dx} * dx + std::int64_t{dy} * dy <= rr) set_pixel(cx + dx, cy + dy, color);
    }
  }
}

void ReferenceRenderer::draw_ellipse(int cx, int cy, int rx, int ry, bool color) {
  if (rx == 0 && ry == 0) {
    // The walk below would never leave its first region.
    set_pixel(cx, cy, color);
    return;
  }
  const std::int64_t a = std::int64_t{rx} * rx;
  const std::int64_t b = std::int64_t{ry} * ry;
  auto plot4 = [&](int ox, int oy) {
    set_pixel(cx + ox, cy + oy, color);
    set_pixel(cx - ox, cy + oy, color);
    set_pixel(cx + ox, cy - oy, color);
    set_pixel(cx - ox, cy - oy, color);
  };

  int ox = 0;
  int oy = ry;
  // d is the sum of b·x² + a·y² - a·b over the two candidates for the next column, (ox + 1, oy)
  // and (ox + 1, oy - 1). Adding both instead of testing the midpoint keeps it in whole numbers.
  // For rx = 4, ry = 2 it starts at 8 + 16 * (1 - 4) = -40.
  std::int64_t d = 2 * b + a * (1 - 2 * std::int64_t{ry});
  // This region steps one column at a time while the curve is flatter than the diagonal. For rx =
  // 4, ry = 2 it plots (0, 2), (1, 2), (2, 2), (3, 1).
  while (b * ox <= a * oy) {
    plot4(ox, oy);
    if (d >= 0) {
      // Each correction uses the coordinate from before its step, so d must be updated before oy
      // or ox changes.
      d += 4 * a * (1 - std::int64_t{oy});
      --oy;
    }
    d += b * (4 * std::int64_t{ox} + 6);
    ++ox;
  }

  // The steep part starts afresh from the horizontal axis and steps by rows, with the roles of a
  // and b exchanged. For rx = 4, ry = 2 it plots only (4, 0).
  ox = rx;
  oy = 0;
  d = 2 * a + b * (1 - 2 * std::int64_t{rx});
  while (a * oy <= b * ox) {
    plot4(ox, oy);
    if (d >= 0) {
      d += 4 * b * (1 - std::int64_t{ox});
      --ox;
    }
    d += a * (4 * std::int64_t{oy} + 6);
    ++oy;
  }
}

void ReferenceRenderer::draw_filled_ellipse(int cx, int cy, int rx, int ry, bool color) {
  const std::int64_t rx2 = std::int64_t{rx} * rx;
  const std::int64_t ry2 = std::int64_t{ry} * ry;
  // The ellipse test is x²·ry² + y²·rx² <= rx²·ry², free of division. It needs 64 bits: rx = ry =
  // 300 already gives 8,100,000,000.
  const std::int64_t limit = rx2 * ry2;
  int hw = rx;
  int dhw = 0;
  draw_line(cx - rx, cy, cx + rx, cy, color);
  for (int y = 1; y <= ry; ++y) {
    // Search down from an estimate that continues the last change of width.
    int x = hw - (dhw - 1);
    const std::int64_t row_term = std::int64_t{y} * y * rx2;
    // The search only narrows, so its starting column affects the result as well as the speed. For
    // rx = 4, ry = 2, row 1 starts at 5 and stops at 3 (36 + 16 <= 64); row 2 runs down to 0,
    // which still draws one pixel.
    while (x > 0) {
      if (std::int64_t{x} * x * ry2 + row_term <= limit) break;
      --x;
    }
    dhw = hw - x;
    hw = x;
    draw_line(cx - hw, cy - y, cx + hw, cy - y, color);
    draw_line(cx - hw, cy + y, cx + hw, cy + y, color);
  }
}

namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;

int reduce_degrees(int angle) {
  // The remainder keeps the sign of the angle, so -90 stays -90 here and becomes 270 below, while
  // 360 becomes 0.
  int reduced = angle % 360;
  return reduced < 0 ? reduced + 360 : reduced;
}

}  // namespace

void ReferenceRenderer::draw_arc(int cx, int cy, int r, int start_angle, int end_angle,
                                 bool color) {
  const int start = reduce_degrees(start_angle);
  const int end = reduce_degrees(end_angle);

  // One pass over the whole circle walk, keeping the points whose angle lies
  // in [b0, b1] degrees.
  auto pass = [&](int b0, int b1) {
    const double lo = static_cast<double>(b0) * pi / 180.0;
    const double hi = static_cast<double>(b1) * pi / 180.0;
    auto plot_in_range = [&](int dx, int dy) {
      double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
      // atan2 gives -pi to pi; moving the negative half up makes the angles comparable with lo and
      // hi. As dy grows downwards, angles grow clockwise on the screen.
      if (angle < 0) angle += two_pi;
      if (lo <= angle && angle <= hi) set_pixel(cx + dx, cy + dy, color);
    };
    walk_circle_octant(r, [&](int ox, int oy) {
      plot_in_range(ox, oy);
      plot_in_range(oy, ox);
      plot_in_range(-oy, ox);
      plot_in_range(-ox, oy);
      plot_in_range(-ox, -oy);
      plot_in_range(-oy, -ox);
      plot_in_range(oy, -ox);
      plot_in_range(ox, -oy);
    });
  };

  // From 350 to 10 the arc is drawn as [350, 360] and [0, 10]. Asking for 0 to 360 reduces both
  // ends to 0 and keeps only the pixel straight right of the centre.
  if (start > end) {
    pass(start, 360);
    pass(0, end);
  } else {
    pass(start, end);
  }
}

// Triangles and polygons, in IEEE single precision as the renderer's build
// guarantees for the renderer itself.
static_assert(FLT_EVAL_METHOD == 0, "single-precision steps must not run in wider precision");

void ReferenceRenderer::draw_triangle(int x0, int y0, int x1, int y1, int x2, int y2, bool color) {
  draw_line(x0, y0, x1, y1, color);
  draw_line(x1, y1, x2, y2, color);
  draw_line(x2, y2, x0, y0, color);
}

void ReferenceRenderer::draw_filled_triangle(int x0, int y0, int x1, int y1, int x2, int y2,
                                             bool color) {
  // Three compare-and-swap steps order the vertices so that y0 <= y1 <= y2, which the cases below
  // rely on.
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (y0 > y2) {
    std::swap(x0, x2);
    std::swap(y0, y2);
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // This case must come first: with all three vertices on one row, the top-flat fill would divide
  // by zero, whereas the bottom-flat one handles it.
  if (y1 == y2) {
    fill_bottom_flat_triangle(x0, y0, x1, y1, x2, y2, color);
  } else if (y0 == y1) {
    fill_top_flat_triangle(x0, y0, x1, y1, x2, y2, color);
  } else {
    // Where the long edge P0-P2 crosses row y1, rounded toward x0.
    const int x3 = static_cast<int>(x0 + (std::int64_t{y1 - y0} * (x2 - x0)) / (y2 - y0));
    // For (0, 0), (10, 4), (4, 8) the cut is at x3 = 2. The lower half does not draw its own top
    // row, so the shared row y1 comes from this call alone.
    fill_bottom_flat_triangle(x0, y0, x1, y1, x3, y1, color);
    fill_top_flat_triangle(x1, y1, x3, y1, x2, y2, color);
  }
}

void ReferenceRenderer::fill_bottom_flat_triangle(int x0, int y0, int x1, int y1, int x2, int y2,
                                                  bool color) {
  if (y1 == y0) {
    // All three vertices on one row: the one row drawn from the starting
    // positions is the single pixel (x0, y0). The slopes would divide by
    // zero and are never used.
    draw_line(x0, y0, x0, y0, color);
    return;
  }
  const float s1 = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
  const float s2 = static_cast<float>(x2 - x0) / static_cast<float>(y2 - y0);
  float c1 = static_cast<float>(x0);
  float c2 = c1;
  // The edges are stepped by repeated addition; computing each row by multiplication could round
  // differently and move pixels. From (0, 0) to (10, 4) and (2, 4) the slopes are 2.5 and 0.5, so
  // row 1 spans columns 2 to 0 and row 3 spans 7 to 1.
  for (int y = y0; y <= y1; ++y) {
    draw_line(static_cast<int>(c1), y, static_cast<int>(c2), y, color);
    c1 += s1;
    c2 += s2;
  }
}

void ReferenceRenderer::fill_top_flat_triangle(int x0, int y0, int x1, int y1, int x2, int y2,
                                               bool color) {
  const float s1 = static_cast<float>(x2 - x0) / static_cast<float>(y2 - y0);
  const float s2 = static_cast<float>(x2 - x1) / static_cast<float>(y2 - y1);
  float c1 = static_cast<float>(x2);
  float c2 = c1;
  // Rows run upwards from the apex, where both edges meet, so rounding builds up towards the flat
  // side. For (10, 4), (2, 4), (4, 8), row 7 spans columns 5 to 3 and row 5 spans 8 to 2.
  for (int y = y2; y > y0; --y) {
    draw_line(static_cast<int>(c1), y, static_cast<int>(c2), y, color);
    c1 -= s1;
    c2 -= s2;
  }
}

void ReferenceRenderer::draw_polygon(const std::vector<std::pair<int, int>>& points, bool color) {
  const std::size_t n = points.size();
  if (n < 3) return;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& [xa, ya] = points[i];
    // The modulo joins the last point back to the first.
    const auto& [xb, yb] = points[(i + 1) % n];
    draw_line(xa, ya, xb, yb, color);
  }
}

void ReferenceRenderer::draw_filled_polygon(const std::vector<std::pair<int, int>>& points,
                                            bool color) {
  const std::size_t n = points.size();
  if (n < 3) return;
  const auto& [x0, y0] = points[0];
  // n points give n - 2 triangles: five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
  for (std::size_t i = 1; i + 1 < n; ++i) {
    draw_filled_triangle(x0, y0, points[i].first, points[i].second, points[i + 1].first,
                         points[i + 1].second, color);
  }
}

// Text.

namespace {

constexpr int cell_width = 6;
constexpr int cell_height = 8;

int glyph_index(char c) {
  // Where char is signed, bytes from 128 up are negative; the cast makes them 128 to 255, which
  // the range test refuses. 'A' (65) gives entry 33.
  const unsigned char code = static_cast<unsigned char>(c);
  return code >= 32 && code <= 127 ? code - 32 : -1;
}

}  // namespace

void ReferenceRenderer::draw_char_vcol(int x, int y, char c) {
  const int g = glyph_index(c);
  if (g < 0) return;
  const unsigned char* columns = (*font)[g];
  for (int i = 0; i < cell_width; ++i) {
    for (int j = 0; j < cell_height; ++j) {
      if ((columns[i] >> j) & 1) set_pixel(x + i, y + j, true);
    }
  }
}

void ReferenceRenderer::draw_string(int x, int y, const std::string& text, int spacing) {
  const std::int64_t step = cell_width + std::int64_t{spacing};
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The position comes from the index, not from what was drawn, so a byte without a glyph leaves
    // a gap.
    draw_char_vcol(static_cast<int>(x + static_cast<std::int64_t>(i) * step), y, text[i]);
  }
}

void ReferenceRenderer::draw_string(int x, int y, const char* text, int spacing) {
  const std::int64_t step = cell_width + std::int64_t{spacing};
  for (std::int64_t i = 0; text[i] != '\0'; ++i) {
    draw_char_vcol(static_cast<int>(x + i * step), y, text[i]);
  }
}

void ReferenceRenderer::draw_char_scaled(int x, int y, char c, int scale) {
  const int g = glyph_index(c);
  if (g < 0) return;
  // Only the block size is raised to 1 here; draw_string_scaled computes its step from the scale
  // as given.
  if (scale < 1) scale = 1;
  const unsigned char* columns = (*font)[g];
  for (int i = 0; i < cell_width; ++i) {
    for (int j = 0; j < cell_height; ++j) {
      if (((columns[i] >> j) & 1) == 0) continue;
      for (int k = 0; k < scale; ++k) {
        // At scale 3 the glyph pixel in column 2, row 1 covers columns x + 6 to x + 8 and rows y +
        // 3 to y + 5.
        for (int l = 0; l < scale; ++l) set_pixel(x + i * scale + l, y + j * scale + k, true);
      }
    }
  }
}

void ReferenceRenderer::draw_string_scaled(int x, int y, const char* text, int scale, int spacing) {
  const std::int64_t step = (cell_width + std::int64_t{spacing}) * scale;
  for (std::int64_t i = 0; text[i] != '\0'; ++i) {
    draw_char_scaled(static_cast<int>(x + i * step), y, text[i], scale);
  }
}

// Proportional text.

namespace {

// The well-formed UTF-8 byte sequences, as the Unicode standard tabulates
// them: a range of first bytes, then the range of each following byte.
struct SequenceForm {
  // Only the first `bytes` entries of low and high are meaningful; the rest are zero.
  int bytes;
  unsigned char low[4], high[4];
};
// The first-byte ranges do not overlap, so at most one row matches. Bytes that can only continue a
// sequence, and 0xC0, 0xC1 and 0xF5 upwards, match none.
const SequenceForm sequence_forms[] = {
    {1, {0x00}, {0x7F}},
    {2, {0xC2, 0x80}, {0xDF, 0xBF}},
    {3, {0xE0, 0xA0, 0x80}, {0xE0, 0xBF, 0xBF}},
    {3, {0xE1, 0x80, 0x80}, {0xEC, 0xBF, 0xBF}},
    {3, {0xED, 0x80, 0x80}, {0xED, 0x9F, 0xBF}},
    {3, {0xEE, 0x80, 0x80}, {0xEF, 0xBF, 0xBF}},
    {4, {0xF0, 0x90, 0x80, 0x80}, {0xF0, 0xBF, 0xBF, 0xBF}},
    {4, {0xF1, 0x80, 0x80, 0x80}, {0xF3, 0xBF, 0xBF, 0xBF}},
    {4, {0xF4, 0x80, 0x80, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF}},
};

// The code points of the text, -1 for each ill-formed part: a sequence
// that matches its form only in its first k bytes (at least one) is one
// such part of k bytes.
std::vector<long> code_points(const char* text) {
  std::vector<long> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const SequenceForm* form = nullptr;
    for (const SequenceForm& f : sequence_forms) {
      if (p[0] >= f.low[0] && p[0] <= f.high[0]) form = &f;
    }
    if (form == nullptr) {
      out.push_back(-1);
      ++p;
      continue;
    }
    int matched = 1;
    // The terminating NUL lies below the range of every following byte, so a sequence cut off by
    // the end of the text stops here without reading past it.
    while (matched < form->bytes && p[matched] >= form->low[matched] &&
           p[matched] <= form->high[matched]) {
      ++matched;
    }
    if (matched < form->bytes) {
      out.push_back(-1);
      // The byte that broke the sequence is not consumed: E2 82 41 gives one -1 for two bytes, and
      // then 'A'.
      p += matched;
      continue;
    }
    const unsigned lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // The mask strips the length marker from the first byte, and each later byte adds six bits: E2
    // 82 AC gives 2, then 130, then 8364 (U+20AC).
    long c = p[0] & lead_bits[form->bytes];
    for (int k = 1; k < form->bytes; ++k) c = c * 64 + (p[k] & 0x3F);
    out.push_back(c);
    p += form->bytes;
  }
  return out;
}

// Bit i of a table, and the field of n bits from bit i on.
int table_bit(const std::uint8_t* table, std::uint64_t i) {
  return (table[i / 8] >> (7 - i % 8)) & 1;
}

// The position is taken by reference and ends just past the field, so successive calls read
// adjacent fields, highest bit first. A width of 0 gives 0 and moves nothing.
std::uint64_t table_field(const std::uint8_t* table, std::uint64_t& i, int n) {
  std::uint64_t v = 0;
  for (int k = 0; k < n; ++k) v = v * 2 + static_cast<std::uint64_t>(table_bit(table, i++));
  return v;
}

// The glyph of code point c, or -1.
long glyph_of(const mono::Font& font, long c) {
  for (int r = 0; r < font.range_count; ++r) {
    const std::uint16_t* range = font.ranges + 4 * r;
    // A range is four 16-bit values: high and low half of its first code point, its length, and
    // its first glyph. With {1, 0xF600, 80, 200}, U+1F605 is glyph 205.
    const long first = range[0] * 65536L + range[1];
    if (c >= first && c < first + range[2]) {
      const long g = range[3] + (c - first);
      return g < font.glyph_count ? g : -1;
    }
  }
  return -1;
}

struct ReferenceGlyph {
  // A bit position in the bitmaps, not a byte offset.
  std::uint64_t offset;
  long w, h, xo, yo, advance, mode;
};

ReferenceGlyph reference_glyph(const mono::Font& font, long g) {
  const int widths[] = {font.offset_bits,   font.width_bits,   font.height_bits, font.x_offset_bits,
                        font.y_offset_bits, font.advance_bits, font.mode_bits};
  std::uint64_t header_bits = 0;
  for (int w : widths) header_bits += static_cast<std::uint64_t>(w);
  // Headers are packed without padding: if the widths add up to 37, glyph 3 starts at bit 111. The
  // reads below must keep the order of widths, because each one moves `at`.
  std::uint64_t at = static_cast<std::uint64_t>(g) * header_bits;
  ReferenceGlyph out;
  out.offset = table_field(font.headers, at, widths[0]);
  out.w = font.min_width + static_cast<long>(table_field(font.headers, at, widths[1]));
  out.h = font.min_height + static_cast<long>(table_field(font.headers, at, widths[2]));
  out.xo = font.min_x_offset + static_cast<long>(table_field(font.headers, at, widths[3]));
  out.yo = font.min_y_offset + static_cast<long>(table_field(font.headers, at, widths[4]));
  out.advance = font.min_advance + static_cast<long>(table_field(font.headers, at, widths[5]));
  out.mode = static_cast<long>(table_field(font.headers, at, widths[6]));
  return out;
}

// The glyph's w * h pixels in row-major order, 1 for ink.
std::vector<int> glyph_pixels(const mono::Font& font, const ReferenceGlyph& g) {
  const long area = g.w * g.h;
  std::vector<int> pixels;
  std::uint64_t at = g.offset;
  if (g.mode == 0) {
    for (long i = 0; i < area; ++i) pixels.push_back(table_bit(font.bitmaps, at++));
  } else if (g.mode == 1) {
    for (long row = 0; row < g.h; ++row) {
      // Every row but the first begins with a flag bit: 1 repeats the row above and stores nothing
      // more, 0 is followed by the row's own pixels. The row test comes first so that no flag is
      // read for row 0.
      if (row > 0 && table_bit(font.bitmaps, at++) == 1) {
        for (long col = 0; col < g.w; ++col) {
          pixels.push_back(pixels[static_cast<std::size_t>((row - 1) * g.w + col)]);
        }
        continue;
      }
      for (long col = 0; col < g.w; ++col) pixels.push_back(table_bit(font.bitmaps, at++));
    }
  } else if (g.mode == 2) {
    // Runs alternate between clear and ink, starting with clear, and may cross row ends.
    int ink = 0;
    while (static_cast<long>(pixels.size()) < area) {
      const int b = ink ? font.ink_run_bits : font.clear_run_bits;
      const std::uint64_t all_ones = (std::uint64_t{1} << b) - 1;
      std::uint64_t n = 0, field;
      // A field of all ones means that the run continues in the next field. With 2-bit fields, 3,
      // 3, 1 add up to 7.
      do {
        field = table_field(font.bitmaps, at, b);
        n += field;
      } while (field == all_ones);
      // Only the opening clear run may be empty, for a glyph that starts with ink. Later runs are
      // stored as one less than their length, so a sum of 7 there means 8 pixels.
      const std::uint64_t length = pixels.empty() && ink == 0 ? n : n + 1;
      for (std::uint64_t k = 0; k < length; ++k) pixels.push_back(ink);
      ink = 1 - ink;
    }
  }
  return pixels;
}

}  // namespace

int ReferenceRenderer::draw_text(int x, int y, const char* utf8, const mono::Font& font,
                                 bool color) {
  if (utf8 == nullptr) return x;
  std::int64_t pen = x;
  for (const long c : code_points(utf8)) {
    // An ill-formed part takes the glyph of U+FFFD and, if the font has none, is skipped without
    // moving the pen. Only well-formed code points fall back to the default glyph.
    long g = c < 0 ? glyph_of(font, 0xFFFD) : glyph_of(font, c);
    if (g < 0 && c >= 0 && font.default_glyph < font.glyph_count) g = font.default_glyph;
    if (g < 0) continue;
    const ReferenceGlyph glyph = reference_glyph(font, g);
    if (glyph.w > 0 && glyph.h > 0 && glyph.mode <= 2) {
      const std::vector<int> pixels = glyph_pixels(font, glyph);
      const std::int64_t left = pen + glyph.xo;
      // y is the baseline and yo the height of the glyph's bottom edge above it: y = 20, yo = -2,
      // h = 9 gives rows 13 to 21.
      const std::int64_t top = std::int64_t{y} - glyph.yo - glyph.h;
      for (long row = 0; row < glyph.h; ++row) {
        for (long col = 0; col < glyph.w; ++col) {
          if (pixels[static_cast<std::size_t>(row * glyph.w + col)] == 0) continue;
          const std::int64_t px = left + col, py = top + row;
          // This has to come before the casts, which could otherwise wrap a far-off pixel back
          // into view.
          if (px < INT_MIN || px > INT_MAX || py < INT_MIN || py > INT_MAX) continue;
          set_pixel(static_cast<int>(px), static_cast<int>(py), color);
        }
      }
    }
    // The pen moves even when nothing was drawn, so a glyph without pixels, such as a space, still
    // takes its width.
    pen += glyph.advance;
  }
  return pen > INT_MAX ? INT_MAX : pen < INT_MIN ? INT_MIN : static_cast<int>(pen);
}
