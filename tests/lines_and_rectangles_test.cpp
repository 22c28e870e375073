// Lines, rectangles, rounded rectangles and corner arcs, pixel by pixel.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "renderer/octant_walk.h"
#include "testing/calls.h"
#include "tests/canvas.h"
#include "tests/reference/reference_renderer.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Holds the canvas's list in one variable so that begin and end belong to the same container. The
// set makes comparisons with hand-written pixels independent of the order in which they are
// listed.
Pixels set_of(const Canvas& canvas) {
  auto list = canvas.set_pixels();
  return Pixels(list.begin(), list.end());
}

TEST(DrawLine, a_line_whose_ends_coincide_is_one_pixel) {
  Canvas canvas(10, 10);
  canvas.renderer.draw_line(4, 7, 4, 7, true);
  EXPECT_EQ(set_of(canvas), (Pixels{{4, 7}}));
}

// At step k the minor offset is floor((2ak + b) / 2b), with b the larger and a the smaller
// difference. For (0, 0) to (5, 2) that is floor((4k + 5) / 10), so the rows for k = 0 to 5 are 0,
// 0, 1, 1, 2, 2, as in the first picture.
TEST(DrawLine, slanted_lines_step_as_bresenham) {
  Canvas gentle(8, 5);
  gentle.renderer.draw_line(0, 0, 5, 2, true);
  EXPECT_TRUE(gentle.shows(0, 0, R"(
      ##......
      ..##....
      ....##..
  )"));

  Canvas steeper(8, 5);
  steeper.renderer.draw_line(0, 0, 6, 4, true);
  EXPECT_TRUE(steeper.shows(0, 0, R"(
      #.......
      .##.....
      ...#....
      ....##..
      ......#.
  )"));
}

// An exact half is rounded away from the start of the line, so swapping the ends moves the pixel
// at the tie. From (0, 0) to (4, 1) the tie is at k = 2, where (2 * 2 + 4) / 8 is 1: drawn
// forward, column 2 is already in row 1; drawn backward, it is already in row 0.
TEST(DrawLine, slanted_pixels_depend_on_the_direction) {
  Canvas forward(6, 2);
  forward.renderer.draw_line(0, 0, 4, 1, true);
  EXPECT_TRUE(forward.shows(0, 0, R"(
      ##....
      ..###.
  )"));

  Canvas backward(6, 2);
  backward.renderer.draw_line(4, 1, 0, 0, true);
  EXPECT_TRUE(backward.shows(0, 0, R"(
      ###...
      ...##.
  )"));

  // The shortest line with a tie: its middle step k = 1 gives (2 + 2) / 4 = 1, so column 1 takes
  // the row of the far end in either direction.
  Canvas short_forward(3, 2);
  short_forward.renderer.draw_line(0, 0, 2, 1, true);
  EXPECT_EQ(set_of(short_forward), (Pixels{{0, 0}, {1, 1}, {2, 1}}));
  Canvas short_backward(3, 2);
  short_backward.renderer.draw_line(2, 1, 0, 0, true);
  EXPECT_EQ(set_of(short_backward), (Pixels{{2, 1}, {1, 0}, {0, 0}}));
}

// With a minor difference of 0 there is no half to round, so here, unlike on slanted lines,
// direction must not matter.
TEST(DrawLine, axis_lines_are_the_same_in_both_directions) {
  const int lines[][4] = {{1, 2, 8, 2}, {3, 0, 3, 6}, {0, 0, 9, 0}, {9, 6, 9, 0}};
  for (const auto& l : lines) {
    Canvas forward(10, 7);
    Canvas backward(10, 7);
    forward.renderer.draw_line(l[0], l[1], l[2], l[3], true);
    backward.renderer.draw_line(l[2], l[3], l[0], l[1], true);
    EXPECT_EQ(forward.set_pixels(), backward.set_pixels())
        << "(" << l[0] << ", " << l[1] << ") to (" << l[2] << ", " << l[3] << ")";
    // One of the two differences is 0, so the sum is the line's extent, and the 1 counts both
    // ends: (1, 2) to (8, 2) gives 7 + 0 + 1 = 8 pixels.
    int length = std::abs(l[2] - l[0]) + std::abs(l[3] - l[1]) + 1;
    EXPECT_EQ(forward.count_set(), length);
  }
}

// The rounding must be counted from the real start, not from where the line enters the buffer.
// Here a = 7 and b = 14, so the offset is floor((k + 1) / 2). Column 0 is step 5 with offset 3,
// hence row -2 + 3 = 1, and column 2 is step 7 with offset 4, hence row 2.
TEST(DrawLine, line_visible_part_matches_unclipped_walk) {
  Canvas canvas(10, 10);
  canvas.renderer.draw_line(-5, -2, 9, 5, true);
  EXPECT_EQ(
      set_of(canvas),
      (Pixels{{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 4}, {8, 5}, {9, 5}}));
  EXPECT_TRUE(canvas.guard_intact());
}

// The pixels of a line inside columns x_lo .. x_hi - 1 and rows
// y_lo .. y_hi - 1, from the closed form of its walk: at step k from its
// start, b the major and a the minor difference, the minor offset is
// floor((2ak + b) / 2b). With ak = Q b + R that is Q + (2R >= b), which 64
// bits hold for any int ends.
Pixels closed_form_line(int x0, int y0, int x1, int y1, int x_lo, int y_lo, int x_hi, int y_hi) {
  // The operands are widened before the subtraction because the difference of two ints can reach
  // 4294967295, which an int cannot hold.
  const std::int64_t ax = std::int64_t{x1} > x0 ? std::int64_t{x1} - x0 : std::int64_t{x0} - x1;
  const std::int64_t ay = std::int64_t{y1} > y0 ? std::int64_t{y1} - y0 : std::int64_t{y0} - y1;
  // On an exact diagonal the choice of axis makes no difference: a equals b, so the offset t
  // equals k either way.
  const bool x_major = ax >= ay;
  const std::int64_t b = x_major ? ax : ay;
  const std::int64_t a = x_major ? ay : ax;
  const std::int64_t m0 = x_major ? x0 : y0;
  // The sign is -1 as well when the two major coordinates are equal. That does no harm, because b
  // is then 0 and the one step accepted is k = 0. In the same way sn is multiplied by t = 0 when
  // the minor coordinates are equal.
  const std::int64_t sm = (x_major ? x0 < x1 : y0 < y1) ? 1 : -1;
  const std::int64_t n0 = x_major ? y0 : x0;
  const std::int64_t sn = (x_major ? y0 < y1 : x0 < x1) ? 1 : -1;
  Pixels out;
  // Loops over the window's columns or rows instead of the line's steps, so the work depends on
  // the window's size even when the line is four billion pixels long.
  for (std::int64_t m = x_major ? x_lo : y_lo; m < (x_major ? x_hi : y_hi); ++m) {
    // Finds the step at which the walk reaches m. A negative k lies before the start of the line
    // and a k above b lies past its end, so neither has a pixel.
    const std::int64_t k = sm > 0 ? m - m0 : m0 - m;
    if (k < 0 || k > b) continue;
    std::int64_t t = 0;
    // A line whose ends coincide has b = 0 and would divide by zero; its single step keeps the
    // offset 0.
    if (b > 0) {
      // Both factors can be 2^32 - 1, and their product fits in 64 unsigned bits but not in 64
      // signed ones. Doubling it could overflow even the unsigned type, which is why the quotient
      // and remainder are taken first and just the remainder is doubled.
      const std::uint64_t ak = static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(k);
      const auto ub = static_cast<std::uint64_t>(b);
      // For a = 2, b = 5 and k = 2, ak is 4: the quotient is 0, the remainder is 4, and 2 * 4 >= 5
      // adds 1. That agrees with floor((2 * 4 + 5) / 10) = 1.
      t = static_cast<std::int64_t>(ak / ub + (2 * (ak % ub) >= ub ? 1 : 0));
    }
    const std::int64_t n = n0 + sn * t;
    const std::int64_t x = x_major ? m : n;
    const std::int64_t y = x_major ? n : m;
    // The major coordinate is in range by the loop, so in effect this tests the minor one. It also
    // has to come before the casts, since x and y are 64-bit values until the window bounds them.
    if (x >= x_lo && x < x_hi && y >= y_lo && y < y_hi) {
      out.insert({static_cast<int>(x), static_cast<int>(y)});
    }
  }
  return out;
}

// Draws the line with the reference renderer into a zeroed bit buffer and collects the bits that
// are set, giving the same kind of set as closed_form_line over the window 0, 0 to width, height.
Pixels reference_line(int x0, int y0, int x1, int y1, int width, int height) {
  // One bit per pixel, rounded up to whole bytes over the whole buffer and not per row: 37 x 29 is
  // 1073 bits, so 135 bytes.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>((width * height + 7) / 8));
  ReferenceRenderer reference(bytes.data(), width, height);
  reference.draw_line(x0, y0, x1, y1, true);
  Pixels out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows follow each other without padding, and the leftmost pixel of a byte is its highest
      // bit. With width 37, pixel (0, 1) has p = 37: byte 4, shifted right by 7 - 5 = 2.
      const int p = y * width + x;
      if ((bytes[static_cast<std::size_t>(p / 8)] >> (7 - p % 8)) & 1) out.insert({x, y});
    }
  }
  return out;
}

// Ties the formula to the stepping reference on lines short enough to walk, so that the test after
// it can use the formula alone for lines that are not. The ends range well beyond the 37 x 29
// window on all sides, which also covers lines that start, end or lie wholly outside it.
TEST(DrawLine, the_closed_form_of_the_walk_is_the_reference_walk) {
  calls::Random random(11);
  for (int i = 0; i < 3000; ++i) {
    const int x0 = random.range(-60, 60), y0 = random.range(-60, 60);
    const int x1 = random.range(-60, 60), y1 = random.range(-60, 60);
    ASSERT_EQ(closed_form_line(x0, y0, x1, y1, 0, 0, 37, 29),
              reference_line(x0, y0, x1, y1, 37, 29))
        << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
  }
}

// Lines far longer than any walk step by step could follow: their visible
// pixels, in both colours, in buffers whose rows start on a byte and ones
// whose rows do not, with and without a clip rectangle.
TEST(DrawLine, lines_with_ends_anywhere_in_the_int_range_show_their_closed_form) {
  struct Line {
    int x0, y0, x1, y1;
  };
  // The first two lines have equal differences of 2^32 - 1, the largest there are. The line from
  // (-100000, 3) to (100000, 4) changes row exactly at column 0: there k = 100000 and (200000 +
  // 200000) / 400000 is 1, so an error of one step in the entry point would show.
  std::vector<Line> lines = {
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
      {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
      {INT32_MIN, 0, INT32_MAX, 299},
      {INT32_MAX, 299, INT32_MIN, 0},
      {INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX},
      {0, INT32_MIN, 37, INT32_MAX},
      {20, INT32_MAX, 3, INT32_MIN},
      {-1000000000, 7, 1000000000, 20},
      {-100000, 3, 100000, 4},
      {5, -2000000000, 6, 2000000000},
  };
  // Lines through a point of the buffer, with far ends on either side.
  calls::Random random(5);
  for (int i = 0; i < 400; ++i) {
    const int px = random.range(0, 399), py = random.range(0, 299);
    const int scale = random.chance(50) ? 1 << 30 : random.range(1, 100000);
    const int fx = random.range(-scale, scale), fy = random.range(-scale, scale);
    // The two ends lie at equal and opposite offsets, so (px, py) is the exact midpoint and the
    // line is sure to cross the 400 x 300 buffer. Halving fx and fy keeps the ends within about
    // 2^29 of that point, far from overflowing an int.
    lines.push_back({px + fx / 2, py + fy / 2, px - fx / 2, py - fy / 2});
  }
  struct Setup {
    int width, height;
    bool clip;
  };
  for (const Setup setup :
       {Setup{400, 300, false}, Setup{37, 29, false}, Setup{400, 300, true}, Setup{37, 29, true}}) {
    for (const Line& l : lines) {
      for (const bool color : {true, false}) {
        Canvas canvas(setup.width, setup.height);
        // Clearing shows only on pixels that are set, so the buffer is filled first. The fill must
        // precede set_clip_rect: under the clip it would leave the pixels outside unset, and the
        // loop below would count those as drawn.
        if (!color) canvas.renderer.draw_filled_rectangle(0, 0, setup.width, setup.height, true);
        int x_lo = 0, y_lo = 0, x_hi = setup.width, y_hi = setup.height;
        if (setup.clip) {
          x_lo = 3, y_lo = 2, x_hi = setup.width - 5, y_hi = setup.height - 4;
          // The clip call takes a width and height, while the closed form takes exclusive upper
          // bounds. For the 37 x 29 buffer the columns are 3 to 31, passed as x = 3 and width 29.
          canvas.renderer.set_clip_rect(x_lo, y_lo, x_hi - x_lo, y_hi - y_lo);
        }
        canvas.renderer.draw_line(l.x0, l.y0, l.x1, l.y1, color);
        Pixels drawn;
        for (int y = 0; y < setup.height; ++y) {
          for (int x = 0; x < setup.width; ++x) {
            // Looks at the whole buffer and not just the clip rectangle, so a pixel changed
            // outside the clip appears in the set and fails the comparison.
            if (canvas.pixel(x, y) == color) drawn.insert({x, y});
          }
        }
        ASSERT_EQ(drawn, closed_form_line(l.x0, l.y0, l.x1, l.y1, x_lo, y_lo, x_hi, y_hi))
            << "(" << l.x0 << ", " << l.y0 << ") to (" << l.x1 << ", " << l.y1 << "), "
            << setup.width << " x " << setup.height << (setup.clip ? " clipped" : "")
            << (color ? "" : ", cleared");
        ASSERT_TRUE(canvas.guard_intact());
      }
    }
  }
}

// The pictures show the part of the canvas around the rectangle; the counts
// say nothing is drawn outside it.
TEST(DrawRectangle, small_zero_and_negative_sizes) {
  Canvas one(4, 4);
  one.renderer.draw_rectangle(1, 1, 1, 1, true);
  EXPECT_EQ(set_of(one), (Pixels{{1, 1}}));

  Canvas column(4, 5);
  column.renderer.draw_rectangle(1, 1, 1, 3, true);
  EXPECT_EQ(set_of(column), (Pixels{{1, 1}, {1, 2}, {1, 3}}));

  // The edges lie at x and x + w - 1, in whichever order. A size of 0 puts the far edge one pixel
  // before the near one, at 9, so the result is a 2 x 2 block and not an empty shape.
  Canvas zero(14, 14);
  zero.renderer.draw_rectangle(10, 10, 0, 0, true);
  EXPECT_TRUE(zero.shows(8, 8, R"(
      ....
      .##.
      .##.
      ....
  )"));
  EXPECT_EQ(zero.count_set(), 4);

  // The width of 3 spans columns 10 to 12 as usual, while the height of 0 gives rows 9 and 10: 2 *
  // 3 = 6 pixels.
  Canvas flat(14, 14);
  flat.renderer.draw_rectangle(10, 10, 3, 0, true);
  EXPECT_TRUE(flat.shows(9, 8, R"(
      .....
      .###.
      .###.
      .....
  )"));
  EXPECT_EQ(flat.count_set(), 6);

  // With w = -3 the far column is 10 - 3 - 1 = 6, so columns 6 to 10 are covered, five and not
  // three. The rows 10 and 11 are both edges, which makes 10 pixels.
  Canvas negative(14, 14);
  negative.renderer.draw_rectangle(10, 10, -3, 2, true);
  EXPECT_TRUE(negative.shows(5, 9, R"(
      .......
      .#####.
      .#####.
      .......
  )"));
  EXPECT_EQ(negative.count_set(), 10);
}

// Edges whose coordinates lie beyond the int range are off every buffer:
// only the near edges show, from the corner to the buffer's border.
TEST(DrawRectangle, far_edges_beyond_the_int_range) {
  // The right edge is at 2 + 2147483647 - 1 = 2147483648, one more than an int can hold. If that
  // sum wrapped to a negative number, the top edge would run left instead of right.
  Canvas huge(6, 5);
  huge.renderer.draw_rectangle(2, 1, INT32_MAX, INT32_MAX, true);
  EXPECT_TRUE(huge.shows(0, 0, R"(
      ......
      ..####
      ..#...
      ..#...
      ..#...
  )"));

  // Negative sizes put the far edges at column -2147483646 and row -2147483647, so the near edges
  // run from (3, 2) to the left and upwards until the buffer ends.
  Canvas backwards(6, 5);
  backwards.renderer.draw_rectangle(3, 2, INT32_MIN, INT32_MIN, true);
  EXPECT_TRUE(backwards.shows(0, 0, R"(
      ...#..
      ...#..
      ####..
      ......
      ......
  )"));
}

TEST(DrawRectangle, outline_of_an_ordinary_rectangle) {
  Canvas canvas(7, 5);
  canvas.renderer.draw_rectangle(1, 1, 5, 3, true);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      .......
      .#####.
      .#...#.
      .#####.
      .......
  )"));
}

TEST(DrawFilledRectangle, rows_and_their_widths) {
  Canvas canvas(8, 5);
  canvas.renderer.draw_filled_rectangle(1, 1, 5, 3, true);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      ........
      .#####..
      .#####..
      .#####..
      ........
  )"));

  // Height is not treated like width: a filled rectangle of zero or negative height draws nothing,
  // whereas the outline in the tests above does draw.
  for (int h : {0, -1, -7}) {
    Canvas none(8, 5);
    none.renderer.draw_filled_rectangle(1, 1, 5, h, true);
    EXPECT_EQ(none.count_set(), 0) << "h = " << h;
  }

  // A width of 0 covers the columns from 4 to 4 + 0 - 1 = 3, so each row is two pixels wide.
  Canvas zero_width(8, 5);
  zero_width.renderer.draw_filled_rectangle(4, 1, 0, 2, true);
  EXPECT_TRUE(zero_width.shows(0, 0, R"(
      ........
      ...##...
      ...##...
      ........
  )"));

  // The far column is 4 - 2 - 1 = 1, so the rows cover columns 1 to 4, four pixels for a width of
  // -2.
  Canvas negative_width(8, 5);
  negative_width.renderer.draw_filled_rectangle(4, 1, -2, 2, true);
  EXPECT_TRUE(negative_width.shows(0, 0, R"(
      ........
      .####...
      .####...
      ........
  )"));
}

// The sizes start at 1 because the two shapes part below that: a negative height leaves the
// rounded outline empty, as zero_and_negative_sizes checks, while the plain outline still needs no
// positive width to draw.
TEST(DrawRoundedRectangle, radius_zero_or_negative_is_the_plain_outline) {
  for (int w = 1; w <= 6; ++w) {
    for (int h = 1; h <= 6; ++h) {
      for (int r : {0, -1, -5}) {
        Canvas rounded(10, 10);
        Canvas plain(10, 10);
        rounded.renderer.draw_rounded_rectangle(2, 2, w, h, r, true);
        plain.renderer.draw_rectangle(2, 2, w, h, true);
        EXPECT_EQ(rounded.set_pixels(), plain.set_pixels()) << w << " x " << h << " r " << r;
      }
    }
  }
}

TEST(DrawRoundedRectangle, corners_and_radius_clamps) {
  // The arc centres lie r inside the sides. For 3 x 3 with r = 1 all four fall on (2, 2), leaving
  // the four pixels one step away from it and no straight edge beyond them.
  Canvas three(5, 5);
  three.renderer.draw_rounded_rectangle(1, 1, 3, 3, 1, true);
  EXPECT_TRUE(three.shows(0, 0, R"(
      .....
      ..#..
      .#.#.
      ..#..
      .....
  )"));

  Canvas five(7, 7);
  five.renderer.draw_rounded_rectangle(1, 1, 5, 5, 2, true);
  EXPECT_TRUE(five.shows(0, 0, R"(
      .......
      ...#...
      ..#.#..
      .#...#.
      ..#.#..
      ...#...
      .......
  )"));

  // Half the side is 1, so the left-hand centres are in column 1 + 1 = 2 and the right-hand ones
  // in column 2 - 1 = 1. The arcs cross over each other and fill the square.
  Canvas two(4, 4);
  two.renderer.draw_rounded_rectangle(1, 1, 2, 2, 3, true);  // r clamps to 1
  EXPECT_TRUE(two.shows(0, 0, R"(
      ....
      .##.
      .##.
      ....
  )"));

  // r clamps to 3: the right-hand arcs' centres lie one column left of the
  // left-hand ones (and likewise for rows), so the four arcs overlap.
  Canvas six(8, 8);
  six.renderer.draw_rounded_rectangle(1, 1, 6, 6, 10, true);
  EXPECT_TRUE(six.shows(0, 0, R"(
      ........
      ...##...
      ...##...
      .##..##.
      .##..##.
      ...##...
      ...##...
      ........
  )"));

  // The straight edges run from x + r to right - r, both included: columns 1 + 3 = 4 to 12 - 3 = 9
  // at the top and bottom, and rows 4 to 5 at the sides.
  Canvas wide(14, 10);
  wide.renderer.draw_rounded_rectangle(1, 1, 12, 8, 3, true);
  EXPECT_TRUE(wide.shows(0, 0, R"(
      ..............
      ....######....
      ...#......#...
      ..#........#..
      .#..........#.
      .#..........#.
      ..#........#..
      ...#......#...
      ....######....
      ..............
  )"));
}

TEST(DrawRoundedRectangle, zero_and_negative_sizes) {
  for (int r : {-2, 0, 1, 3, 100}) {
    Canvas zero_width(6, 8);
    // The two sides fall in columns 2 and 2 + 0 - 1 = 1. There is no width to round, so the
    // picture is the same for every r in the list, even 100.
    zero_width.renderer.draw_rounded_rectangle(2, 1, 0, 5, r, true);
    EXPECT_TRUE(zero_width.shows(0, 0, R"(
        ......
        .##...
        .##...
        .##...
        .##...
        .##...
        ......
    )")) << "r = "
         << r;
    // Both calls share a canvas because neither may draw anything: a negative height leaves the
    // shape empty whatever the width and radius.
    Canvas both(6, 8);
    both.renderer.draw_rounded_rectangle(3, 3, 0, -2, r, true);
    both.renderer.draw_rounded_rectangle(3, 3, -4, -4, r, true);
    EXPECT_EQ(both.count_set(), 0) << "r = " << r;
  }
}

TEST(DrawCornerArc, each_code_draws_its_quarter) {
  const Pixels lower_right = {{5, 0}, {0, 5}, {4, 1}, {1, 4}, {4, 2}, {2, 4}, {3, 3}};
  // The position in this table is the corner code: 0 is lower right, 1 upper right, 2 upper left
  // and 3 lower left, with y growing downwards.
  const std::pair<int, int> signs[] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  for (int corner = 0; corner < 4; ++corner) {
    Canvas canvas(13, 13);
    canvas.renderer.draw_corner_arc(6, 6, 5, corner, true);
    Pixels want;
    // Mirrors the lower right quarter by the signs of the corner. For code 1 the offset (4, 1)
    // becomes the pixel (6 + 4, 6 - 1) = (10, 5).
    for (auto [ox, oy] : lower_right) {
      want.insert({6 + signs[corner].first * ox, 6 + signs[corner].second * oy});
    }
    EXPECT_EQ(set_of(canvas), want) << "corner " << corner;
  }
}

TEST(DrawCornerArc, small_and_degenerate_radii) {
  Canvas r2(6, 6);
  r2.renderer.draw_corner_arc(1, 1, 2, 0, true);
  EXPECT_EQ(set_of(r2), (Pixels{{3, 1}, {1, 3}, {2, 2}}));

  // A radius of 0 still draws the centre pixel, so it is not handled like a negative radius.
  Canvas r0(6, 6);
  r0.renderer.draw_corner_arc(2, 3, 0, 1, true);
  EXPECT_EQ(set_of(r0), (Pixels{{2, 3}}));

  // A negative radius and codes outside 0 to 3 draw nothing. The last call combines a bad code
  // with radius 0, where a valid code would have set the centre.
  Canvas none(6, 6);
  none.renderer.draw_corner_arc(3, 3, -1, 0, true);
  none.renderer.draw_corner_arc(3, 3, 2, 4, true);
  none.renderer.draw_corner_arc(3, 3, 2, -1, true);
  none.renderer.draw_corner_arc(3, 3, 0, 7, true);
  EXPECT_EQ(none.count_set(), 0);
}

// Rounded rectangles and corner arcs of radii up to the int range's, placed
// so that one corner's arc crosses a small buffer (or a clip rectangle in
// it), against a model in 64 bits: each corner's octant walk over the steps
// that can reach the window, and the edges pixel by pixel.
TEST(DrawRoundedRectangle, huge_shapes_match_the_corner_by_corner_walk) {
  constexpr double pi = 3.141592653589793;
  constexpr int width = 40, height = 30;
  const std::pair<int, int> signs[] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  calls::Random random(17);
  for (int trial = 0; trial < 400; ++trial) {
    const bool rectangle = random.chance(60);
    // Rectangle radii stop at 2^30 - 1 so that 2 * r, the smallest side used below, still fits in
    // an int. A lone arc has no such bound and goes up to INT_MAX.
    const int r = random.chance(20) ? random.range(1, 3000)
                                    : random.range(3000, rectangle ? (1 << 30) - 1 : INT_MAX);
    const int corner = random.range(0, 3);
    const auto [sx, sy] = signs[corner];
    // The corner's centre, so that its arc passes near the buffer's middle.
    const double t = random.range(0, 90) * pi / 180.0;
    // Steps back from (20, 15) by the radius in direction t, so the arc passes within a few pixels
    // of that point. The centre is kept in 64 bits because it can leave the int range.
    const std::int64_t cx = 20 - sx * std::llround(r * std::cos(t)) + random.range(-3, 3);
    const std::int64_t cy = 15 - sy * std::llround(r * std::sin(t)) + random.range(-3, 3);
    int x0 = 0, y0 = 0, x1 = width, y1 = height;
    Canvas canvas(width, height);
    if (random.chance(50)) {
      x0 = random.range(0, 20), y0 = random.range(0, 15);
      // Starting from x0 + 1 and y0 + 1 keeps the clip rectangle at least one pixel wide and high.
      x1 = random.range(x0 + 1, width), y1 = random.range(y0 + 1, height);
      canvas.renderer.set_clip_rect(x0, y0, x1 - x0, y1 - y0);
    }
    Pixels want;
    auto put = [&](std::int64_t px, std::int64_t py) {
      if (px >= x0 && px < x1 && py >= y0 && py < y1) {
        want.insert({static_cast<int>(px), static_cast<int>(py)});
      }
    };
    // A quarter's steps that can land in the window: those whose row
    // qy + ky oy or column qx + kx oy lies in it.
    auto quarter = [&](std::int64_t qx, std::int64_t qy, int k) {
      const int kx = signs[k].first, ky = signs[k].second;
      // The octant walk yields one half of the quarter; swapping the two offsets gives the half on
      // the other side of the diagonal.
      auto step = [&](std::int64_t ox, std::int64_t oy) {
        put(qx + kx * ox, qy + ky * oy);
        put(qx + kx * oy, qy + ky * ox);
      };
      auto walk_where = [&](std::int64_t c, int sign, std::int64_t lo, std::int64_t hi) {
        // Solves lo <= c + sign * oy < hi for the step oy and limits the result to 0 to r. With c
        // = 1000, sign = -1, lo = 0 and hi = 30 the steps are 971 to 1000, so a huge radius costs
        // a few dozen steps.
        const std::int64_t a = std::max<std::int64_t>(sign > 0 ? lo - c : c - (hi - 1), 0);
        const std::int64_t b = std::min<std::int64_t>(sign > 0 ? hi - 1 - c : c - lo, r);
        if (a <= b) {
          renderer_detail::walk_octant(r, static_cast<std::int32_t>(a),
                                       static_cast<std::int32_t>(b), step);
        }
      };
      // The first walk finds the unswapped points, whose row depends on oy, and the second the
      // swapped ones, whose column does. Points found by both are merged by the set.
      walk_where(qy, ky, y0, y1);
      walk_where(qx, kx, x0, x1);
    };
    std::string shape;
    if (!rectangle) {
      // The centre must fit the int parameters of the call, so a trial whose centre does not is
      // dropped instead of being narrowed to another place.
      if (cx < INT_MIN || cx > INT_MAX || cy < INT_MIN || cy > INT_MAX) continue;
      canvas.renderer.draw_corner_arc(static_cast<int>(cx), static_cast<int>(cy), r, corner, true);
      quarter(cx, cy, corner);
      shape = "corner " + std::to_string(corner);
    } else {
      // Sides of at least 2 * r keep the radius from being clamped, which the model does not
      // imitate.
      const int w = random.range(2 * r, INT_MAX), h = random.range(2 * r, INT_MAX);
      // The corner's centre lies r inside the rectangle's sides.
      const std::int64_t x = sx > 0 ? cx - (w - 1 - r) : cx - r;
      // Inverts the centres passed to quarter below: bottom - r = cy gives y = cy - (h - 1 - r),
      // and y + r = cy gives y = cy - r.
      const std::int64_t y = sy > 0 ? cy - (h - 1 - r) : cy - r;
      if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) continue;
      canvas.renderer.draw_rounded_rectangle(static_cast<int>(x), static_cast<int>(y), w, h, r,
                                             true);
      const std::int64_t right = x + w - 1, bottom = y + h - 1;
      // The range is cut to the window before looping, since an edge can be two billion pixels
      // long.
      for (std::int64_t px = std::max<std::int64_t>(x + r, x0);
           px <= std::min<std::int64_t>(right - r, x1 - 1); ++px) {
        put(px, y);
        put(px, bottom);
      }
      for (std::int64_t py = std::max<std::int64_t>(y + r, y0);
           py <= std::min<std::int64_t>(bottom - r, y1 - 1); ++py) {
        put(x, py);
        put(right, py);
      }
      // The codes follow the signs table. All four corners are modelled, not just the one that was
      // aimed, because another can also reach the window when the radius is small.
      quarter(right - r, bottom - r, 0);
      quarter(right - r, y + r, 1);
      quarter(x + r, y + r, 2);
      quarter(x + r, bottom - r, 3);
      shape = "rectangle " + std::to_string(x) + ", " + std::to_string(y) + ", " +
              std::to_string(w) + " x " + std::to_string(h);
    }
    ASSERT_EQ(set_of(canvas), want) << shape << " r " << r << " centre " << cx << ", " << cy
                                    << " window " << x0 << ", " << y0 << " to " << x1 << ", " << y1;
  }
}

}  // namespace
