// Pixels, the packed layout, clipping, whole-buffer operations and bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

#include "tests/canvas.h"

namespace {

// In the packed layout an unchecked x spills into the next row: (10, 0) has bit index 0 * 10 + 10,
// which is pixel (0, 1). The bounds must therefore be tested per axis, before any index is
// computed; INT_MIN and INT_MAX would also overflow that arithmetic.
TEST(SetPixel, points_just_outside_the_buffer_change_nothing) {
  Canvas canvas(10, 3);
  const std::pair<int, int> outside[] = {{-1, 0},  {10, 0}, {0, -1},      {0, 3},
                                         {-1, -1}, {10, 3}, {INT_MIN, 0}, {0, INT_MAX}};
  for (auto [x, y] : outside) {
    canvas.renderer.set_pixel(x, y, true);
    // Counting after each point, not once at the end, lets a failure name the point that caused
    // it.
    EXPECT_EQ(canvas.count_set(), 0) << "(" << x << ", " << y << ")";
  }
  EXPECT_TRUE(canvas.guard_intact());
}

// Rows are not padded to whole bytes. Pixel (9, 0) is bit 9, giving 0x40 in byte 1, and pixel (0,
// 1) is bit 10, giving 0x20 in the same byte; together they make 0x60.
TEST(SetPixel, packs_rows_back_to_back_first_pixel_in_high_bit) {
  Canvas canvas(10, 3);
  canvas.renderer.set_pixel(9, 0, true);
  canvas.renderer.set_pixel(0, 1, true);
  EXPECT_EQ(canvas.bytes()[0], 0x00);
  EXPECT_EQ(canvas.bytes()[1], 0x60);
  EXPECT_EQ(canvas.bytes()[2], 0x00);
  EXPECT_EQ(canvas.bytes()[3], 0x00);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      .........#
      #.........
      ..........
  )"));
}

// Bit index 2 * 400 + 3 = 803 falls in byte 100 with remainder 3, and 0x80 >> 3 is 0x10.
TEST(SetPixel, wide_buffer_index_matches_the_layout) {
  Canvas canvas(400, 300);
  canvas.renderer.set_pixel(3, 2, true);
  EXPECT_EQ(canvas.bytes()[100], 0x10);
  EXPECT_EQ(canvas.count_set(), 1);
}

// Starting from all ink, clearing bit 3 takes 0x10 out of byte 0 and clearing bit 8 takes 0x80 out
// of byte 1. Neighbours sharing the byte must keep their ink.
TEST(SetPixel, clearing_touches_only_its_own_bit) {
  Canvas canvas(16, 1);
  canvas.renderer.invert_buffer();
  canvas.renderer.set_pixel(3, 0, false);
  canvas.renderer.set_pixel(8, 0, false);
  EXPECT_EQ(canvas.bytes()[0], 0xEF);
  EXPECT_EQ(canvas.bytes()[1], 0x7F);
  canvas.renderer.set_pixel(3, 0, true);
  EXPECT_EQ(canvas.bytes()[0], 0xFF);
}

TEST(WholeBuffer, invert_and_clear_cover_the_spare_bits) {
  Canvas canvas(10, 3);  // 30 pixels in 4 bytes: two spare bits
  canvas.renderer.invert_buffer();
  // Byte 3 holds only pixels 24 to 29, so 0xFF rather than 0xFC shows that whole bytes are
  // inverted.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(canvas.bytes()[i], 0xFF) << "byte " << i;
  canvas.renderer.invert_buffer();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(canvas.bytes()[i], 0x00) << "byte " << i;
  // Ink is put back first so that the clear has something to erase.
  canvas.renderer.invert_buffer();
  canvas.renderer.clear_buffer();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(canvas.bytes()[i], 0x00) << "byte " << i;
  EXPECT_TRUE(canvas.guard_intact());
}

