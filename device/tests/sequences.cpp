#include "device/tests/sequences.h"

#include <cstdio>
#include "tools/font_list.h"

namespace sequences {

const std::uint8_t bitmap_source[200] = {
    0xC3, 0x5A, 0x99, 0x24, 0xE7, 0x18, 0x7E, 0x81, 0x3C, 0xA5, 0x0F, 0xF0, 0x55, 0xAA, 0x33, 0xCC,
    0x69, 0x96, 0x01, 0x80, 0xFF, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22,
    0x44, 0x88, 0x77, 0xEE, 0xDD, 0xBB, 0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87, 0xA0, 0x80,
    0x05, 0x50, 0x5F, 0xF5, 0xAF, 0xFA, 0x13, 0x37, 0x42, 0x24, 0x81, 0x18, 0xE0, 0x07, 0x70, 0x0E,
    0xF8, 0x1F, 0x3E, 0x7C, 0xC7, 0x8E, 0x1C, 0x38, 0x71, 0xE3, 0xC6, 0x8C, 0x19, 0x32, 0x64, 0xC8,
    0x91, 0x23, 0x46, 0x8D, 0x1B, 0x36, 0x6C, 0xD9, 0xB3, 0x67, 0xCE, 0x9C, 0x39, 0x73, 0xE6, 0xCD,
    0x9B, 0x37, 0x6E, 0xDC, 0xB9, 0x72, 0xE4, 0xC9, 0x93, 0x27, 0x4E, 0x9D, 0x3B, 0x76, 0xEC, 0xD8,
    0xB1, 0x63, 0xC7, 0x8F, 0x1F, 0x3F, 0x7F, 0xFE, 0xFC, 0xF9, 0xF3, 0xE7, 0xCF, 0x9F, 0x3E, 0x7D,
    0xFB, 0xF6, 0xED, 0xDB, 0xB7, 0x6F, 0xDF, 0xBF, 0x7E, 0xFD, 0xFA, 0xF5, 0xEB, 0xD7, 0xAE, 0x5D,
    0xBA, 0x75, 0xEA, 0xD5, 0xAB, 0x57, 0xAD, 0x5B, 0xB6, 0x6D, 0xDA, 0xB5, 0x6B, 0xD6, 0xAC, 0x59,
    0xB2, 0x65, 0xCA, 0x95, 0x2B, 0x56, 0xAC, 0x58, 0xB0, 0x61, 0xC2, 0x85, 0x0B, 0x16, 0x2C, 0x59,
    0xB3, 0x66, 0xCC, 0x99, 0x33, 0x67, 0xCF, 0x9E, 0x3D, 0x7B, 0xF7, 0xEF, 0xDE, 0xBC, 0x79, 0xF2,
    0xE5, 0xCB, 0x97, 0x2F, 0x5E, 0xBD, 0x7A, 0xF4};

namespace {

constexpr int font_count = static_cast<int>(std::size(font_list::fonts));

// Values at the edges of what an int argument can be, and of what its
// squares and doubled error terms can hold.
constexpr int edges[] = {INT_MIN, INT_MIN + 1, -1073741824, -46341,      -46340,
                         -32768,  -1,          0,           1,           32767,
                         46340,   46341,       1073741823,  INT_MAX - 1, INT_MAX};

class Arguments {
 public:
  Arguments(Random& random, int width, int height, Range range)
      : random(random), width(width), height(height), range(range) {}

  int edge() { return edges[random.range(0, static_cast<int>(std::size(edges)) - 1)]; }
  bool wild() { return range == Range::extreme && random.chance(40); }

