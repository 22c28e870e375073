// The benchmark workloads: as many calls as described, each within the bounds
// its generator promises, and the same calls from the same seed every time.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "testing/workloads.h"

namespace {

using Call = std::vector<int>;  // one call's arguments, in order
using Calls = std::vector<Call>;

Calls calls_of(const std::vector<workloads::Quad>& quads) {
  Calls out;
  for (const auto& q : quads) out.push_back({q.a, q.b, q.c, q.d});
  return out;
}
Calls calls_of(const std::vector<workloads::Circle>& circles) {
  Calls out;
  for (const auto& c : circles) out.push_back({c.cx, c.cy, c.r});
  return out;
}
Calls calls_of(const std::vector<workloads::Triangle>& triangles) {
  Calls out;
  for (const auto& t : triangles) out.push_back({t.x0, t.y0, t.x1, t.y1, t.x2, t.y2});
  return out;
}
Calls calls_of(const std::vector<workloads::RoundedRectangle>& boxes) {
  Calls out;
  for (const auto& b : boxes) out.push_back({b.x, b.y, b.w, b.h, b.r});
  return out;
}
// A text as its position and then its bytes up to its NUL (all of them
// without one).
Calls calls_of(const std::vector<workloads::Text>& texts) {
  Calls out;
  for (const auto& t : texts) {
    Call c{t.x, t.y};
    for (std::size_t k = 0; k < sizeof t.text && t.text[k] != 0; ++k) {
      c.push_back(static_cast<unsigned char>(t.text[k]));
    }
    out.push_back(c);
  }
  return out;
}

constexpr int w = workloads::width;
constexpr int h = workloads::height;

bool within(int v, int lo, int hi) { return v >= lo && v <= hi; }
bool in_buffer(int x, int y) { return within(x, 0, w - 1) && within(y, 0, h - 1); }
// A box of W6 and W13: sides 1 to 100, wholly in the buffer.
bool small_box(const Call& c) {
  return within(c[2], 1, 100) && within(c[3], 1, 100) && c[0] >= 0 && c[1] >= 0 &&
         c[0] + c[2] <= w && c[1] + c[3] <= h;
}

// A circle of W7 and W8: radius 1 to 60, wholly in the buffer.
bool circle_in_buffer(const Call& c) {
  return within(c[2], 1, 60) && in_buffer(c[0] - c[2], c[1] - c[2]) &&
         in_buffer(c[0] + c[2], c[1] + c[2]);
}

struct Workload {
  const char* name;
  Calls (*make)();
  std::size_t count;
  bool (*keeps_its_bounds)(const Call&);
};

const Workload all[] = {
    {"W4 lines", [] { return calls_of(workloads::lines()); }, 1000,
     [](const Call& c) { return in_buffer(c[0], c[1]) && in_buffer(c[2], c[3]); }},
    {"W5 rectangles", [] { return calls_of(workloads::rectangles()); }, 200,
     [](const Call& c) {
       return in_buffer(c[0], c[1]) && c[2] >= 1 && c[3] >= 1 && c[0] + c[2] <= w &&
              c[1] + c[3] <= h;
     }},
    {"W6 filled rectangles", [] { return calls_of(workloads::filled_rectangles()); }, 200,
     small_box},
    {"W7 circles", [] { return calls_of(workloads::circles(7)); }, 200, circle_in_buffer},
    {"W8 circles", [] { return calls_of(workloads::circles(8)); }, 200, circle_in_buffer},
    {"W9 filled triangles", [] { return calls_of(workloads::triangles()); }, 200,
     [](const Call& c) {
       return in_buffer(c[0], c[1]) && in_buffer(c[2], c[3]) && in_buffer(c[4], c[5]);
     }},
    {"W13 rounded rectangles", [] { return calls_of(workloads::rounded_rectangles()); }, 200,
     [](const Call& c) { return small_box(c) && within(c[4], 1, 20); }},
    // 20 printable characters before the NUL; positions near the buffer,
    // some past its edges.
    {"W14 texts", [] { return calls_of(workloads::texts()); }, 200,
     [](const Call& c) {
       if (c.size() != 2 + workloads::text_length) return false;
       for (std::size_t k = 2; k < c.size(); ++k) {
         if (!within(c[k], 32, 126)) return false;
       }
       return within(c[0], -20, w - 61) && within(c[1], 0, h + 9);
     }},
};

TEST(Workloads, have_their_counts_and_keep_their_bounds) {
  for (const Workload& workload : all) {
    SCOPED_TRACE(workload.name);
    const Calls calls = workload.make();
    ASSERT_EQ(calls.size(), workload.count);
    for (std::size_t i = 0; i < calls.size(); ++i) {
      ASSERT_TRUE(workload.keeps_its_bounds(calls[i])) << "call " << i;
    }
    // Bounds alone would pass a generator stuck on one value: the calls are
    // nearly all different, and every argument takes more than one value.
    EXPECT_GE(std::set<Call>(calls.begin(), calls.end()).size(), calls.size() * 9 / 10);
    for (std::size_t k = 0; k < calls.front().size(); ++k) {
      std::set<int> values;
      for (const Call& c : calls) values.insert(c[k]);
      EXPECT_GT(values.size(), 1u) << "argument " << k;
    }
  }
}

TEST(Workloads, are_the_same_calls_every_time) {
  for (const Workload& workload : all) {
    EXPECT_EQ(workload.make(), workload.make()) << workload.name;
  }
}

TEST(Workloads, differ_with_the_seed) {
  EXPECT_NE(calls_of(workloads::circles(7)), calls_of(workloads::circles(8)));
  // W6 and W13 draw their boxes alike from seeds 6 and 13.
  Calls boxes = calls_of(workloads::rounded_rectangles());
  for (Call& c : boxes) c.pop_back();
  EXPECT_NE(boxes, calls_of(workloads::filled_rectangles()));

  workloads::Generator a(4), again(4), other(5);
  std::vector<std::uint32_t> from_a, from_again, from_other;
  for (int i = 0; i < 100; ++i) {
    from_a.push_back(a.next());
    from_again.push_back(again.next());
    from_other.push_back(other.next());
  }
  EXPECT_EQ(from_a, from_again);
  EXPECT_NE(from_a, from_other);
}

}  // namespace
