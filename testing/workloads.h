// The standard drawing workloads on a buffer of the default display's size,
// with exactly the argument lists of their generator, as data the benchmarks
// replay.
#pragma once

#include <cstdint>
#include <vector>

#include "preview/scene/display_size.h"

namespace workloads {

inline constexpr int width = preview::default_display_width;
inline constexpr int height = preview::default_display_height;

// 32-bit linear congruential generator; each workload Wk starts with s = k.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : s(seed) {}
  std::uint32_t next() {
    s = s * 1664525u + 1013904223u;
    return s >> 16;
  }
  int r(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t s;
};

struct Quad {
  int a, b, c, d;
};
struct Circle {
  int cx, cy, r;
};
struct Triangle {
  int x0, y0, x1, y1, x2, y2;
};
struct RoundedRectangle {
  int x, y, w, h, r;
};
// A string of W14 and the left end of its baseline.
inline constexpr int text_length = 20;
struct Text {
  int x, y;
  char text[text_length + 1];
};

// W4: 1000 lines (x0, y0, x1, y1).
inline std::vector<Quad> lines() {
  Generator g(4);
  std::vector<Quad> out;
  for (int i = 0; i < 1000; ++i) {
    const int x0 = g.r(width), y0 = g.r(height), x1 = g.r(width), y1 = g.r(height);
    out.push_back({x0, y0, x1, y1});
  }
  return out;
}

// W5: 200 rectangles (x, y, w, h).
inline std::vector<Quad> rectangles() {
  Generator g(5);
  std::vector<Quad> out;
  for (int i = 0; i < 200; ++i) {
    const int x = g.r(width), y = g.r(height);
    const int w = 1 + g.r(width - x), h = 1 + g.r(height - y);
    out.push_back({x, y, w, h});
  }
  return out;
}

// A box of W6 and W13 (x, y, w, h): w = 1 + r(100), h = 1 + r(100),
// x = r(width + 1 - w), y = r(height + 1 - h).
inline Quad small_box(Generator& g) {
  const int w = 1 + g.r(100), h = 1 + g.r(100);
  const int x = g.r(width + 1 - w), y = g.r(height + 1 - h);
  return {x, y, w, h};
}

// W6: 200 filled rectangles (x, y, w, h).
inline std::vector<Quad> filled_rectangles() {
  Generator g(6);
  std::vector<Quad> out;
  for (int i = 0; i < 200; ++i) out.push_back(small_box(g));
  return out;
}

// W7 and W8: 200 circles each, with seeds 7 and 8.
inline std::vector<Circle> circles(std::uint32_t seed) {
  Generator g(seed);
  std::vector<Circle> out;
  for (int i = 0; i < 200; ++i) {
    const int rad = 1 + g.r(60);
    const int cx = rad + g.r(width - 2 * rad), cy = rad + g.r(height - 2 * rad);
    out.push_back({cx, cy, rad});
  }
  return out;
}

// W9: 200 filled triangles.
inline std::vector<Triangle> triangles() {
  Generator g(9);
  std::vector<Triangle> out;
  for (int i = 0; i < 200; ++i) {
    Triangle t{};
    t.x0 = g.r(width), t.y0 = g.r(height);
    t.x1 = g.r(width), t.y1 = g.r(height);
    t.x2 = g.r(width), t.y2 = g.r(height);
    out.push_back(t);
  }
  return out;
}

// W13: 200 rounded rectangles (x, y, w, h, r).
inline std::vector<RoundedRectangle> rounded_rectangles() {
  Generator g(13);
  std::vector<RoundedRectangle> out;
  for (int i = 0; i < 200; ++i) {
    const Quad box = small_box(g);
    const int r = 1 + g.r(20);
    out.push_back({box.a, box.b, box.c, box.d, r});
  }
  return out;
}

// W14: 200 strings of 20 printable ASCII characters (32 .. 126), drawn in a
// proportional font (testing/text_font.h): the baseline's left end at x from
// -20 to width - 61 and y from 0 to height + 9, so that some strings run off
// the left or the right edge and some lines off the top or the bottom.
inline std::vector<Text> texts() {
  Generator g(14);
  std::vector<Text> out;
  for (int i = 0; i < 200; ++i) {
    Text t{};
    t.x = g.r(width - 40) - 20;
    t.y = g.r(height + 10);
    for (int k = 0; k < text_length; ++k) t.text[k] = static_cast<char>(32 + g.r(95));
    out.push_back(t);
  }
  return out;
}

}  // namespace workloads