  // A coordinate: mostly in or just outside the buffer, sometimes far.
  int coordinate(int size) {
    if (wild()) return edge();
    switch (random.range(0, 9)) {
      case 0:
        return random.range(-5000, 5000);
      case 1:
        return random.range(-3 * size - 20, -1);
      case 2:
        return random.range(size, 4 * size + 20);
      case 3:
        return random.chance(50) ? -1 : size;
      default:
        return random.range(-2, size + 1);
    }
  }
  int x() { return coordinate(width); }
  int y() { return coordinate(height); }
  // A size or radius, zero and negative ones included.
  int extent(int size, int large) {
    if (wild()) return edge();
    switch (random.range(0, 9)) {
      case 0:
        return random.range(-20, 0);
      case 1:
        return random.range(0, 3);
      case 2:
        return random.range(0, large);
      default:
        return random.range(0, 2 * size + 10);
    }
  }
  int small(int lo, int hi) { return wild() ? edge() : random.range(lo, hi); }

 private:
  Random& random;
  int width, height;
  Range range;
};

// -v, with INT_MIN mapped to INT_MAX.
int negated(int v) { return v == INT_MIN ? INT_MAX : -v; }

void random_text(Random& random, Call& c) {
  c.text_length = random.range(0, max_text);
  for (int i = 0; i < c.text_length; ++i) {
    const int code = random.chance(85) ? random.range(32, 127) : random.range(0, 255);
    c.text[i] = static_cast<char>(code);
  }
}

const char* const kind_names[] = {
    "set_pixel",           "draw_bitmap",           "draw_line",
    "draw_rectangle",      "draw_filled_rectangle", "draw_rounded_rectangle",
    "draw_corner_arc",     "draw_circle",           "draw_filled_circle",
    "draw_ellipse",        "draw_filled_ellipse",   "draw_arc",
    "draw_triangle",       "draw_filled_triangle",  "draw_polygon",
    "draw_filled_polygon", "draw_char_vcol",        "draw_string",
    "draw_c_string",       "draw_char_scaled",      "draw_string_scaled",
    "set_clip_rect",       "reset_clip_rect",       "set_font",
    "invert_buffer",       "clear_buffer",
};

// The number of integer arguments printed from a[] for the plain calls.
int plain_arguments(Kind kind) {
  switch (kind) {
    case Kind::set_pixel:
      return 2;
    case Kind::draw_circle:
    case Kind::draw_filled_circle:
      return 3;
    case Kind::draw_line:
    case Kind::draw_rectangle:
    case Kind::draw_filled_rectangle:
    case Kind::draw_corner_arc:
    case Kind::draw_ellipse:
    case Kind::draw_filled_ellipse:
    case Kind::set_clip_rect:
      return 4;
    case Kind::draw_rounded_rectangle:
    case Kind::draw_arc:
      return 5;
    case Kind::draw_triangle:
    case Kind::draw_filled_triangle:
      return 6;
    default:
      return 0;
  }
}

void print_text(const Call& c, bool stop_at_nul) {
  std::printf("std::string(\"");
  for (int i = 0; i < c.text_length; ++i) {
    const auto ch = static_cast<unsigned char>(c.text[i]);
    if (ch == 0 && stop_at_nul) break;
    if (ch >= 32 && ch < 127 && ch != '"' && ch != '\\') {
      std::printf("%c", ch);
    } else {
      std::printf("\\x%02x\" \"", ch);
    }
  }
  std::printf("\", %d)", c.text_length);
}

}  // namespace

Call random_call(Random& random, int width, int height, Range range, Kind kind) {
  Call c;
  Arguments arg(random, width, height, range);
  c.kind = kind != Kind::count
               ? kind
               : static_cast<Kind>(random.range(0, static_cast<int>(Kind::count) - 1));
  c.flag = random.chance(70);
  const int big = width > height ? width : height;
  int* a = c.a;
  switch (c.kind) {
    case Kind::set_pixel:
      a[0] = arg.x();
      a[1] = arg.y();
      break;
    case Kind::draw_bitmap:
      // The source holds 40 x 40 bits: the size stays within it.
      a[0] = arg.x();
      a[1] = arg.y();
      a[2] = random.range(-3, 40);
      a[3] = random.range(-3, 40);
      break;
    case Kind::draw_line:
    case Kind::draw_triangle:
    case Kind::draw_filled_triangle:
      for (int i = 0; i < 6; i += 2) {
        a[i] = arg.x();
        a[i + 1] = arg.y();
      }
      break;
    case Kind::draw_rectangle:
    case Kind::draw_filled_rectangle:
    case Kind::set_clip_rect:
    case Kind::draw_rounded_rectangle:
      a[0] = arg.x();
      a[1] = arg.y();
      a[2] = arg.extent(width, 3000);
      a[3] = arg.extent(height, 3000);
      if (random.chance(15)) a[2] = negated(a[2]);
      if (random.chance(15)) a[3] = negated(a[3]);
      a[4] = arg.extent(big, 5000);
      break;
    case Kind::draw_corner_arc:
      a[0] = arg.x();
      a[1] = arg.y();
      a[2] = arg.extent(big, 2000);
      a[3] = arg.small(-1, 5);
      break;
    case Kind::draw_circle:
    case Kind::draw_filled_circle:
      a[0] = arg.x();
      a[1] = arg.y();
      a[2] = arg.extent(big, 3000);
      break;
    case Kind::draw_ellipse:
    case Kind::draw_filled_ellipse:
      a[0] = arg.x();
      a[1] = arg.y();
      a[2] = arg.extent(width, 2000);
      a[3] = arg.extent(height, 2000);
      if (random.chance(20)) a[2] = negated(a[2]);
      if (random.chance(20)) a[3] = negated(a[3]);
      break;
    case Kind::draw_arc:
      a[0] = arg.x();
      a[1] = arg.y();
      a[2] = arg.extent(big, 1500);
      a[3] = arg.small(-800, 800);
      a[4] = arg.small(-800, 800);
      break;
    case Kind::draw_polygon:
    case Kind::draw_filled_polygon:
      c.point_count = random.range(0, max_points);
      for (int i = 0; i < c.point_count; ++i) {
        c.px[i] = arg.x();
        c.py[i] = arg.y();
      }
      break;
    case Kind::draw_char_vcol:
    case Kind::draw_char_scaled:
      a[0] = arg.x();
      a[1] = arg.y();
      a[2] = random.chance(85) ? random.range(30, 128) : random.range(-128, 127);
      a[3] = arg.small(-3, 14);
      break;
    case Kind::draw_string:
    case Kind::draw_c_string:
      a[0] = arg.x();
      a[1] = arg.y();
      a[2] = arg.small(-14, 8);
      random_text(random, c);
      break;
    case Kind::draw_string_scaled:
      a[0] = arg.x();
      a[1] = arg.y();
      a[2] = arg.small(-4, 9);
      a[3] = arg.small(-10, 6);
      random_text(random, c);
      break;
    case Kind::set_font:
      a[0] = random.range(0, font_count - 1);
      break;
    case Kind::reset_clip_rect:
    case Kind::invert_buffer:
    case Kind::clear_buffer:
    case Kind::count:
      break;
  }
  return c;
}

void prepare(const Call& c, Prepared& out) {
  out.points.clear();
  for (int i = 0; i < c.point_count; ++i) out.points.emplace_back(c.px[i], c.py[i]);
  out.text.assign(c.text, static_cast<std::size_t>(c.text_length));
}

void apply(const Call& c, const Prepared& prepared, LowLevelRenderer& r) {
  const int* a = c.a;
  switch (c.kind) {
    case Kind::set_pixel:
      r.set_pixel(a[0], a[1], c.flag);
      break;
    case Kind::draw_bitmap:
      r.draw_bitmap(bitmap_source, a[0], a[1], a[2], a[3], c.flag);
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
      r.draw_polygon(prepared.points, c.flag);
      break;
    case Kind::draw_filled_polygon:
      r.draw_filled_polygon(prepared.points, c.flag);
      break;
    case Kind::draw_char_vcol:
      r.draw_char_vcol(a[0], a[1], static_cast<char>(a[2]));
      break;
    case Kind::draw_string:
      r.draw_string(a[0], a[1], prepared.text, a[2]);
      break;
    case Kind::draw_c_string:
      r.draw_string(a[0], a[1], c.text, a[2]);
      break;
    case Kind::draw_char_scaled:
      r.draw_char_scaled(a[0], a[1], static_cast<char>(a[2]), a[3]);
      break;
    case Kind::draw_string_scaled:
      r.draw_string_scaled(a[0], a[1], c.text, a[2], a[3]);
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
    case Kind::count:
      break;
  }
}

const char* name(Kind kind) { return kind_names[static_cast<int>(kind)]; }

void print(const Call& c) {
  const int* a = c.a;
  std::printf("  r.%s(", c.kind == Kind::draw_c_string ? "draw_string" : name(c.kind));
  switch (c.kind) {
    case Kind::draw_bitmap:
      std::printf("bitmap_source, %d, %d, %d, %d, %d", a[0], a[1], a[2], a[3], c.flag);
      break;
    case Kind::draw_polygon:
    case Kind::draw_filled_polygon:
      std::printf("{");
      for (int i = 0; i < c.point_count; ++i) {
        std::printf("%s{%d, %d}", i ? ", " : "", c.px[i], c.py[i]);
      }
      std::printf("}, %d", c.flag);
      break;
    case Kind::draw_char_vcol:
      std::printf("%d, %d, char(%d)", a[0], a[1], a[2]);
      break;
    case Kind::draw_char_scaled:
      std::printf("%d, %d, char(%d), %d", a[0], a[1], a[2], a[3]);
      break;
    case Kind::draw_string:
      std::printf("%d, %d, ", a[0], a[1]);
      print_text(c, false);
      std::printf(", %d", a[2]);
      break;
    case Kind::draw_c_string:
      std::printf("%d, %d, ", a[0], a[1]);
      print_text(c, true);
      std::printf(".c_str(), %d", a[2]);
      break;
    case Kind::draw_string_scaled:
      std::printf("%d, %d, ", a[0], a[1]);
      print_text(c, true);
      std::printf(".c_str(), %d, %d", a[2], a[3]);
      break;
    case Kind::set_font:
      std::printf("&%s", font_list::fonts[a[0]].name);
      break;
    default: {
      const int n = plain_arguments(c.kind);
      for (int i = 0; i < n; ++i) std::printf("%s%d", i ? ", " : "", a[i]);
      if (c.kind != Kind::set_clip_rect && n > 0) std::printf(", %d", c.flag);
    }
  }
  std::printf(");\n");
}

void make_sequence(std::uint32_t seed, Range range, Kind kind, Sequence& out) {
  static constexpr int sizes[][2] = {{400, 300}, {37, 29}, {10, 3}, {61, 17},
                                     {1, 1},     {8, 2},   {3, 40}, {129, 64}};
  Random random(seed);
  const int pick = random.range(0, static_cast<int>(std::size(sizes)) - 1);
  out.width = sizes[pick][0];
  out.height = sizes[pick][1];
  out.start_seed = random.next();
  if (kind != Kind::count) {
    // Maybe a clip rectangle or a font first, then the one call.
    out.length = 0;
    if (random.chance(30)) {
      out.calls[out.length++] =
          random_call(random, out.width, out.height, range, Kind::set_clip_rect);
    }
    if (random.chance(30)) {
      out.calls[out.length++] = random_call(random, out.width, out.height, range, Kind::set_font);
    }
    out.calls[out.length++] = random_call(random, out.width, out.height, range, kind);
    return;
  }
  out.length = random.range(1, static_cast<int>(std::size(out.calls)));
  for (int i = 0; i < out.length; ++i) {
    out.calls[i] = random_call(random, out.width, out.height, range, Kind::count);
  }
}

std::uint32_t frame_hash(const std::uint8_t* bytes, int size) {
  std::uint32_t h = 2166136261u;
  for (int i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= 16777619u;
  }
  return h;
}

}  // namespace sequences
