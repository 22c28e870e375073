// The walks that start anywhere visit exactly what the plain walks visit,
// and repeated single-precision addition jumps to exactly the value that
// adding step by step gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "renderer/ellipse_walk.h"
#include "renderer/float_steps.h"
#include "renderer/octant_walk.h"
#include "renderer/wide.h"
#include "testing/calls.h"

namespace {

using State = std::pair<std::int64_t, std::int64_t>;

// The octant walk as plainly written, every step from (r, 0).
std::vector<State> plain_circle(std::int64_t r) {
  std::vector<State> out;
  std::int64_t ox = r, oy = 0, err = 0;
  while (ox >= oy) {
    out.emplace_back(ox, oy);
    if (err <= 0) err += 2 * ++oy + 1;
    if (err > 0) err -= 2 * --ox + 1;
  }
  return out;
}

// One ellipse region as plainly written.
std::vector<State> plain_region(std::int64_t a, std::int64_t b, std::int64_t v0) {
  std::vector<State> out;
  std::int64_t u = 0, v = v0;
  std::int64_t d = 2 * b + a * (1 - 2 * v0);
  while (b * u <= a * v) {
    out.emplace_back(u, v);
    if (d >= 0) {
      d += 4 * a * (1 - v);
      --v;
    }
    d += b * (4 * u + 6);
    ++u;
  }
  return out;
}

// The same region in 128-bit arithmetic, for radii whose terms pass 2^64.
std::vector<State> plain_wide_region(std::int64_t a, std::int64_t b, std::int64_t v0) {
  using renderer_detail::Wide;
  std::vector<State> out;
  std::int64_t u = 0, v = v0;
  Wide d = Wide{b} * 2 + Wide::product(a, 1 - 2 * v0);
  while (Wide::product(b, u) <= Wide::product(a, v)) {
    out.emplace_back(u, v);
    if (d >= 0) {
      d += Wide::product(a, 4 * (1 - v));
      --v;
    }
    d += Wide::product(b, 4 * u + 6);
    ++u;
  }
  return out;
}

// What a painter sees of the walk: its steps, and the runs of one ox
// around them.
struct Recorder {
  std::vector<State> steps;
  std::vector<State> run_steps;  // the steps between begin_run and end_run
  bool runs_match = true;

