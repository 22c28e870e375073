// Random drawing sequences that the device and the host regenerate alike
// from a seed: a 32-bit generator, every argument drawn in its own
// statement (the order in which a compiler evaluates function arguments
// differs between targets), no heap and no host library, and a printer that
// shows a sequence as code.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "renderer/low_level_renderer.h"

namespace sequences {

class Random {
 public:
  explicit Random(std::uint32_t seed) : s(seed * 2654435761u + 0x9E3779B9u) {}
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Uniform enough in [lo, hi].
  int range(int lo, int hi) {
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - lo) + 1u;
    const std::uint32_t v = span == 0 ? next() : next() % span;
    return static_cast<int>(static_cast<std::int64_t>(lo) + v);
  }
  bool chance(int percent) { return range(0, 99) < percent; }

 private:
  std::uint32_t s;
};

enum class Kind : std::uint8_t {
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
  draw_c_string,  // draw_string of NUL-terminated text
  draw_char_scaled,
  draw_string_scaled,
  set_clip_rect,
  reset_clip_rect,
  set_font,
  invert_buffer,
  clear_buffer,
  count
};

inline constexpr int max_points = 8;
inline constexpr int max_text = 12;
// draw_bitmap reads its source from here: w * h bits, at most 40 x 40.
extern const std::uint8_t bitmap_source[200];

struct Call {
  Kind kind = Kind::set_pixel;
  int a[6] = {};
  bool flag = false;
  int point_count = 0;
  int px[max_points] = {};
  int py[max_points] = {};
  int text_length = 0;
  char text[max_text + 1] = {};  // may hold NULs before text_length
};

// How wild the arguments are.
enum class Range {
  near,     // around and across the buffer, with zero and negative sizes
  extreme,  // also INT_MIN, INT_MAX and other values at the edges of int
};

// A random call for a width x height buffer, of the given kind or, with
// Kind::count, of any kind.
Call random_call(Random& random, int width, int height, Range range, Kind kind);
const char* name(Kind kind);
// What a call takes from the heap (polygon points, text), made before it.
struct Prepared {
  std::vector<std::pair<int, int>> points;
  std::string text;
};
void prepare(const Call& call, Prepared& out);
// Applies the call, prepared, to `r`.
void apply(const Call& call, const Prepared& prepared, LowLevelRenderer& r);
// Prints the call as a line of C++.
void print(const Call& call);

// A check: a buffer size, its starting bytes (from start_seed) and calls,
// all from one seed. With a kind other than Kind::count, the sequence is one
// call of that kind, maybe after a clip rectangle and a font.
struct Sequence {
  int width, height;
  std::uint32_t start_seed;
  int length;
  Call calls[16];
};
void make_sequence(std::uint32_t seed, Range range, Kind kind, Sequence& out);

// FNV-1a of the buffer's bytes.
std::uint32_t frame_hash(const std::uint8_t* bytes, int size);

}  // namespace sequences
