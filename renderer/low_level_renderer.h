// LowLevelRenderer draws into a packed one-bit frame buffer that belongs to
// its caller.
//
// Buffer layout: a W x H picture is one continuous run of W * H bits, row
// after row with no padding between rows. Pixel (x, y) is bit p = y * W + x,
// stored in byte p / 8 under the mask 0x80 >> (p % 8); 1 is a set pixel. The
// same layout is used for the source bitmaps of draw_bitmap. A buffer may
// also hold only a band of a display's rows, a page, drawn in the display's
// coordinates (the second constructor, and renderer/pages.h).
//
// Every drawing operation writes through set_pixel's rules: pixels outside
// the buffer, or outside the clip rectangle while one is set, are skipped.
// Only invert_buffer and clear_buffer touch the whole buffer, clip or not.
// Nothing is reported and no operation allocates. A buffer whose width or
// height is not positive is empty: no operation touches it, clear_buffer and
// invert_buffer included. A null font, bitmap or string draws nothing:
// set_font(nullptr) keeps the current font, draw_bitmap(nullptr, ...) and
// draw_string_scaled(..., nullptr, ...) do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mono {
class TextPainter;  // text in proportional fonts, renderer/font.h
struct Font;
enum class Align : std::uint8_t;
}  // namespace mono

class LowLevelRenderer {
 public:
  // One font table: glyphs for the characters 32 to 127, six column bytes
  // each, bit 0 the top row.
  using FontTable = unsigned char[96][6];

  // Binds the renderer to `buffer`, which holds at least
  // (width * height + 7) / 8 bytes and outlives the renderer. The buffer's
  // contents are left as they are. The font starts as font_acme_5_outlines,
  // clipping disabled. Drawing reaches the rows that lie within the first
  // 2^32 bits (512 MiB), which are all the rows of any smaller buffer;
  // clear_buffer and invert_buffer cover the whole buffer.
  LowLevelRenderer(std::uint8_t* buffer, int width, int height);

  // Binds the renderer to a page of a width x height display: a buffer that
  // holds only the display's rows first_row .. first_row + rows - 1, for a
  // display whose whole frame does not fit in memory. The page is packed as
  // a width x rows buffer of its own ((width * rows + 7) / 8 bytes): its bit
  // q is the display's bit first_row * width + q. Coordinates, the clip
  // rectangle and every operation stay the display's, and drawing reaches
  // only the page's rows, so the same calls drawn into each page of a set
  // that covers the display give, page after page, the pixels of one draw
  // into a full buffer. Where first_row * width is a multiple of 8 (a first
  // row that is, or a width that is) the page's bytes are the full buffer's
  // from byte first_row * width / 8 on; elsewhere the page starts inside a
  // byte of the full buffer and its first pixel moves to the top bit of its
  // first byte: concatenating the pages' pixels, width * rows bits each,
  // gives the picture (and concatenating their bytes does when every page
  // but the last holds a multiple of 8 pixels). clear_buffer and
  // invert_buffer cover the whole page, all its rows. Rows of the page that
  // are not display rows (first_row negative, or the page running past the
  // last row) lie outside the drawable window, as do rows past the page's
  // first 2^32 bits; a page wholly outside the display draws nothing, and
  // only clear_buffer and invert_buffer touch it. A display or a page
  // without positive sizes is empty: nothing touches the buffer.
  // renderer/pages.h runs the loop over the pages.
  LowLevelRenderer(std::uint8_t* buffer, int width, int height, int first_row, int rows);

  // Makes `font` the current font; nullptr keeps the current one.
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
  void draw_polygon(const std::vector<std::pair<int, int>>& points, bool color) {
    draw_polygon(points.data(), points.size(), color);
  }
  // A fan of filled triangles around the first point; nothing for fewer than
  // three points. It covers exactly the inside of outlines that are convex
  // (or whose every point can see the first point).
  void draw_filled_polygon(const std::vector<std::pair<int, int>>& points, bool color) {
    draw_filled_polygon(points.data(), points.size(), color);
  }
  // The same from `count` points at `points` (an array, say), so that code
  // without std::vector can draw polygons.
  void draw_polygon(const std::pair<int, int>* points, std::size_t count, bool color);
  void draw_filled_polygon(const std::pair<int, int>* points, std::size_t count, bool color);

  // Text in the current font, in cells 6 pixels wide and 8 high whose
  // top-left corner is the given position. Text only sets pixels: clear glyph
  // bits leave the buffer as it was. Characters 32 to 127 draw their glyph;
  // any other byte draws nothing but, in a string, still takes its cell.

