// Circles, filled circles, ellipses, filled ellipses and arcs, pixel by pixel.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "renderer/wide.h"
#include "testing/calls.h"
#include "tests/canvas.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Set pixels as offsets from (cx, cy).
Pixels offsets(const Canvas& canvas, int cx, int cy) {
  Pixels out;
  for (auto [x, y] : canvas.set_pixels()) out.insert({x - cx, y - cy});
  return out;
}

// Pixels set in each row from cy - ry to cy + ry.
std::vector<int> row_counts(const Canvas& canvas, int cy, int ry) {
  std::vector<int> counts;
  for (int y = cy - ry; y <= cy + ry; ++y) {
    int n = 0;
    for (int x = 0; x < canvas.width(); ++x) n += canvas.pixel(x, y);
    counts.push_back(n);
  }
  return counts;
}

TEST(DrawCircle, small_radii) {
  Canvas r0(9, 9);
  r0.renderer.draw_circle(4, 4, 0, true);
  EXPECT_EQ(offsets(r0, 4, 4), (Pixels{{0, 0}}));

  Canvas negative(9, 9);
  negative.renderer.draw_circle(4, 4, -1, true);
  EXPECT_EQ(negative.count_set(), 0);

  Canvas r1(5, 5);
  r1.renderer.draw_circle(2, 2, 1, true);
  EXPECT_TRUE(r1.shows(0, 0, R"(
      .....
      ..#..
      .#.#.
      ..#..
      .....
  )"));

  Canvas r2(5, 5);
  r2.renderer.draw_circle(2, 2, 2, true);
  EXPECT_TRUE(r2.shows(0, 0, R"(
      ..#..
      .#.#.
      #...#
      .#.#.
      ..#..
  )"));

  Canvas r3(7, 7);
  r3.renderer.draw_circle(3, 3, 3, true);
  EXPECT_TRUE(r3.shows(0, 0, R"(
      ...#...
      ..#.#..
      .#...#.
      #.....#
      .#...#.
      ..#.#..
      ...#...
  )"));

  Canvas r5(11, 11);
  r5.renderer.draw_circle(5, 5, 5, true);
  EXPECT_TRUE(r5.shows(0, 0, R"(
      .....#.....
      ...##.##...
      ..#.....#..
      .#.......#.
      .#.......#.
      #.........#
      .#.......#.
      .#.......#.
      ..#.....#..
      ...##.##...
      .....#.....
  )"));
}

TEST(DrawFilledCircle, counts_and_the_distance_test) {
  const std::pair<int, int> counts[] = {{0, 1}, {1, 5}, {2, 13}, {5, 81}, {-1, 0}, {-5, 0}};
  for (auto [r, n] : counts) {
    Canvas canvas(13, 13);
    canvas.renderer.draw_filled_circle(6, 6, r, true);
    EXPECT_EQ(canvas.count_set(), n) << "r = " << r;
  }

  Canvas filled(11, 11);
  filled.renderer.draw_filled_circle(5, 5, 5, true);
  EXPECT_TRUE(filled.shows(0, 0, R"(
      .....#.....
      ..#######..
      .#########.
      .#########.
      .#########.
      ###########
      .#########.
      .#########.
      .#########.
      ..#######..
      .....#.....
  )"));
  // (3, 4) and (4, 3) lie at distance exactly 5: in the disc, not on the outline.
  EXPECT_TRUE(filled.pixel(5 + 3, 5 + 4));
  EXPECT_TRUE(filled.pixel(5 + 4, 5 + 3));
  Canvas outline(11, 11);
  outline.renderer.draw_circle(5, 5, 5, true);
  EXPECT_FALSE(outline.pixel(5 + 3, 5 + 4));
  EXPECT_FALSE(outline.pixel(5 + 4, 5 + 3));
}

// Discs of radii up to the int range's whose edge crosses a small buffer (or
// a clip rectangle in it), with centres up to the ends of the int range:
// exactly the pixels within r of the centre.
TEST(DrawFilledCircle, huge_discs_hold_exactly_the_pixels_within_the_radius) {
  constexpr double pi = 3.141592653589793;
  calls::Random random(18);
  for (int trial = 0; trial < 300; ++trial) {
    const int r = random.chance(20) ? random.range(0, 46400) : random.range(46000, INT_MAX);
    const double t = random.range(0, 359) * pi / 180.0;
    const std::int64_t cx = 20 - std::llround(r * std::cos(t)) + random.range(-3, 3);
    const std::int64_t cy = 15 - std::llround(r * std::sin(t)) + random.range(-3, 3);
    if (cx < INT_MIN || cx > INT_MAX || cy < INT_MIN || cy > INT_MAX) continue;
    Canvas canvas(40, 30);
    int x0 = 0, y0 = 0, x1 = 40, y1 = 30;
    if (random.chance(50)) {
      x0 = random.range(0, 20), y0 = random.range(0, 15);
      x1 = random.range(x0 + 1, 40), y1 = random.range(y0 + 1, 30);
      canvas.renderer.set_clip_rect(x0, y0, x1 - x0, y1 - y0);
    }
    canvas.renderer.draw_filled_circle(static_cast<int>(cx), static_cast<int>(cy), r, true);
    std::vector<std::pair<int, int>> want;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const auto dx = static_cast<std::uint64_t>(x < cx ? cx - x : x - cx);
        const auto dy = static_cast<std::uint64_t>(y < cy ? cy - y : y - cy);
        if (dx * dx + dy * dy <=
            std::uint64_t{static_cast<std::uint32_t>(r)} * static_cast<std::uint32_t>(r)) {
          want.emplace_back(x, y);
        }
      }
    }
    ASSERT_EQ(canvas.set_pixels(), want) << "r " << r << " centre " << cx << ", " << cy;
  }
}

TEST(DrawEllipse, regions_and_zero_radii) {
  Canvas e32(7, 5);
  e32.renderer.draw_ellipse(3, 2, 3, 2, true);
  EXPECT_TRUE(e32.shows(0, 0, R"(
      ..###..
      ##...##
      #.....#
      ##...##
      ..###..
  )"));

  Canvas e33(7, 7);
  e33.renderer.draw_ellipse(3, 3, 3, 3, true);
  EXPECT_EQ(e33.count_set(), 16);
  Canvas c33(7, 7);
  c33.renderer.draw_circle(3, 3, 3, true);
  EXPECT_EQ(c33.count_set(), 12);

  for (int ry : {4, -4}) {
    Canvas canvas(9, 9);
    canvas.renderer.draw_ellipse(4, 4, 0, ry, true);
    EXPECT_EQ(offsets(canvas, 4, 4), (Pixels{{0, -4}, {0, 0}, {0, 4}})) << "ry = " << ry;
  }
  for (int rx : {3, -3}) {
    Canvas canvas(9, 9);
    canvas.renderer.draw_ellipse(4, 4, rx, 0, true);
    EXPECT_EQ(offsets(canvas, 4, 4), (Pixels{{-3, 0}, {0, 0}, {3, 0}})) << "rx = " << rx;
  }
}

TEST(DrawEllipse, both_radii_zero_is_the_centre_and_ends) {
  Canvas canvas(5, 5);
  canvas.renderer.draw_ellipse(2, 3, 0, 0, true);
  EXPECT_EQ(offsets(canvas, 2, 3), (Pixels{{0, 0}}));
}

TEST(DrawEllipse, negative_radii_run_one_region_or_none) {
  // rx < 0 < ry: only the first region, as for (-rx, ry).
  Canvas first(7, 5);
  first.renderer.draw_ellipse(3, 2, -3, 2, true);
  EXPECT_EQ(offsets(first, 3, 2), (Pixels{{0, 2},
                                          {0, -2},
                                          {1, 2},
                                          {-1, 2},
                                          {1, -2},
                                          {-1, -2},
                                          {2, 1},
                                          {-2, 1},
                                          {2, -1},
                                          {-2, -1}}));

  // ry < 0 < rx: only the second region, as for (rx, -ry).
  Canvas second(7, 5);
  second.renderer.draw_ellipse(3, 2, 3, -2, true);
  EXPECT_EQ(offsets(second, 3, 2), (Pixels{{3, 0}, {-3, 0}, {3, 1}, {-3, 1}, {3, -1}, {-3, -1}}));

  Canvas none(7, 5);
  none.renderer.draw_ellipse(3, 2, -3, -2, true);
  EXPECT_EQ(none.count_set(), 0);
}

TEST(DrawFilledEllipse, row_widths) {
  struct Case {
    int rx, ry;
    std::vector<int> rows;  // widths from the top row to the bottom row
  };
  const Case cases[] = {
      {3, 2, {1, 5, 7, 5, 1}},
      {5, 3, {1, 7, 9, 11, 9, 7, 1}},
      {-3, 2, {1, 5, 7, 5, 1}},
      {-10, 10, {1, 9, 13, 15, 17, 11, 1, 9, 15, 19, 21, 19, 15, 9, 1, 11, 17, 15, 13, 9, 1}},
      {0, 3, {1, 1, 1, 1, 1, 1, 1}},
      {4, 0, {9}},
      {4, -3, {9}},
      {0, 0, {1}},
  };
  for (const Case& c : cases) {
    Canvas canvas(31, 31);
    canvas.renderer.draw_filled_ellipse(15, 15, c.rx, c.ry, true);
    int ry = c.ry > 0 ? c.ry : 0;
    EXPECT_EQ(row_counts(canvas, 15, ry), c.rows) << "rx " << c.rx << " ry " << c.ry;
    // Nothing is drawn outside those rows.
    EXPECT_EQ(canvas.count_set(),
              [&] {
                int n = 0;
                for (int w : c.rows) n += w;
                return n;
              }())
        << "rx " << c.rx << " ry " << c.ry;
  }
}

// The pixels of row dy of the filled ellipse of half-axes rx and ry about
// column 32 of a canvas 64 wide: |x| up to the largest x with
// x^2 ry^2 <= rx^2 (ry^2 - dy^2), worked out by halving in 128 bits.
std::int64_t exact_row_pixels(int rx, int ry, std::int64_t dy) {
  using renderer_detail::Wide;
  if (dy < -ry || dy > ry) return 0;
  const std::int64_t m = rx < 0 ? -std::int64_t{rx} : rx;
  const Wide room = Wide::product(m * m, std::int64_t{ry} * ry - dy * dy);
  std::int64_t lo = 0, hi = m;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo + 1) / 2;
    if (Wide::product(mid * mid, std::int64_t{ry} * ry) <= room) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return std::min<std::int64_t>(lo, 31) + std::min<std::int64_t>(lo, 32) + 1;
}

// Draws the ellipse with its top row at `top` and checks every row.
void expect_exact_rows(int rx, int ry, int top) {
  Canvas canvas(64, 40);
  canvas.renderer.draw_filled_ellipse(32, top + ry, rx, ry, true);
  for (int y = 0; y < canvas.height(); ++y) {
    int got = 0;
    for (int x = 0; x < canvas.width(); ++x) got += canvas.pixel(x, y);
    ASSERT_EQ(got, exact_row_pixels(rx, ry, std::int64_t{y} - top - ry))
        << "rx " << rx << " ry " << ry << " top " << top << " row " << y;
  }
}

TEST(DrawFilledEllipse, huge_ones_keep_the_exact_width_of_every_visible_row) {
  // Terms far beyond 64 bits.
  calls::Random random(18);
  for (int trial = 0; trial < 200; ++trial) {
    const int ry = trial % 2 == 0 ? INT32_MAX - 40 : random.range(1 << 20, INT32_MAX - 40);
    // Mostly narrow enough for rows shorter than the canvas near the top.
    const int rx = random.chance(10)   ? INT32_MIN + 1
                   : random.chance(10) ? random.range(1, INT32_MAX)
                                       : random.range(1, 4'000'000);
    expect_exact_rows(rx, ry, random.range(-5, 30));
  }
}

TEST(DrawFilledEllipse, rows_are_exact_where_the_comparisons_change_width) {
  // Radii below 2^16 compare 64-bit products, larger ones 128-bit ones; the
  // largest 64-bit products come with both radii just below 2^16.
  const int radii[] = {1, 40000, 65534, 65535, 65536, 65537};
  for (const int rx : radii) {
    for (const int ry : radii) {
      for (const int top : {-3, 0, 20}) expect_exact_rows(rx, ry, top);
    }
  }
}

TEST(DrawFilledEllipse, the_picture_of_a_small_one) {
  Canvas canvas(11, 7);
  canvas.renderer.draw_filled_ellipse(5, 3, 5, 3, true);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      .....#.....
      ..#######..
      .#########.
      ###########
      .#########.
      ..#######..
      .....#.....
  )"));
}

// A circle's pixels as offsets, for comparing arcs with it.
Pixels circle_offsets(int r) {
  Canvas canvas(2 * r + 3, 2 * r + 3);
  canvas.renderer.draw_circle(r + 1, r + 1, r, true);
  return offsets(canvas, r + 1, r + 1);
}

Pixels arc_offsets(int r, int start, int end) {
  Canvas canvas(2 * r + 3, 2 * r + 3);
  canvas.renderer.draw_arc(r + 1, r + 1, r, start, end, true);
  return offsets(canvas, r + 1, r + 1);
}

TEST(DrawArc, quarters_and_single_directions) {
  EXPECT_EQ(arc_offsets(5, 0, 90),
            (Pixels{{5, 0}, {0, 5}, {4, 1}, {1, 4}, {4, 2}, {2, 4}, {3, 3}}));
  EXPECT_EQ(arc_offsets(5, -90, 0),
            (Pixels{{0, -5}, {1, -4}, {4, -1}, {2, -4}, {4, -2}, {3, -3}, {5, 0}}));
  for (int r : {1, 5, 17}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(arc_offsets(r, 0, 360), (Pixels{{r, 0}}));
    EXPECT_EQ(arc_offsets(r, 90, 450), (Pixels{{0, r}}));
    EXPECT_EQ(arc_offsets(r, 180, 180), (Pixels{{-r, 0}}));
  }
  EXPECT_EQ(arc_offsets(5, 10, 10), Pixels{});
  EXPECT_EQ(arc_offsets(5, 350, 10), (Pixels{{5, 0}}));
}

TEST(DrawArc, almost_full_turns_miss_only_the_thin_slice) {
  EXPECT_EQ(arc_offsets(5, 1, 0), circle_offsets(5));
  EXPECT_EQ(arc_offsets(5, 0, 359), circle_offsets(5));

  Pixels without_below = circle_offsets(60);
  without_below.erase({59, 1});
  EXPECT_EQ(arc_offsets(60, 1, 0), without_below);
  Pixels without_above = circle_offsets(60);
  without_above.erase({59, -1});
  EXPECT_EQ(arc_offsets(60, 0, 359), without_above);
}

TEST(DrawArc, angles_wrap_by_whole_turns) {
  const int pairs[][4] = {
      {450, 540, 90, 180}, {-360, -1, 0, 359}, {720, 45, 0, 45}, {-450, -270, 270, 90}};
  for (const auto& p : pairs) {
    EXPECT_EQ(arc_offsets(9, p[0], p[1]), arc_offsets(9, p[2], p[3]))
        << "(" << p[0] << ", " << p[1] << ") against (" << p[2] << ", " << p[3] << ")";
  }
  // The quarter below and to the left.
  for (auto [dx, dy] : arc_offsets(9, 450, 540)) {
    EXPECT_LE(dx, 0);
    EXPECT_GE(dy, 0);
  }
}

TEST(DrawArc, every_arc_is_part_of_its_circle) {
  for (int r : {0, 1, 2, 7, 12}) {
    Pixels circle = circle_offsets(r);
    for (int start = -400; start <= 400; start += 37) {
      for (int end = -400; end <= 400; end += 53) {
        for (auto p : arc_offsets(r, start, end)) {
          ASSERT_TRUE(circle.count(p)) << "r " << r << " arc (" << start << ", " << end << ")";
        }
      }
    }
  }
}

// Large circles seen through the buffer just where they cross a whole
// degree, so that many points lie close to the arc's boundary: the arc keeps
// exactly the circle's points whose floating-point angle lies in range.
TEST(DrawArc, large_arcs_keep_exactly_the_points_of_the_angle_test) {
  constexpr double pi = 3.141592653589793;
  calls::Random random(16);
  for (int trial = 0; trial < 300; ++trial) {
    const int r = random.chance(30) ? random.range(1, 3000) : random.range(3000, 1 << 30);
    const int b = random.range(0, 359);
    const double t = b * pi / 180.0;
    const int cx = 50 - static_cast<int>(std::llround(r * std::cos(t)));
    const int cy = 40 - static_cast<int>(std::llround(r * std::sin(t)));
    const bool b_starts = random.chance(50);
    const int start = b_starts ? b : b - random.range(0, 359);
    const int end = b_starts ? b + random.range(0, 359) : b;
    Canvas circle(100, 80), arc(100, 80);
    circle.renderer.draw_circle(cx, cy, r, true);
    arc.renderer.draw_arc(cx, cy, r, start, end, true);
    const int lo = (start % 360 + 360) % 360, hi = (end % 360 + 360) % 360;
    std::vector<std::pair<int, int>> want;
    for (auto [x, y] : circle.set_pixels()) {
      double angle = std::atan2(static_cast<double>(y - cy), static_cast<double>(x - cx));
      if (angle < 0) angle += 2 * pi;
      auto within = [&](int a0, int a1) {
        return a0 * pi / 180.0 <= angle && angle <= a1 * pi / 180.0;
      };
      if (lo > hi ? within(lo, 360) || within(0, hi) : within(lo, hi)) want.emplace_back(x, y);
    }
    ASSERT_EQ(arc.set_pixels(), want)
        << "r " << r << " centre " << cx << ", " << cy << " arc " << start << " to " << end;
  }
}

// Points of large circles that lie closer to a whole degree than a
// floating-point angle tells apart (found from the continued fraction of
// tan e), each just below e degrees: turned by quarter turns it stays just
// below e + 90 k, mirrored in the diagonal it lies just above 90 - e.
TEST(DrawArc, points_nearer_a_boundary_than_a_double_tells_keep_their_side) {
  struct Near {
    int e, dx, dy, r;
  };
  const Near cases[] = {{1, 446622687, 7795828, 446690721},
                        {35, 104452573, 73138479, 127513048},
                        {42, 1442127022, 1298497003, 1940573322}};
  for (const Near& n : cases) {
    for (int turns = 0; turns < 4; ++turns) {
      for (const bool mirrored : {false, true}) {
        int dx = mirrored ? n.dy : n.dx;
        int dy = mirrored ? n.dx : n.dy;
        for (int k = 0; k < turns; ++k) {  // 90 degrees on
          const int t = dx;
          dx = -dy;
          dy = t;
        }
        const int e = (mirrored ? 90 - n.e : n.e) + 90 * turns;
        const auto kept = [&](int start, int end) {
          Canvas canvas(5, 5);
          canvas.renderer.draw_arc(2 - dx, 2 - dy, n.r, start, end, true);
          return canvas.pixel(2, 2);
        };
        SCOPED_TRACE(::testing::Message() << "(" << dx << ", " << dy << ") near " << e);
        EXPECT_EQ(kept(e - 1, e), !mirrored);
        EXPECT_EQ(kept(e, e + 1), mirrored);
      }
    }
  }
}

TEST(DrawArc, radius_zero_and_negative) {
  EXPECT_EQ(arc_offsets(0, 0, 90), (Pixels{{0, 0}}));
  EXPECT_EQ(arc_offsets(0, 300, 10), (Pixels{{0, 0}}));
  EXPECT_EQ(arc_offsets(0, 10, 90), Pixels{});
  Canvas canvas(9, 9);
  canvas.renderer.draw_arc(4, 4, -3, 0, 359, true);
  EXPECT_EQ(canvas.count_set(), 0);
}

}  // namespace
