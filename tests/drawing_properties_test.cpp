// Properties that hold for every drawing operation, checked over the table
// of all of them.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "renderer/font.h"
#include "testing/operations.h"
#include "tests/canvas.h"
#include "tests/test_fonts.h"

namespace {

// Draws the operations of one shared table on small canvases and compares whole pixel results, so
// an operation added to the table is covered without a new test. The properties are clipping,
// clearing, keeping the background and leaving buffers of no size alone; a last test draws chosen
// shapes into a huge mapped buffer instead. Fresh canvases keep one case's pixels and clip from
// reaching the next. The width is no multiple of 8, so a row's pixels don't fill whole bytes.
constexpr int width = 37;
constexpr int height = 29;

struct Clip {
  int x, y, w, h;
};

// Covers clips inside, across each edge, empty, of negative width, of the full canvas and of its
// last pixel alone. {-3, -3, 10, 10} leaves columns and rows 0 to 6.
const Clip clips[] = {
    {5, 4, 20, 15},   {-3, -3, 10, 10},  {30, 20, 20, 20}, {2, 2, 0, 3},   {0, 0, width, height},
    {10, -5, 3, 100}, {-100, 7, 500, 1}, {1, 1, -4, 9},    {36, 28, 1, 1},
};

TEST(EveryOperation, clipping_equals_drawing_then_masking) {
  for (const Operation& op : all_operations()) {
    Canvas unclipped(width, height);
    op.draw(unclipped.renderer, true);
    for (const Clip& c : clips) {
      SCOPED_TRACE(op.name + ", clip (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " +
                   std::to_string(c.w) + ", " + std::to_string(c.h) + ")");
      Canvas clipped(width, height);
      clipped.renderer.set_clip_rect(c.x, c.y, c.w, c.h);
      op.draw(clipped.renderer, true);
      Canvas masked(width, height);
      for (auto [x, y] : unclipped.set_pixels()) {
        // The far edges are exclusive. With a width of 0 or -4 no x passes, so the expected canvas
        // stays blank.
        if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) {
          masked.renderer.set_pixel(x, y, true);
        }
      }
      EXPECT_EQ(clipped.region(0, 0, width, height), masked.region(0, 0, width, height));
      EXPECT_TRUE(clipped.guard_intact());
    }
  }
}

TEST(EveryOperation, clearing_clears_exactly_what_setting_sets) {
  for (const Operation& op : all_operations()) {
    if (!op.has_color) continue;
    SCOPED_TRACE(op.name);
    Canvas set(width, height);
    op.draw(set.renderer, true);
    Canvas cleared(width, height);
    // Starts with every pixel set, clears the shape, then inverts back: a drawn pixel goes 0, 1,
    // 0, 1 and an untouched one 0, 1, 1, 0, which is the picture that setting gives.
    cleared.renderer.invert_buffer();
    op.draw(cleared.renderer, false);
    cleared.renderer.invert_buffer();
    EXPECT_EQ(cleared.region(0, 0, width, height), set.region(0, 0, width, height));
    // Two blank canvases would be equal and prove nothing, so an operation must draw something
    // unless its name says it lies outside.
    if (op.name.find("wholly outside") == std::string::npos) {
      EXPECT_GT(set.count_set(), 0) << "the operation draws nothing here; pick other arguments";
    }
    EXPECT_TRUE(set.guard_intact());
    EXPECT_TRUE(cleared.guard_intact());
  }
}