  // One glyph at one-to-one size.
  void draw_char_vcol(int x, int y, char c);
  // Every character of `text`, NULs included, cell i at x + i * (6 + spacing).
  void draw_string(int x, int y, const std::string& text, int spacing = 0);
  // The characters of `text` up to its terminating NUL, which ends it, placed
  // as above; needs no std::string (nor the heap).
  void draw_string(int x, int y, const char* text, int spacing = 0);
  // One glyph with each pixel a scale x scale block; a scale below 1 draws
  // at one-to-one size.
  void draw_char_scaled(int x, int y, char c, int scale);
  // The characters of `text` up to its NUL, cell i at
  // x + i * (6 + spacing) * scale with `scale` as given (so 0 stacks the
  // characters and a negative scale runs leftwards), each glyph drawn as by
  // draw_char_scaled.
  void draw_string_scaled(int x, int y, const char* text, int scale, int spacing = 0);
  // Every character of `text`, NULs included, placed and drawn as above.
  void draw_string_scaled(int x, int y, const std::string& text, int scale, int spacing = 0);

  // Text from UTF-8 in a proportional font (renderer/font.h, which says how
  // glyphs are placed): the same as mono::draw_text and mono::draw_text_box
  // with this renderer. (x, y) is the left end of the baseline; returns the
  // pen's column after the last glyph.
  int draw_text(int x, int y, const char* utf8, const mono::Font& font, bool color = true);
  // Lines broken to fit the box and aligned in it; returns the bytes of
  // text laid out.
  int draw_text_box(int x, int y, int w, int h, const char* utf8, const mono::Font& font,
                    mono::Align horizontal, mono::Align vertical, bool color = true);

 private:
  friend class mono::TextPainter;

  // The pixels that drawing may change: the buffer, and within it the clip
  // rectangle while one is set. Half-open: columns x0 .. x1 - 1, rows
  // y0 .. y1 - 1, with int bounds, which hold it whenever it is not empty (an
  // empty one may be given as all zero).
  struct IntWindow {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
  };
  const IntWindow& int_window() const { return window; }
  // Sets the window to the clip rectangle's part of the buffer.
  void find_clipped_window();
  // Row y from column xa to column xb, and column x from row ya to row yb,
  // both ends included, in either order, for int coordinates.
  void row_run(int y, int xa, int xb, bool color);
  void column_run(int x, int ya, int yb, bool color);
  // The block of columns xa to xb and rows ya to yb, all ends included, each
  // pair in either order, for int coordinates.
  void block_run(int xa, int ya, int xb, int yb, bool color);

  // The quarters of a circle of radius r picked by `quarters` (bit k: the
  // quarter of draw_corner_arc's corner k), its centre split as a rounded
  // rectangle's corners are: the left quarters about column cx, the right
  // ones about cx + stretch_x, the upper ones about row cy, the lower ones
  // about cy + stretch_y.
  void quarter_arcs(int stretch_x, int stretch_y, int r, std::int64_t cx, std::int64_t cy,
                    unsigned quarters, bool color);
  // draw_rounded_rectangle's straight edges, for a radius already cut to
  // its range; r < 0 draws draw_rectangle's four edges, whatever the sizes.
  void rounded_edges(int x, int y, int w, int h, int r, bool color);

  // One glyph of the current font with its cell's corner at (x, y), plain
  // or magnified (where x may lie outside the int range), and the plain one
  // in the visible window, as draw_char_vcol draws it.
  void glyph(const IntWindow& w, int x, int y, char c);
  void glyph_scaled(const IntWindow& w, std::int64_t x, int y, char c, int scale);
  void visible_glyph(int x, int y, char c);
  // The scaled cells of text[i] for every i that has_char(i) accepts.
  template <class HasChar>
  void draw_scaled_cells(int x, int y, const char* text, int scale, int spacing, HasChar has_char);

  // The bit where row y starts in the buffer, as renderer_detail::row_start
  // finds it (defined with it, in renderer/bits.h).
  std::uint32_t row_bit(int y) const;

  std::uint8_t* buffer;
  int width;
  // The bit of pixel (0, 0) modulo 2^32: 0 for a full buffer, minus
  // first_row * width for a page.
  std::uint32_t zero;
  // The rows that drawing reaches: top_row .. end_row - 1, in the display's
  // coordinates (0 .. the display's height - 1 for a full buffer).
  int top_row;
  int end_row;
  int buffer_rows;  // the rows of the buffer
  const FontTable* font;
  bool clip_enabled;
  int clip_x;
  int clip_y;
  int clip_w;
  int clip_h;
  // The pixels that drawing may change, found whenever the clip rectangle
  // changes.
  IntWindow window;
};