TEST(WholeBuffer, ignores_the_clip_rectangle) {
  Canvas canvas(10, 3);
  // A rectangle of width 0 would block all drawing, so the full count below can only come from
  // ignoring it.
  canvas.renderer.set_clip_rect(2, 2, 0, 3);
  canvas.renderer.invert_buffer();
  // The inversion sets 32 bits, but the count covers only the 10 * 3 real pixels.
  EXPECT_EQ(canvas.count_set(), 30);
  canvas.renderer.clear_buffer();
  EXPECT_EQ(canvas.count_set(), 0);
}

TEST(WholeBuffer, empty_or_negative_sizes_touch_nothing) {
  for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {-3, 4}, {4, -3}}) {
    // Nonzero start values make a stray clear visible as well as a stray inversion.
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    LowLevelRenderer renderer(bytes, w, h);
    renderer.invert_buffer();
    renderer.clear_buffer();
    EXPECT_EQ(bytes[0], 1) << w << " x " << h;
    EXPECT_EQ(bytes[3], 4) << w << " x " << h;
  }
}

TEST(WholeBuffer, negative_by_negative_sizes_clear_and_invert_bytes) {
  // Both sizes negative make a positive product; the smallest one makes 2^31.
  const std::pair<int, int> sizes[] = {{-8, -8},      {-1, -1},           {INT_MIN, -1},
                                       {-1, INT_MIN}, {INT_MIN, INT_MIN}, {-3, 0}};
  // Every byte must keep its value. A size check on the product alone would let -8 x -8 through as
  // 64 pixels, or 8 bytes, so the sign of each side matters.
  for (auto [w, h] : sizes) {
    std::uint8_t bytes[64];
    // The values 1 to 64 include neither 0 nor 0xFF, so a clear, with or without the inversion
    // after it, would change any byte it reached.
    for (int i = 0; i < 64; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    LowLevelRenderer renderer(bytes, w, h);
    renderer.clear_buffer();
    renderer.invert_buffer();
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(bytes[i], i + 1) << "byte " << i << " of a " << w << " x " << h << " buffer";
    }
  }
}

// Every clip rectangle of a small domain, each point of a wider one: a pixel
// changes exactly when it lies in the buffer and in the rectangle.
TEST(Clip, set_pixel_respects_buffer_and_rectangle_exhaustively) {
  constexpr int bw = 5;
  constexpr int bh = 4;
  // The ranges take in rectangles that start before, inside and just past the buffer, with
  // negative, zero and oversized extents.
  for (int cx = -3; cx <= 5; ++cx) {
    for (int cy = -3; cy <= 4; ++cy) {
      for (int cw = -2; cw <= 7; ++cw) {
        for (int ch = -2; ch <= 6; ++ch) {
          Canvas canvas(bw, bh);
          canvas.renderer.set_clip_rect(cx, cy, cw, ch);
          // Points outside the buffer are drawn too: if (5, 0) were not rejected, it would land on
          // bit 5, which is pixel (0, 1).
          for (int y = -2; y < bh + 2; ++y) {
            for (int x = -2; x < bw + 2; ++x) canvas.renderer.set_pixel(x, y, true);
          }
          for (int y = 0; y < bh; ++y) {
            for (int x = 0; x < bw; ++x) {
              // The rectangle is half-open: cx = -3 with cw = 5 covers x from -3 to 1, leaving
              // columns 0 and 1. A zero or negative extent contains no point, so it blocks
              // everything.
              bool inside = x >= cx && x < cx + cw && y >= cy && y < cy + ch;
              ASSERT_EQ(canvas.pixel(x, y), inside)
                  << "clip (" << cx << ", " << cy << ", " << cw << ", " << ch << ") pixel (" << x
                  << ", " << y << ")";
            }
          }
          ASSERT_TRUE(canvas.guard_intact());
        }
      }
    }
  }
}