  void begin_run(std::int32_t ox) {
    runs_match = runs_match && run_steps.empty();
    run_ox = ox;
  }
  void operator()(std::int32_t ox, std::int32_t oy) {
    steps.emplace_back(ox, oy);
    run_steps.emplace_back(ox, oy);
    runs_match = runs_match && ox == run_ox;
  }
  void end_run(std::int32_t ox, std::int32_t first, std::int32_t last) {
    // A run is every step of one ox that was walked, its oy first .. last.
    runs_match = runs_match && ox == run_ox && !run_steps.empty() &&
                 run_steps.front().second == first && run_steps.back().second == last &&
                 static_cast<std::int64_t>(run_steps.size()) == last - first + 1;
    run_steps.clear();
  }
  std::int32_t run_ox = -1;
};

TEST(Walks, circle_walk_started_anywhere_visits_the_plain_walks_states) {
  calls::Random random(11);
  for (int trial = 0; trial < 3000; ++trial) {
    const int r = random.range(0, 4000);
    const int lo = random.range(0, r + 3);
    const int hi = lo + random.range(0, 60);
    std::vector<State> want;
    for (const State& s : plain_circle(r)) {
      if (s.second >= lo && s.second <= hi) want.push_back(s);
    }
    Recorder got;
    renderer_detail::walk_octant(r, lo, hi, got);
    ASSERT_EQ(got.steps, want) << "r " << r << " oy in [" << lo << ", " << hi << "]";
    ASSERT_TRUE(got.runs_match && got.run_steps.empty()) << "r " << r << " lo " << lo;
  }
}

// The walk of a circle inside the buffer, in 32-bit arithmetic, and the
// walk of any radius from its start see the same steps and runs.
TEST(Walks, whole_circle_walk_visits_the_plain_walks_states) {
  for (int r = 0; r <= 3000; r += r < 100 ? 1 : 37) {
    Recorder whole;
    renderer_detail::walk_whole_octant(r, whole);
    ASSERT_EQ(whole.steps, plain_circle(r)) << "r " << r;
    ASSERT_TRUE(whole.runs_match && whole.run_steps.empty()) << "r " << r;
    Recorder any;
    renderer_detail::walk_octant(r, 0, r, any);
    ASSERT_EQ(any.steps, whole.steps) << "r " << r;
  }
}

// Radii up to the int range, where the walk's steps of err pass 2^31: from
// its first state, the walk takes the steps the midpoint rule gives with err
// worked out afresh at each one, ox^2 + oy^2 + 2 oy - r^2. That value is
// small, so it is exact modulo 2^64.
TEST(Walks, circle_walk_of_huge_radii_follows_the_midpoint_rule) {
  const auto err_of = [](std::int64_t r, std::int64_t ox, std::int64_t oy) {
    const auto x = static_cast<std::uint64_t>(ox), y = static_cast<std::uint64_t>(oy);
    const auto rr = static_cast<std::uint64_t>(r);
    return static_cast<std::int64_t>(x * x + y * y + 2 * y - rr * rr);
  };
  calls::Random random(13);
  for (const std::int64_t r :
       {std::int64_t{INT32_MAX}, std::int64_t{INT32_MAX} - 1, (std::int64_t{1} << 30) + 7,
        std::int64_t{1} << 31 >> 1, std::int64_t{46341}}) {
    for (int trial = 0; trial < 40; ++trial) {
      const int diagonal = static_cast<int>(r * 7 / 10);
      const std::int64_t lo = trial == 0 ? 0 : random.range(0, diagonal);
      const std::int64_t hi = lo + 400;
      std::vector<State> got;
      renderer_detail::walk_octant(
          static_cast<std::int32_t>(r), static_cast<std::int32_t>(lo),
          static_cast<std::int32_t>(hi),
          [&](std::int64_t ox, std::int64_t oy) { got.emplace_back(ox, oy); });
      ASSERT_FALSE(got.empty()) << "r " << r << " lo " << lo;
      ASSERT_EQ(got.front().second, lo) << "r " << r;
      std::vector<State> want;
      std::int64_t ox = got.front().first, oy = lo;
      while (ox >= oy && oy <= hi) {
        want.emplace_back(ox, oy);
        if (err_of(r, ox, oy) <= 0) ++oy;
        if (err_of(r, ox, oy) > 0) --ox;
      }
      ASSERT_EQ(got, want) << "r " << r << " oy in [" << lo << ", " << hi << "]";
    }
  }
}

// The offsets of a quarter's walk that land in a window 300 long starting
// at 0, where the centre lies at `at` from the window's start. Every empty
// axis must read as empty, also where its first offset lies beyond the int
// range: else the walk runs over every step of a radius of up to 2^31.
TEST(Walks, axis_of_a_quarter_is_the_offsets_that_land_in_the_window) {
  struct Case {
    std::int64_t at;
    int r;
    bool forwards;
    std::int32_t lo, hi;  // 0, -1 for none
  };
  const Case cases[] = {
      {100, 50, true, 0, 50},                                  // inside, all of it
      {100, 500, true, 0, 199},                                // cut at the far end
      {100, 500, false, 0, 100},                               // backwards to the start
      {-40, 50, true, 40, 50},                                 // starts before the window
      {-40, 39, true, 0, -1},                                  // ends just before it
      {340, 50, false, 41, 50},                                // backwards from beyond it
      {std::int64_t{INT32_MIN} - 49, INT32_MAX, true, 0, -1},  // first offset past 2^31
      {std::int64_t{INT32_MIN} + 1, INT32_MAX, true, INT32_MAX, INT32_MAX},
      {std::int64_t{INT32_MAX} + 400, INT32_MAX, false, 0, -1},
  };
  for (const Case& c : cases) {
    renderer_detail::Axis axis{};
    // The centre as c + shift: the shift carries the window's start.
    renderer_detail::find_axis(c.at - 7, 7, 300, c.r, c.forwards, axis);
    EXPECT_EQ(axis.lo, c.lo) << "at " << c.at << " r " << c.r << " forwards " << c.forwards;
    EXPECT_EQ(axis.hi, c.hi) << "at " << c.at << " r " << c.r << " forwards " << c.forwards;
    EXPECT_EQ(axis.centre, static_cast<std::uint32_t>(c.at));
  }
}

TEST(Walks, ellipse_region_started_anywhere_visits_the_plain_regions_states) {
  calls::Random random(12);
  for (int trial = 0; trial < 3000; ++trial) {
    const std::int64_t ra = random.range(-3000, 3000);
    const std::int64_t rb = random.range(1, 3000);
    const std::int64_t a = ra * ra, b = rb * rb;
    const std::int64_t lo = random.range(0, static_cast<int>(std::abs(ra)) + 3);
    const std::int64_t hi = lo + random.range(0, 60);
    std::vector<State> want;
    for (const State& s : plain_region(a, b, rb)) {
      if (s.first >= lo && s.first <= hi) want.push_back(s);
    }
    std::vector<State> got;
    auto record = [&](std::int64_t u, std::int64_t v) { got.emplace_back(u, v); };
    renderer_detail::walk_exact_region(a, b, rb, lo, hi, false, record);
    ASSERT_EQ(got, want) << "a " << a << " b " << b << " u in [" << lo << ", " << hi << "]";
    if (std::abs(ra) <= 1024 && rb <= 1024) {
      // The small walk of the whole region, and the same walk transposed.
      got.clear();
      renderer_detail::walk_small_region(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                                         static_cast<std::int32_t>(rb), false, record);
      ASSERT_EQ(got, plain_region(a, b, rb)) << "a " << a << " b " << b;
      got.clear();
      auto transposed = [&](std::int64_t v, std::int64_t u) { got.emplace_back(u, v); };
      renderer_detail::walk_small_region(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                                         static_cast<std::int32_t>(rb), true, transposed);
      ASSERT_EQ(got, plain_region(a, b, rb)) << "a " << a << " b " << b;
    }
  }
}

TEST(Walks, huge_ellipse_regions_started_anywhere_visit_the_plain_regions_states) {
  // v0 up to 2^31 and A up to 2^45: the terms reach 2^126, and a region
  // (about A / v0 steps) stays short enough to walk plainly.
  calls::Random random(17);
  for (int trial = 0; trial < 300; ++trial) {
    const std::int64_t rb = trial % 2 == 0 ? INT32_MAX : random.range(1 << 26, INT32_MAX);
    const std::int64_t ra = random.range(1, 4'000'000) * (random.chance(20) ? -1 : 1);
    const std::int64_t a = ra * ra, b = rb * rb;
    const std::vector<State> plain = plain_wide_region(a, b, rb);
    const std::int64_t lo = random.range(0, static_cast<int>(plain.size()) + 3);
    const std::int64_t hi = lo + random.range(0, 300);
    std::vector<State> want;
    for (const State& s : plain) {
      if (s.first >= lo && s.first <= hi) want.push_back(s);
    }
    std::vector<State> got;
    auto record = [&](std::int64_t u, std::int64_t v) { got.emplace_back(u, v); };
    renderer_detail::walk_exact_region(a, b, rb, lo, hi, false, record);
    ASSERT_EQ(got, want) << "a " << a << " b " << b << " u in [" << lo << ", " << hi << "]";
  }
}

TEST(FloatSteps, stepping_and_jumping_give_the_value_of_every_single_addition) {
  calls::Random random(13);
  for (int trial = 0; trial < 20000; ++trial) {
    float c = static_cast<float>(random.range(-1000000, 1000000));
    if (random.chance(20)) c = static_cast<float>(random.range(-20, 20));
    if (random.chance(10)) c = static_cast<float>(random.range(-2000000000, 2000000000));
    const float num = static_cast<float>(random.range(-2000000, 2000000));
    const float den =
        static_cast<float>(random.chance(30) ? random.range(1, 20) : random.range(1, 3000000));
    float s = num / den;
    std::int64_t n = random.range(0, 20000);
    if (trial < 2000) {
      // Steps of a few units of the spacing, through the edges of binades.
      const float edge = std::ldexp(1.0f, random.range(-30, 30));
      const float unit = std::ldexp(edge, -23);
      c = edge + static_cast<float>(random.range(-8, 8)) * unit;
      s = static_cast<float>(random.range(-6, 6)) * unit / static_cast<float>(random.range(1, 4));
      n = random.range(0, 40);
    }
    float want = c;
    renderer_detail::SingleSteps stepped(c, s);
    for (std::int64_t i = 0; i < n; ++i) {
      ASSERT_EQ(stepped.value(), want) << "c " << c << " s " << s << " step " << i;
      const std::int32_t column = want >= 0x1p31f ? INT32_MAX
                                  : want <= -1.0f ? -1
                                                  : static_cast<std::int32_t>(want);
      ASSERT_EQ(stepped.column(), column) << want;
      want = want + s;
      stepped.step();
    }
    renderer_detail::SingleSteps jumped(c, s);
    jumped.advance(n);
    ASSERT_EQ(jumped.value(), want) << "c " << c << " s " << s << " n " << n;
    for (int i = 0; i < 50; ++i) {  // a jump leaves a state that steps on correctly
      want = want + s;
      jumped.step();
      ASSERT_EQ(jumped.value(), want) << "c " << c << " s " << s << " n " << n << " + " << i;
    }
  }
}

TEST(FloatSteps, differences_of_ints_round_to_nearest_even) {
  calls::Random random(15);
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs{
      {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, {INT32_MIN, 0},   {0, INT32_MIN},
      {INT32_MAX, -1},        {-1, INT32_MAX},        {16777217, 0},    {0, 16777217},
      {INT32_MAX, -385},      {INT32_MAX, -383},      {INT32_MIN, 129}, {7, 7},
  };
  for (int i = 0; i < 100000; ++i) {
    // Both magnitudes from 0 to 2^31.
    const int a = random.range(INT32_MIN, INT32_MAX);
    const int a_shift = random.range(0, 30);
    const int b = random.range(INT32_MIN, INT32_MAX);
    const int b_shift = random.range(0, 30);
    pairs.emplace_back(a >> a_shift, b >> b_shift);
  }
  for (const auto& [a, b] : pairs) {
    ASSERT_EQ(renderer_detail::float_difference(a, b),
              static_cast<float>(std::int64_t{a} - std::int64_t{b}))
        << a << " - " << b;
  }
}

// A normal float with its exponent field in lo .. hi, either sign.
std::uint32_t normal_float(calls::Random& random, int lo, int hi) {
  return (random.chance(50) ? 0x80000000u : 0u) |
         static_cast<std::uint32_t>(random.range(lo, hi)) << 23 |
         static_cast<std::uint32_t>(random.range(0, 0x7FFFFF));
}

// The integer single-precision operations of cores without an FPU against
// the hardware's, on the values the fills make and on normal floats.
TEST(FloatSteps, integer_conversions_and_quotients_round_as_the_hardware) {
  using renderer_detail::soft_single;
  using renderer_detail::soft_single_quotient;
  calls::Random random(16);
  const std::uint32_t edges[] = {0,          1,          0xFFFFFF,   0x1000000,  0x1000001,
                                 0x1000003,  0x2000005,  0x7FFFFFBF, 0x7FFFFFC0, 0x80000000,
                                 0xFFFFFF7F, 0xFFFFFF80, 0xFFFFFFFF};
  for (const std::uint32_t v : edges) {
    ASSERT_EQ(std::bit_cast<float>(soft_single(v, false)), static_cast<float>(v)) << v;
    if (v != 0) {
      ASSERT_EQ(std::bit_cast<float>(soft_single(v, true)), -static_cast<float>(v)) << v;
    }
  }
  for (int trial = 0; trial < 200000; ++trial) {
    const auto v =
        static_cast<std::uint32_t>(random.range(INT32_MIN, INT32_MAX)) >> random.range(0, 31);
    const bool negative = v != 0 && random.chance(50);
    ASSERT_EQ(std::bit_cast<float>(soft_single(v, negative)),
              negative ? -static_cast<float>(v) : static_cast<float>(v))
        << v;
    // An edge's step: an int difference over a row count, and any two
    // normal floats whose quotient is normal.
    const auto dy =
        std::max(1u, static_cast<std::uint32_t>(random.range(1, INT32_MAX)) >> random.range(0, 30));
    const float num = static_cast<float>(v) * (negative ? -1.0f : 1.0f);
    ASSERT_EQ(std::bit_cast<float>(
                  soft_single_quotient(std::bit_cast<std::uint32_t>(num),
                                       std::bit_cast<std::uint32_t>(static_cast<float>(dy)))),
              num / static_cast<float>(dy))
        << num << " / " << dy;
    const std::uint32_t a = normal_float(random, 60, 190);
    const std::uint32_t b = normal_float(random, 80, 170) & 0x7FFFFFFFu;
    ASSERT_EQ(soft_single_quotient(a, b),
              std::bit_cast<std::uint32_t>(std::bit_cast<float>(a) / std::bit_cast<float>(b)))
        << std::hex << a << " / " << b;
  }
}

TEST(FloatSteps, integer_sums_round_as_the_hardware) {
  using renderer_detail::soft_single_sum;
  calls::Random random(17);
  auto expect_sum = [](std::uint32_t a, std::uint32_t b) {
    const float want = std::bit_cast<float>(a) + std::bit_cast<float>(b);
    ASSERT_EQ(soft_single_sum(a, b), std::bit_cast<std::uint32_t>(want))
        << std::hex << a << " + " << b;
  };
  for (const std::uint32_t zero : {0u, 0x80000000u}) {
    for (const std::uint32_t other : {0u, 0x80000000u, 0x3F800000u, 0xBF800000u}) {
      expect_sum(zero, other);
      expect_sum(other, zero);
    }
  }
  for (int trial = 0; trial < 400000; ++trial) {
    const std::uint32_t a = normal_float(random, 60, 190);
    std::uint32_t b;
    switch (random.range(0, 3)) {
      case 0:  // exponents up to 40 apart, past every rounding bit
        b = normal_float(random, 60, 190);
        b = (b & 0x807FFFFFu) |
            static_cast<std::uint32_t>(
                std::clamp(static_cast<int>((a >> 23) & 0xFF) - random.range(-40, 40), 1, 254))
                << 23;
        break;
      case 1:  // nearly the negation: cancellation down to a few bits
        b = (a ^ 0x80000000u) + static_cast<std::uint32_t>(random.range(-300, 300));
        break;
      case 2:  // a few units of the spacing, as the fills' steps near a binade
        b = ((a & 0xFF800000u) - static_cast<std::uint32_t>(random.range(1, 25)) * 0x800000u) |
            static_cast<std::uint32_t>(random.range(0, 0x7FFFFF)) >> random.range(0, 23);
        break;
      default:  // any two
        b = normal_float(random, 60, 190);
        break;
    }
    expect_sum(a, b);
    expect_sum(b, a);
  }
}

// 64-bit operands with every magnitude from 0 to 2^63, both signs, and the
// extremes.
std::int64_t wide_operand(calls::Random& random) {
  if (random.chance(5)) return random.chance(50) ? INT64_MAX : INT64_MIN;
  const auto bits = static_cast<std::uint64_t>(random.range(0, 0x3FFFFFFF)) << 34 ^
                    static_cast<std::uint64_t>(random.range(0, 0x3FFFFFFF)) << 4 ^
                    static_cast<std::uint64_t>(random.range(0, 15));
  return static_cast<std::int64_t>(bits >> random.range(0, 63));
}

TEST(Wide, products_quotients_and_comparisons_are_exact) {
  using renderer_detail::Wide;
  calls::Random random(14);
  for (int trial = 0; trial < 200000; ++trial) {
    const std::int64_t a = wide_operand(random), b = wide_operand(random);
    const std::int64_t c = wide_operand(random), d = wide_operand(random);
    const Wide n = Wide::product(a, b) + Wide{c};
    Wide m = Wide{d} * Wide{random.range(-4, 4)} + Wide{random.chance(50) ? 1 : -1};
    if (m == 0) m = 1;
    const Wide q = n / m, r = n % m;
    ASSERT_EQ(q * m + r, n) << a << " * " << b << " + " << c << " over " << d;
    ASSERT_TRUE((r < 0 ? -r : r) < (m < 0 ? -m : m));
    ASSERT_TRUE(r == 0 || (r < 0) == (n < 0));
    ASSERT_EQ(Wide::product(a, b), Wide{a} * Wide{b});
    ASSERT_EQ(Wide::product(a, b) / Wide{b == 0 ? 1 : b}, Wide{b == 0 ? 0 : a});
#if defined(__SIZEOF_INT128__)
    __extension__ using Native = __int128;
    auto native = [](Wide w) {
      const Wide high = w / (Wide{1} << 64) - (w % (Wide{1} << 64) < 0 ? 1 : 0);
      const Wide low = w - high * (Wide{1} << 64);
      return static_cast<Native>(static_cast<std::int64_t>(high)) * (Native{1} << 64) +
             static_cast<Native>(static_cast<std::uint64_t>(static_cast<std::int64_t>(low)));
    };
    const Native nn = Native{a} * b + c;
    ASSERT_TRUE(native(n) == nn);
    ASSERT_TRUE(native(q) == nn / native(m) && native(r) == nn % native(m));
    ASSERT_EQ(n < m, nn < native(m));
    ASSERT_EQ(n == Wide{c}, nn == Native{c});
#endif
  }
}

TEST(Wide, quotients_by_shifting_and_subtracting_are_the_built_in_ones) {
  calls::Random random(18);
  for (int trial = 0; trial < 200000; ++trial) {
    const auto n = static_cast<std::uint32_t>(wide_operand(random));
    auto d = static_cast<std::uint32_t>(wide_operand(random)) >> random.range(0, 31);
    if (d == 0 || random.chance(5)) d = 1 + static_cast<std::uint32_t>(random.range(0, 2));
    const std::uint64_t both = renderer_detail::shift_subtract_division(n, d);
    ASSERT_EQ(both, (n / d) | std::uint64_t{n % d} << 32) << n << " / " << d;
  }
}

TEST(Wide, products_of_halves_are_the_exact_products) {
  calls::Random random(15);
  const std::int32_t edges[] = {INT32_MIN, INT32_MIN + 1, -65537, -65536, -65535,   -1, 0,
                                1,         65535,         65536,  65537,  INT32_MAX};
  for (const std::int32_t a : edges) {
    for (const std::int32_t b : edges) {
      ASSERT_EQ(renderer_detail::product_of_halves(a, b), std::int64_t{a} * b) << a << " * " << b;
    }
  }
  for (int trial = 0; trial < 100000; ++trial) {
    const auto a = static_cast<std::int32_t>(wide_operand(random));
    const auto b = static_cast<std::int32_t>(wide_operand(random));
    ASSERT_EQ(renderer_detail::product_of_halves(a, b), std::int64_t{a} * b) << a << " * " << b;
  }
}

}  // namespace
