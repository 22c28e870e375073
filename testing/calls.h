// Drawing calls as data: random sequences of every public operation, applied
// to any renderer with the LowLevelRenderer interface and printable as code.
// Shared by the differential test, the fuzzer, the search for worst cases and
// the device checks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/font_list.h"

namespace calls {

enum class Kind {
  set_pixel,
  draw_bitmap,
  draw_line,
  draw_rectangle,
  draw_filled_rectangle,
  draw_rounded_rectangle,
  draw_corner_arc,
  draw_circle,
  draw_filled_circle,
  draw_ellipse,
  draw_filled_ellipse,
  draw_arc,
  draw_triangle,
  draw_filled_triangle,
  draw_polygon,
  draw_filled_polygon,
  draw_char_vcol,
  draw_string,
  draw_char_scaled,
  draw_string_scaled,
  set_clip_rect,
  reset_clip_rect,
  set_font,
  invert_buffer,
  clear_buffer,
};
inline constexpr int kind_count = static_cast<int>(Kind::clear_buffer) + 1;

struct Call {
  Kind kind = Kind::set_pixel;
  int a[6] = {};      // integer arguments in the operation's order
  bool flag = false;  // color, invert for draw_bitmap, the std::string form of draw_string
  std::string text;   // draw_string (all of it, or up to its first NUL), draw_string_scaled
  std::vector<std::pair<int, int>> points;
  std::vector<std::uint8_t> bits;  // draw_bitmap's source
};

// The call as a line of C++.
std::string describe(const Call& call);

template <class Renderer>
void apply(const Call& c, Renderer& r) {
  const int* a = c.a;
  switch (c.kind) {
    case Kind::set_pixel:
      r.set_pixel(a[0], a[1], c.flag);
      break;
    case Kind::draw_bitmap:
      r.draw_bitmap(c.bits.data(), a[0], a[1], a[2], a[3], c.flag);
      break;
    case Kind::draw_line:
      r.draw_line(a[0], a[1], a[2], a[3], c.flag);
      break;
    case Kind::draw_rectangle:
      r.draw_rectangle(a[0], a[1], a[2], a[3], c.flag);
      break;
    case Kind::draw_filled_rectangle:
      r.draw_filled_rectangle(a[0], a[1], a[2], a[3], c.flag);
      break;
    case Kind::draw_rounded_rectangle:
      r.draw_rounded_rectangle(a[0], a[1], a[2], a[3], a[4], c.flag);
      break;
    case Kind::draw_corner_arc:
      r.draw_corner_arc(a[0], a[1], a[2], a[3], c.flag);
      break;
    case Kind::draw_circle:
      r.draw_circle(a[0], a[1], a[2], c.flag);
      break;
    case Kind::draw_filled_circle:
      r.draw_filled_circle(a[0], a[1], a[2], c.flag);
      break;
    case Kind::draw_ellipse:
      r.draw_ellipse(a[0], a[1], a[2], a[3], c.flag);
      break;
    case Kind::draw_filled_ellipse:
      r.draw_filled_ellipse(a[0], a[1], a[2], a[3], c.flag);
      break;
    case Kind::draw_arc:
      r.draw_arc(a[0], a[1], a[2], a[3], a[4], c.flag);
      break;
    case Kind::draw_triangle:
      r.draw_triangle(a[0], a[1], a[2], a[3], a[4], a[5], c.flag);
      break;
    case Kind::draw_filled_triangle:
      r.draw_filled_triangle(a[0], a[1], a[2], a[3], a[4], a[5], c.flag);
      break;
    case Kind::draw_polygon:
      r.draw_polygon(c.points, c.flag);
      break;
    case Kind::draw_filled_polygon:
      r.draw_filled_polygon(c.points, c.flag);
      break;
    case Kind::draw_char_vcol:
      r.draw_char_vcol(a[0], a[1], static_cast<char>(a[2]));
      break;
    case Kind::draw_string:
      if (c.flag) {
        r.draw_string(a[0], a[1], c.text, a[2]);
      } else {
        r.draw_string(a[0], a[1], c.text.c_str(), a[2]);
      }
      break;
    case Kind::draw_char_scaled:
      r.draw_char_scaled(a[0], a[1], static_cast<char>(a[2]), a[3]);
      break;
    case Kind::draw_string_scaled:
      r.draw_string_scaled(a[0], a[1], c.text.c_str(), a[2], a[3]);
      break;
    case Kind::set_clip_rect:
      r.set_clip_rect(a[0], a[1], a[2], a[3]);
      break;
    case Kind::reset_clip_rect:
      r.reset_clip_rect();
      break;
    case Kind::set_font:
      r.set_font(font_list::fonts[a[0]].table);
      break;
    case Kind::invert_buffer:
      r.invert_buffer();
      break;
    case Kind::clear_buffer:
      r.clear_buffer();
      break;
  }
}

// A small deterministic generator, the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state(seed) {}
  std::uint64_t next();
  // Uniform in [lo, hi].
  int range(int lo, int hi);
  bool chance(int percent) { return range(0, 99) < percent; }

 private:
  std::uint64_t state;
};

// A random call for a width x height buffer, its arguments across and beyond
// the buffer but inside the range where every operation's arithmetic is
// exact in 32 bits.
Call random_call(Random& random, int width, int height);

}  // namespace calls
