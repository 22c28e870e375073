// Triangles and polygons, pixel by pixel: the single-precision edge steps,
// the split, truncation and the fan.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

#include "tests/canvas.h"
#include "tests/reference/reference_renderer.h"

namespace {

using Points = std::vector<std::pair<int, int>>;
using Span = std::pair<int, int>;  // first and last x set on a row
// Columns are scanned from 0, so -1 can't be a real x. It serves both as "nothing found yet" while
// a row is scanned and as the expected value for a blank row.
constexpr Span empty_row{-1, -1};

// The span of each row from y0 to y1; fails when a row is not one run.
std::vector<Span> spans(const Canvas& canvas, int y0, int y1) {
  std::vector<Span> out;
  for (int y = y0; y <= y1; ++y) {
    Span span = empty_row;
    for (int x = 0; x < canvas.width(); ++x) {
      if (!canvas.pixel(x, y)) continue;
      if (span.first < 0) span.first = x;
      // The first set pixel passes because span.second is still -1; each later one must directly
      // follow its predecessor. The check is non-fatal, so a row with a gap still yields a span
      // from its first to its last pixel.
      EXPECT_TRUE(span.second < 0 || span.second == x - 1) << "row " << y << " has a gap";
      span.second = x;
    }
    out.push_back(span);
  }
  return out;
}

// The long edge (0, 0)-(4, 10) moves 0.4 per row and crosses the middle row at x = 2. The other
// side gains 2 per row down to (10, 5), then loses 1.2: 8.8, 7.6, 6.4, 5.2, 4. Each position is
// cut to its whole part, which gives 8, 7, 6, 5, 4 below the split.
TEST(DrawFilledTriangle, general_triangle_is_split_at_its_middle_vertex) {
  Canvas canvas(40, 40);
  canvas.renderer.draw_filled_triangle(0, 0, 10, 5, 4, 10, true);
  EXPECT_EQ(spans(canvas, 0, 11), (std::vector<Span>{{0, 0},
                                                     {0, 2},
                                                     {0, 4},
                                                     {1, 6},
                                                     {1, 8},
                                                     {2, 10},
                                                     {2, 8},
                                                     {2, 7},
                                                     {3, 6},
                                                     {3, 5},
                                                     {4, 4},
                                                     empty_row}));
}

TEST(DrawFilledTriangle, flat_bottom_and_flat_top) {
  Canvas bottom(40, 40);
  bottom.renderer.draw_filled_triangle(20, 10, 10, 30, 30, 30, true);
  // The scan begins one row above the triangle and ends one below, so rows[i] is row 9 + i and
  // both ends must be blank.
  std::vector<Span> rows = spans(bottom, 9, 31);
  EXPECT_EQ(rows.front(), empty_row);
  EXPECT_EQ(rows[1], Span(20, 20));
  EXPECT_EQ(rows[21], Span(10, 30));
  EXPECT_EQ(rows.back(), empty_row);

  // The row of the two upper vertices stays clear; the outline has it.
  Canvas top(40, 40);
  top.renderer.draw_filled_triangle(10, 10, 30, 10, 20, 30, true);
  rows = spans(top, 10, 31);
  EXPECT_EQ(rows[0], empty_row);
  // The sides start at 10 and 30 and close by 0.5 per row. On row 11 they stand at 10.5 and 29.5,
  // which truncate to 10 and 29.
  EXPECT_EQ(rows[1], Span(10, 29));
  EXPECT_EQ(rows[20], Span(20, 20));
  EXPECT_EQ(rows[21], empty_row);
  Canvas outline(40, 40);
  outline.renderer.draw_triangle(10, 10, 30, 10, 20, 30, true);
  EXPECT_EQ(spans(outline, 10, 10)[0], Span(10, 30));
}

// With no height there are no edges to step along, and the fill doesn't span 1 to 9 either. The
// result follows the argument order: the same three points give x = 5 or x = 1 depending on which
// comes first.
TEST(DrawFilledTriangle, all_on_one_row_draws_the_first_vertex_only) {
  Canvas first(12, 10);
  first.renderer.draw_filled_triangle(5, 7, 1, 7, 9, 7, true);
  EXPECT_EQ(first.set_pixels(), (Points{{5, 7}}));
  Canvas second(12, 10);
  second.renderer.draw_filled_triangle(1, 7, 5, 7, 9, 7, true);
  EXPECT_EQ(second.set_pixels(), (Points{{1, 7}}));
}

TEST(DrawFilledTriangle, vertex_order_does_not_matter_off_one_row) {
  const std::array<std::pair<int, int>, 3> triangles[] = {
      {{{0, 0}, {10, 5}, {4, 10}}},     {{{20, 10}, {10, 30}, {30, 30}}},
      {{{10, 10}, {30, 10}, {20, 30}}}, {{{3, 1}, {37, 19}, {-5, 33}}},
      {{{5, 5}, {5, 5}, {10, 10}}},     {{{0, 0}, {3, 9}, {0, 9}}},
  };
  for (const auto& t : triangles) {
    // next_permutation reports the end once it wraps round to sorted order, so starting sorted is
    // what makes the loop reach all six orders.
    std::array<std::size_t, 3> order = {0, 1, 2};
    Canvas reference(40, 40);
    reference.renderer.draw_filled_triangle(t[0].first, t[0].second, t[1].first, t[1].second,
                                            t[2].first, t[2].second, true);
    do {
      Canvas canvas(40, 40);
      canvas.renderer.draw_filled_triangle(t[order[0]].first, t[order[0]].second, t[order[1]].first,
                                           t[order[1]].second, t[order[2]].first,
                                           t[order[2]].second, true);
      EXPECT_EQ(canvas.set_pixels(), reference.set_pixels())
          << "order " << order[0] << order[1] << order[2] << " of (" << t[0].first << ", "
          << t[0].second << ") ...";
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(DrawFilledTriangle, degenerate_shapes) {
  Canvas column(12, 12);
  column.renderer.draw_filled_triangle(3, 0, 3, 5, 3, 9, true);
  Points want;
  for (int y = 0; y <= 9; ++y) want.push_back({3, y});
  EXPECT_EQ(column.set_pixels(), want);

  // A repeated upper vertex takes the flat-top branch: no pixel on its row.
  Canvas top(12, 12);
  top.renderer.draw_filled_triangle(5, 5, 5, 5, 10, 10, true);
  EXPECT_EQ(top.set_pixels(), (Points{{6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}}));
  // A repeated lower vertex takes the flat-bottom branch and has it all.
  Canvas bottom(12, 12);
  bottom.renderer.draw_filled_triangle(5, 5, 10, 10, 10, 10, true);
  EXPECT_EQ(bottom.set_pixels(), (Points{{5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}}));
}

// The position of the edge toward (3, 9) grows by 1/3 rounded to single
// precision nine times and reaches 2.9999998, not 3. Wider intermediate
// precision, fused operations or recomputing positions from the row number
// would all set (3, 9).
TEST(DrawFilledTriangle, built_up_single_precision_rounding_misses_the_vertex) {
  Canvas canvas(12, 12);
  canvas.renderer.draw_filled_triangle(0, 0, 3, 9, 0, 9, true);
  // The right edge has reached 1 by row 3 and 2 by row 6, so a new column appears on those rows.
  // On row 9 it still truncates to 2, and the last row stays at three pixels.
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      #...
      #...
      #...
      ##..
      ##..
      ##..
      ###.
      ###.
      ###.
      ###.
      ....
  )"));
  EXPECT_FALSE(canvas.pixel(3, 9));
}

// The crossing of the long edge with the middle row needs a 64-bit product
// for such edges.
TEST(DrawFilledTriangle, extreme_x_coordinates_match_the_reference) {
  constexpr int lo = -100000, hi = 100000;
  const std::array<std::array<int, 6>, 6> cases{{
      {lo, 0, hi, 20, 10, 39},
      {hi, -3, lo, 17, lo + 1, 40},
      {lo, 5, 30, 5, hi, 30},
      {-32769, 0, 32769, 39, 3, 12},
      {99999, 1, -99999, 33, 7, 2},
      {lo, -4, hi, 20, 12, 44},
  }};
  for (const auto& t : cases) {
    // One bit per pixel makes 200 bytes for 40 x 40. Both buffers start zeroed, so comparing them
    // whole also catches stray pixels anywhere in the picture.
    std::vector<std::uint8_t> fast(40 * 40 / 8), reference(40 * 40 / 8);
    LowLevelRenderer renderer(fast.data(), 40, 40);
    ReferenceRenderer oracle(reference.data(), 40, 40);
    renderer.draw_filled_triangle(t[0], t[1], t[2], t[3], t[4], t[5], true);
    oracle.draw_filled_triangle(t[0], t[1], t[2], t[3], t[4], t[5], true);
    EXPECT_EQ(fast, reference) << t[0] << " " << t[1] << " " << t[2] << " " << t[3] << " " << t[4]
                               << " " << t[5];
  }
}

// The slanted edge moves 0.5 per row from x = -6. On row 11 it is at -0.5, which truncates to 0
// and sets (0, 11); rounding down would give -1 and leave that pixel clear. Row 10 is at -1 and
// stays empty.
TEST(DrawFilledTriangle, truncates_toward_zero_left_of_the_buffer) {
  Canvas canvas(12, 14);
  canvas.renderer.draw_filled_triangle(-6, 0, -6, 12, 0, 12, true);
  EXPECT_EQ(canvas.set_pixels(), (Points{{0, 11}, {0, 12}}));
  EXPECT_TRUE(canvas.guard_intact());
}

// The edge between (0, 0) and (2, 1) passes x = 1 at y = 0.5, an exact tie. The first order runs
// it from (0, 0) and lands on row 1; the second reaches it as the closing edge from (2, 1) and
// lands on row 0.
TEST(DrawTriangle, outline_depends_on_the_order_of_the_vertices) {
  Canvas a(6, 7);
  a.renderer.draw_triangle(0, 0, 2, 1, 0, 5, true);
  Canvas b(6, 7);
  b.renderer.draw_triangle(0, 0, 0, 5, 2, 1, true);
  EXPECT_TRUE(a.pixel(1, 1));
  EXPECT_FALSE(a.pixel(1, 0));
  EXPECT_TRUE(b.pixel(1, 0));
  EXPECT_FALSE(b.pixel(1, 1));
}

TEST(DrawTriangle, outline_picture) {
  Canvas canvas(9, 6);
  canvas.renderer.draw_triangle(0, 0, 8, 0, 4, 4, true);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      #########
      .#.....#.
      ..#...#..
      ...#.#...
      ....#....
      .........
  )"));
}

// The fan from (0, 0) makes two triangles. The one with (10, 0) and (10, 10) has a flat top and
// skips row 0; the one with (10, 10) and (0, 10) has its tip at (0, 0) and sets that pixel. From
// row 1 on, they meet along the diagonal and together fill 0 to 10.
TEST(DrawFilledPolygon, square_misses_its_top_row_but_one_corner) {
  Canvas canvas(14, 14);
  canvas.renderer.draw_filled_polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  std::vector<Span> rows = spans(canvas, 0, 11);
  EXPECT_EQ(rows[0], Span(0, 0));
  for (int y = 1; y <= 10; ++y) EXPECT_EQ(rows[static_cast<std::size_t>(y)], Span(0, 10)) << y;
  EXPECT_EQ(rows[11], empty_row);

  // Starting at (0, 10) moves the diagonal: now the flat-bottom triangle has its tip at (10, 0),
  // so the other corner survives.
  Canvas rotated(14, 14);
  rotated.renderer.draw_filled_polygon({{0, 10}, {0, 0}, {10, 0}, {10, 10}}, true);
  EXPECT_EQ(spans(rotated, 0, 0)[0], Span(10, 10));
}

TEST(DrawFilledPolygon, concave_outline_depends_on_the_first_point) {
  Canvas outer(24, 24);
  outer.renderer.draw_filled_polygon({{0, 0}, {10, 5}, {20, 0}, {10, 20}}, true);
  EXPECT_TRUE(outer.pixel(10, 2)) << "the fan from (0, 0) covers the notch";
  // Both fan triangles, with (10, 5) and with (10, 20), have (0, 0) and (20, 0) as their upper
  // vertices, so neither draws row 0.
  EXPECT_EQ(spans(outer, 0, 0)[0], empty_row);

  // From the notch vertex (10, 5), both triangles stay inside the outline. On row 4 the left one
  // reaches x = 8 and the right one begins at 12, so column 10 is clear above the notch.
  Canvas inner(24, 24);
  inner.renderer.draw_filled_polygon({{10, 5}, {20, 0}, {10, 20}, {0, 0}}, true);
  EXPECT_FALSE(inner.pixel(10, 2));
  EXPECT_FALSE(inner.pixel(10, 4));
  EXPECT_TRUE(inner.pixel(10, 10));
}

TEST(Polygons, short_lists_draw_nothing_and_three_points_are_a_triangle) {
  const Points short_lists[] = {{}, {{3, 3}}, {{1, 1}, {8, 5}}};
  for (const Points& points : short_lists) {
    Canvas canvas(10, 10);
    canvas.renderer.draw_polygon(points, true);
    canvas.renderer.draw_filled_polygon(points, true);
    // Both calls share one canvas, so a zero count covers outline and fill alike. Two points don't
    // even give a line.
    EXPECT_EQ(canvas.count_set(), 0) << points.size() << " points";
  }

  // The points are passed in the same order to both calls, since an outline can change with the
  // order of its vertices.
  const Points three = {{1, 1}, {17, 6}, {5, 14}};
  Canvas polygon(20, 20);
  polygon.renderer.draw_polygon(three, true);
  Canvas triangle(20, 20);
  triangle.renderer.draw_triangle(1, 1, 17, 6, 5, 14, true);
  EXPECT_EQ(polygon.set_pixels(), triangle.set_pixels());

  Canvas filled_polygon(20, 20);
  filled_polygon.renderer.draw_filled_polygon(three, true);
  Canvas filled_triangle(20, 20);
  filled_triangle.renderer.draw_filled_triangle(1, 1, 17, 6, 5, 14, true);
  EXPECT_EQ(filled_polygon.set_pixels(), filled_triangle.set_pixels());
}

TEST(Polygons, one_row_fill_is_the_first_point_and_outlines_follow_their_order) {
  Canvas flat(12, 4);
  // The fan triangles are (4, 9, 1) and (4, 1, 6) along row 2. Each draws its first vertex, which
  // is the shared fan point, so only x = 4 is set.
  flat.renderer.draw_filled_polygon({{4, 2}, {9, 2}, {1, 2}, {6, 2}}, true);
  EXPECT_EQ(flat.set_pixels(), (Points{{4, 2}}));

  Canvas forward(6, 7);
  forward.renderer.draw_polygon({{0, 0}, {2, 1}, {2, 5}, {0, 5}}, true);
  Canvas backward(6, 7);
  backward.renderer.draw_polygon({{0, 0}, {0, 5}, {2, 5}, {2, 1}}, true);
  EXPECT_TRUE(forward.pixel(1, 1));
  EXPECT_TRUE(backward.pixel(1, 0));
  EXPECT_NE(forward.set_pixels(), backward.set_pixels());
}

// Device code passes an array and a count: the same pixels as the vector,
// and only the first `count` points.
TEST(Polygons, from_an_array_and_a_count) {
  // The fifth point lies outside the 20 x 20 canvas and would pull the shape toward it if the
  // count of 4 were ignored.
  const std::pair<int, int> points[] = {{2, 1}, {17, 3}, {14, 15}, {4, 12}, {30, 30}};
  const Points first_four(points, points + 4);
  for (const bool filled : {false, true}) {
    Canvas from_vector(20, 20), from_array(20, 20), too_short(20, 20);
    if (filled) {
      from_vector.renderer.draw_filled_polygon(first_four, true);
      from_array.renderer.draw_filled_polygon(points, 4, true);
      too_short.renderer.draw_filled_polygon(points, 2, true);
    } else {
      from_vector.renderer.draw_polygon(first_four, true);
      from_array.renderer.draw_polygon(points, 4, true);
      too_short.renderer.draw_polygon(points, 2, true);
    }
    // Without this, two blank canvases would pass the comparison below.
    EXPECT_GT(from_vector.count_set(), 0);
    EXPECT_EQ(from_array.set_pixels(), from_vector.set_pixels()) << filled;
    EXPECT_EQ(too_short.count_set(), 0) << filled;
  }
}

// Pixel (1, 2) shows the closing edge from (1, 3) back to (1, 1): no other edge passes through it.
TEST(Polygons, outline_closes_back_to_the_first_point) {
  Canvas canvas(8, 7);
  canvas.renderer.draw_polygon({{1, 1}, {6, 1}, {6, 5}, {3, 5}, {1, 3}}, true);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      ........
      .######.
      .#....#.
      .#....#.
      ..#...#.
      ...####.
      ........
  )"));
}

}  // namespace