TEST(Clip, point_test_follows_the_clip_state) {
  Canvas canvas(10, 10);
  LowLevelRenderer& r = canvas.renderer;
  EXPECT_FALSE(r.is_clipping_enabled());
  EXPECT_TRUE(r.is_point_in_clip_rect(INT_MIN, INT_MAX));
  EXPECT_TRUE(r.is_point_in_clip_rect(-1000, 5));

  // This covers x from 2 to 5 and y from 3 to 7; the rejected points below lie one step past the
  // right, bottom and left edges.
  r.set_clip_rect(2, 3, 4, 5);
  EXPECT_TRUE(r.is_clipping_enabled());
  EXPECT_TRUE(r.is_point_in_clip_rect(2, 3));
  EXPECT_TRUE(r.is_point_in_clip_rect(5, 7));
  EXPECT_FALSE(r.is_point_in_clip_rect(6, 7));
  EXPECT_FALSE(r.is_point_in_clip_rect(5, 8));
  EXPECT_FALSE(r.is_point_in_clip_rect(1, 3));
  // The point test does not look at the buffer bounds.
  r.set_clip_rect(-50, -50, 100, 100);
  EXPECT_TRUE(r.is_point_in_clip_rect(-20, 40));

  r.reset_clip_rect();
  EXPECT_FALSE(r.is_clipping_enabled());
  // y = 400 lies outside the previous rectangle, so this passes only if the reset really dropped
  // it.
  EXPECT_TRUE(r.is_point_in_clip_rect(-20, 400));
}

// A full-size all-ink source: drawing it fills everything that may be drawn.
void fill_with_bitmap(Canvas& canvas) {
  // Source rows are packed without padding, like the buffer's, so a source of the canvas's size
  // needs just as many bytes.
  std::vector<std::uint8_t> ones(static_cast<std::size_t>(canvas.byte_count()), 0xFF);
  canvas.renderer.draw_bitmap(ones.data(), 0, 0, canvas.width(), canvas.height(), false);
}

TEST(Clip, rectangle_reaching_outside_the_buffer_keeps_writes_inside) {
  Canvas canvas(6, 5);
  // The rectangle spans -2 to 2 on both axes, of which only 0 to 2 lies in the buffer.
  canvas.renderer.set_clip_rect(-2, -2, 5, 5);
  fill_with_bitmap(canvas);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      ###...
      ###...
      ###...
      ......
      ......
  )"));
  EXPECT_TRUE(canvas.guard_intact());
}

TEST(Clip, empty_rectangle_blocks_drawing_until_reset) {
  Canvas canvas(6, 5);
  // An empty rectangle still counts as clipping; it must not be taken to mean that no clip is set.
  canvas.renderer.set_clip_rect(2, 2, 0, 3);
  fill_with_bitmap(canvas);
  canvas.renderer.set_pixel(2, 2, true);
  EXPECT_EQ(canvas.count_set(), 0);

  canvas.renderer.reset_clip_rect();
  fill_with_bitmap(canvas);
  EXPECT_EQ(canvas.count_set(), 30);
}

TEST(Clip, a_new_rectangle_replaces_the_old_one) {
  Canvas canvas(6, 5);
  canvas.renderer.set_clip_rect(0, 0, 2, 2);
  // The two rectangles are disjoint: intersecting them would leave nothing to draw, and joining
  // them would also ink the top left corner.
  canvas.renderer.set_clip_rect(4, 3, 2, 2);
  fill_with_bitmap(canvas);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      ......
      ......
      ......
      ....##
      ....##
  )"));
}

// 3 x 3 source, rows "#.#", "...", "#..": the bytes 0xA0 0x80.
const std::uint8_t corner_source[] = {0xA0, 0x80};