TEST(EveryOperation, leaves_pixels_it_does_not_draw_alone) {
  // Drawn over a busy background, an operation changes only its own pixels.
  for (const Operation& op : all_operations()) {
    SCOPED_TRACE(op.name);
    Canvas alone(width, height);
    op.draw(alone.renderer, true);
    Canvas busy(width, height);
    for (int y = 0; y < height; ++y) {
      // Sets two of every five neighbouring pixels in a row, so shapes meet both set and clear
      // ones.
      for (int x = 0; x < width; ++x) busy.renderer.set_pixel(x, y, (x * 7 + y * 3) % 5 < 2);
    }
    Canvas background(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) background.renderer.set_pixel(x, y, busy.pixel(x, y));
    }
    op.draw(busy.renderer, true);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Drawing with true may add pixels but not clear any, hence the OR of both pictures.
        ASSERT_EQ(busy.pixel(x, y), background.pixel(x, y) || alone.pixel(x, y))
            << "pixel (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(EveryOperation, leaves_a_buffer_whose_width_or_height_is_not_positive_untouched) {
  // Two negative sides have a positive product, so testing the product alone would let -37 x -29
  // through. INT_MIN is there because negating it overflows.
  const std::pair<int, int> sizes[] = {{-37, -29},    {-8, -8},     {0, 29},       {37, 0},
                                       {-37, 29},     {37, -29},    {INT_MIN, -1}, {-1, INT_MIN},
                                       {INT_MIN, 29}, {37, INT_MIN}};
  for (auto [w, h] : sizes) {
    std::vector<std::uint8_t> bytes(256);
    // As 7 is odd, the 256 bytes all differ, so moved or overwritten bytes show up.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::uint8_t> before = bytes;
    LowLevelRenderer renderer(bytes.data(), w, h);
    for (const Operation& op : all_operations()) {
      op.draw(renderer, true);
      op.draw(renderer, false);
      ASSERT_EQ(bytes, before) << op.name << " in a " << w << " x " << h << " buffer";
    }
    renderer.clear_buffer();
    renderer.invert_buffer();
    ASSERT_EQ(bytes, before) << "clear_buffer or invert_buffer in a " << w << " x " << h
                             << " buffer";
  }
}

// A buffer of more than 2^32 bits, mapped but only touched where drawn: 4097
// rows of 2^20 pixels. Drawing reaches its first 4096 rows; the shapes that
// cross into the last row change nothing there, and nothing at the start of
// the buffer, where a bit index taken modulo 2^32 would land.
TEST(EveryOperation, reaches_the_rows_within_the_first_2_to_the_32_bits_of_a_larger_buffer) {
  constexpr int wide = 1 << 20;
  constexpr int rows = 4097;
  // Works in bytes and std::size_t: the bit count, 2^32 + 2^20, does not fit an int.
  const std::size_t size = std::size_t{wide} / 8 * rows;
  // An anonymous mapping reads as zeros, so the buffer starts blank without being cleared.
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (map == MAP_FAILED) GTEST_SKIP() << "no room to map " << size << " bytes";
  auto* bytes = static_cast<std::uint8_t*>(map);
  const std::size_t row_bytes = wide / 8;
  auto row_is_clear = [&](int y) {
    for (std::size_t i = 0; i < row_bytes; ++i) {
      if (bytes[std::size_t(y) * row_bytes + i] != 0) return false;
    }
    return true;
  };
  LowLevelRenderer renderer(bytes, wide, rows);
  // Row 4096 starts at bit 2^32, so this pixel is bit 2^32 + 5, which would wrap to pixel 5 of row
  // 0.
  renderer.set_pixel(5, rows - 1, true);
  renderer.draw_line(0, rows - 1, 3000, rows - 1, true);
  renderer.draw_line(10, rows - 20, 40, rows + 20, true);
  // Spans rows 4093 to 4100: three rows can be drawn, the others lie in or past the last row.
  renderer.draw_filled_rectangle(100, rows - 4, 50, 8, true);
  renderer.draw_circle(300, rows - 1, 6, true);
  renderer.draw_filled_circle(400, rows - 1, 6, true);
  renderer.draw_filled_ellipse(500, rows - 1, 9, 5, true);
  renderer.draw_filled_triangle(600, rows - 9, 640, rows + 9, 580, rows + 9, true);
  renderer.draw_string(700, rows - 4, "reach", 1);
  mono::draw_text(renderer, 800, rows + 2, "reach", test_fonts::sans);
  EXPECT_TRUE(row_is_clear(0)) << "a write wrapped to the start of the buffer";
  EXPECT_TRUE(row_is_clear(rows - 1)) << "a write reached the row beyond 2^32 bits";
  // Without this check, a renderer that drew nothing at all would pass.
  EXPECT_FALSE(row_is_clear(rows - 2)) << "the last row within 2^32 bits was not drawn";
  // The clip still takes in the last row, so clipping is not what keeps it blank.
  EXPECT_TRUE(renderer.is_point_in_clip_rect(5, rows - 1));
  munmap(map, size);
}

}  // namespace
