// Lines, rectangles, rounded rectangles and corner arcs, pixel by pixel.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/canvas.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels set_of(const Canvas& canvas) {
  auto list = canvas.set_pixels();
  return Pixels(list.begin(), list.end());
}

TEST(DrawLine, a_line_whose_ends_coincide_is_one_pixel) {
  Canvas canvas(10, 10);
  canvas.renderer.draw_line(4, 7, 4, 7, true);
  EXPECT_EQ(set_of(canvas), (Pixels{{4, 7}}));
}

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

  Canvas short_forward(3, 2);
  short_forward.renderer.draw_line(0, 0, 2, 1, true);
  EXPECT_EQ(set_of(short_forward), (Pixels{{0, 0}, {1, 1}, {2, 1}}));
  Canvas short_backward(3, 2);
  short_backward.renderer.draw_line(2, 1, 0, 0, true);
  EXPECT_EQ(set_of(short_backward), (Pixels{{2, 1}, {1, 0}, {0, 0}}));
}

TEST(DrawLine, axis_lines_are_the_same_in_both_directions) {
  const int lines[][4] = {{1, 2, 8, 2}, {3, 0, 3, 6}, {0, 0, 9, 0}, {9, 6, 9, 0}};
  for (const auto& l : lines) {
    Canvas forward(10, 7);
    Canvas backward(10, 7);
    forward.renderer.draw_line(l[0], l[1], l[2], l[3], true);
    backward.renderer.draw_line(l[2], l[3], l[0], l[1], true);
    EXPECT_EQ(forward.set_pixels(), backward.set_pixels())
        << "(" << l[0] << ", " << l[1] << ") to (" << l[2] << ", " << l[3] << ")";
    int length = std::abs(l[2] - l[0]) + std::abs(l[3] - l[1]) + 1;
    EXPECT_EQ(forward.count_set(), length);
  }
}

TEST(DrawLine, line_visible_part_matches_unclipped_walk) {
  Canvas canvas(10, 10);
  canvas.renderer.draw_line(-5, -2, 9, 5, true);
  EXPECT_EQ(
      set_of(canvas),
      (Pixels{{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 4}, {8, 5}, {9, 5}}));
  EXPECT_TRUE(canvas.guard_intact());
}

TEST(DrawRectangle, small_zero_and_negative_sizes) {
  Canvas one(4, 4);
  one.renderer.draw_rectangle(1, 1, 1, 1, true);
  EXPECT_EQ(set_of(one), (Pixels{{1, 1}}));

  Canvas column(4, 5);
  column.renderer.draw_rectangle(1, 1, 1, 3, true);
  EXPECT_EQ(set_of(column), (Pixels{{1, 1}, {1, 2}, {1, 3}}));

  Canvas zero(14, 14);
  zero.renderer.draw_rectangle(10, 10, 0, 0, true);
  EXPECT_TRUE(zero.shows(8, 8, R"(
      ....
      .##.
      .##.
      ....
  )"));
  EXPECT_EQ(zero.count_set(), 4);

  Canvas flat(14, 14);
  flat.renderer.draw_rectangle(10, 10, 3, 0, true);
  EXPECT_TRUE(flat.shows(9, 8, R"(
      .....
      .###.
      .###.
      .....
  )"));
  EXPECT_EQ(flat.count_set(), 6);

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

  for (int h : {0, -1, -7}) {
    Canvas none(8, 5);
    none.renderer.draw_filled_rectangle(1, 1, 5, h, true);
    EXPECT_EQ(none.count_set(), 0) << "h = " << h;
  }

  Canvas zero_width(8, 5);
  zero_width.renderer.draw_filled_rectangle(4, 1, 0, 2, true);
  EXPECT_TRUE(zero_width.shows(0, 0, R"(
      ........
      ...##...
      ...##...
      ........
  )"));

  Canvas negative_width(8, 5);
  negative_width.renderer.draw_filled_rectangle(4, 1, -2, 2, true);
  EXPECT_TRUE(negative_width.shows(0, 0, R"(
      ........
      .####...
      .####...
      ........
  )"));
}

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
  EXPECT_EQ(six.count_set(), 16);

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
  EXPECT_EQ(wide.count_set(), 24);
}

TEST(DrawRoundedRectangle, zero_and_negative_sizes) {
  for (int r : {-2, 0, 1, 3, 100}) {
    Canvas zero_width(6, 8);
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
    Canvas both(6, 8);
    both.renderer.draw_rounded_rectangle(3, 3, 0, -2, r, true);
    both.renderer.draw_rounded_rectangle(3, 3, -4, -4, r, true);
    EXPECT_EQ(both.count_set(), 0) << "r = " << r;
  }
}

TEST(DrawCornerArc, each_code_draws_its_quarter) {
  const Pixels lower_right = {{5, 0}, {0, 5}, {4, 1}, {1, 4}, {4, 2}, {2, 4}, {3, 3}};
  const std::pair<int, int> signs[] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  for (int corner = 0; corner < 4; ++corner) {
    Canvas canvas(13, 13);
    canvas.renderer.draw_corner_arc(6, 6, 5, corner, true);
    Pixels want;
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

  Canvas r0(6, 6);
  r0.renderer.draw_corner_arc(2, 3, 0, 1, true);
  EXPECT_EQ(set_of(r0), (Pixels{{2, 3}}));

  Canvas none(6, 6);
  none.renderer.draw_corner_arc(3, 3, -1, 0, true);
  none.renderer.draw_corner_arc(3, 3, 2, 4, true);
  none.renderer.draw_corner_arc(3, 3, 2, -1, true);
  none.renderer.draw_corner_arc(3, 3, 0, 7, true);
  EXPECT_EQ(none.count_set(), 0);
}

}  // namespace