TEST(DrawBitmap, draws_ink_or_inverted_ink_at_its_place) {
  Canvas plain(5, 5);
  // The source's third row straddles its two bytes: bits 6 and 7 are clear and bit 8, the high bit
  // of 0x80, is set, so its ink lands in the right-hand column, at (3, 3).
  plain.renderer.draw_bitmap(corner_source, 1, 1, 3, 3, false);
  EXPECT_TRUE(plain.shows(0, 0, R"(
      .....
      .#.#.
      .....
      ...#.
      .....
  )"));

  Canvas inverted(5, 5);
  inverted.renderer.draw_bitmap(corner_source, 1, 1, 3, 3, true);
  EXPECT_TRUE(inverted.shows(0, 0, R"(
      .....
      ..#..
      .###.
      .##..
      .....
  )"));
}

// The pictures show the top rows; the counts say the rows below are clear.
TEST(DrawBitmap, partly_outside_shows_the_matching_part) {
  Canvas plain(5, 5);
  // Source column 0 and row 0 fall off the canvas, so source pixel (2, 2) lands at (1, 1). The
  // clipped part must be skipped in the source as well, not just in the target.
  plain.renderer.draw_bitmap(corner_source, -1, -1, 3, 3, false);
  EXPECT_TRUE(plain.shows(0, 0, R"(
      .....
      .#...
      .....
  )"));
  EXPECT_EQ(plain.count_set(), 1);

  Canvas inverted(5, 5);
  inverted.renderer.draw_bitmap(corner_source, -1, -1, 3, 3, true);
  EXPECT_TRUE(inverted.shows(0, 0, R"(
      ##...
      #....
      .....
  )"));
  // Four source pixels remain visible and one of them is set, so inverting inks the other three.
  EXPECT_EQ(inverted.count_set(), 3);

  Canvas right(5, 5);
  right.renderer.draw_bitmap(corner_source, 3, 3, 3, 3, true);
  EXPECT_TRUE(right.shows(3, 3, R"(
      .#
      ##
  )"));
  EXPECT_TRUE(right.guard_intact());
}

// Drawing only adds ink: source pixels that are not drawn leave the target as it was, whichever
// way invert is set.
TEST(DrawBitmap, never_clears_pixels) {
  for (bool invert : {false, true}) {
    Canvas canvas(5, 5);
    canvas.renderer.invert_buffer();
    canvas.renderer.draw_bitmap(corner_source, 1, 1, 3, 3, invert);
    EXPECT_EQ(canvas.count_set(), 25) << "invert " << invert;
  }
}

TEST(DrawBitmap, empty_sizes_draw_nothing_and_read_no_source) {
  Canvas canvas(5, 5);
  const std::pair<int, int> sizes[] = {{0, 3}, {3, 0}, {-1, 3}, {3, -1}, {0, 0}, {-4, -4}};
  for (auto [w, h] : sizes) {
    // A null source would fault on the first read.
    canvas.renderer.draw_bitmap(nullptr, 1, 1, w, h, true);
    EXPECT_EQ(canvas.count_set(), 0) << w << " x " << h;
  }
}

// A buffer whose width or height is not positive has a window that ends
// left of or above its start; a bitmap that starts further out and reaches
// past 0 must still find nothing to draw.
TEST(DrawBitmap, reaching_across_an_empty_buffer_draws_nothing) {
  std::uint8_t source[32];
  std::memset(source, 0xFF, sizeof source);
  const std::pair<int, int> sizes[] = {{-8, -8}, {0, 8}, {8, 0}, {-8, 8}, {8, -8}};
  for (auto [width, height] : sizes) {
    std::uint8_t bytes[64] = {};
    LowLevelRenderer renderer(bytes, width, height);
    // The bitmap spans x from -10 to 2 and y from -10 to 0, so it covers the origin while starting
    // before -8, the end of the negative windows.
    for (bool invert : {false, true}) renderer.draw_bitmap(source, -10, -10, 13, 11, invert);
    EXPECT_EQ(std::count(std::begin(bytes), std::end(bytes), 0), 64) << width << " x " << height;
  }
}

TEST(DrawBitmap, obeys_the_clip_rectangle) {
  Canvas canvas(6, 4);
  // Columns 1 to 3 and rows 1 to 2 stay open, so the bitmap is cut on all four sides.
  canvas.renderer.set_clip_rect(1, 1, 3, 2);
  fill_with_bitmap(canvas);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      ......
      .###..
      .###..
      ......
  )"));
}

}  // namespace
