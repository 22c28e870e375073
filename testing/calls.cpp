/*
 * Produces random drawing calls as plain Call values and prints such values as C++ statements.
 * random_call picks a kind and fills the argument slots that kind uses; the header's apply and
 * describe here read the same slots, so a change to one slot's meaning has to be made in all
 * three. Every random choice comes from one Random, whose state advances with each draw. The
 * sequence therefore depends on the seed and on the exact order of the draws, and adding, removing
 * or swapping one changes what follows it.
 */
#include "testing/calls.h"

#include <cstdint>
#include <sstream>

namespace calls {

namespace {

// Indexes the table with the enum value, without a bounds check, so the strings must stay in the
// order of Kind, with one entry per enumerator.
const char* name(Kind kind) {
  static const char* const names[] = {
      "set_pixel",
      "draw_bitmap",
      "draw_line",
      "draw_rectangle",
      "draw_filled_rectangle",
      "draw_rounded_rectangle",
      "draw_corner_arc",
      "draw_circle",
      "draw_filled_circle",
      "draw_ellipse",
      "draw_filled_ellipse",
      "draw_arc",
      "draw_triangle",
      "draw_filled_triangle",
      "draw_polygon",
      "draw_filled_polygon",
      "draw_char_vcol",
      "draw_string",
      "draw_char_scaled",
      "draw_string_scaled",
      "set_clip_rect",
      "reset_clip_rect",
      "set_font",
      "invert_buffer",
      "clear_buffer",
  };
  return names[static_cast<int>(kind)];
}

// Tells describe's default branch how many leading entries of a to print. Kinds that fall to 0
// there, such as reset_clip_rect, print empty parentheses.
int argument_count(Kind kind) {
  switch (kind) {
    case Kind::set_pixel:
      return 2;
    case Kind::draw_bitmap:
      return 4;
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
    case Kind::draw_circle:
    case Kind::draw_filled_circle:
      return 3;
    case Kind::draw_triangle:
    case Kind::draw_filled_triangle:
      return 6;
    default:
      return 0;
  }
}

// Passes the byte count along with the literal so that NUL bytes inside the text survive. The
// three bytes a, 0, b become std::string("a\x00" "b", 3).
std::string quoted(const std::string& text) {
  std::ostringstream out;
  out << "std::string(\"";
  for (char ch : text) {
    // Where char is signed, bytes from 128 up are negative and would index hex out of bounds; as
    // unsigned, 255 gives ff.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out << ch;
    } else {
      const char* hex = "0123456789abcdef";
      // A hex escape in C++ swallows every hex digit after it, so the literal is closed and
      // reopened; otherwise byte 1 followed by the letter b would read as \x01b.
      out << "\\x" << hex[c >> 4] << hex[c & 15] << "\" \"";
    }
  }
  out << "\", " << text.size() << ")";
  return out.str();
}

}  // namespace

std::string describe(const Call& c) {
  std::ostringstream out;
  out << "r." << name(c.kind) << "(";
  const int* a = c.a;
  switch (c.kind) {
    case Kind::draw_bitmap:
      out << "bitmap{";
      // The conversion to int makes the stream print a number; a uint8_t would normally come out
      // as a character.
      for (std::size_t i = 0; i < c.bits.size(); ++i) out << (i ? ", " : "") << int{c.bits[i]};
      out << "}, " << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << ", " << c.flag;
      break;
    case Kind::draw_polygon:
    case Kind::draw_filled_polygon:
      out << "{";
      for (std::size_t i = 0; i < c.points.size(); ++i) {
        out << (i ? ", " : "") << "{" << c.points[i].first << ", " << c.points[i].second << "}";
      }
      out << "}, " << c.flag;
      break;
    case Kind::draw_char_vcol:
      out << a[0] << ", " << a[1] << ", char(" << a[2] << ")";
      break;
    case Kind::draw_string:
      // Mirrors the two overloads apply chooses between: with the flag unset the text goes through
      // c_str() and ends at its first NUL.
      out << a[0] << ", " << a[1] << ", " << quoted(c.text) << (c.flag ? "" : ".c_str()") << ", "
          << a[2];
      break;
    case Kind::draw_char_scaled:
      out << a[0] << ", " << a[1] << ", char(" << a[2] << "), " << a[3];
      break;
    case Kind::draw_string_scaled:
      out << a[0] << ", " << a[1] << ", " << quoted(c.text) << ".c_str(), " << a[2] << ", " << a[3];
      break;
    case Kind::set_font:
      out << "&" << font_list::fonts[a[0]].name;
      break;
    default: {
      const int n = argument_count(c.kind);
      for (int i = 0; i < n; ++i) out << (i ? ", " : "") << a[i];
      // The flag is the last argument of the kinds handled here, except for set_clip_rect, which
      // takes no colour, and those without arguments. It prints as 0 or 1.
      if (c.kind != Kind::set_clip_rect && n > 0) out << ", " << c.flag;
    }
  }
  out << ");";
  return out.str();
}

std::uint64_t Random::next() {
  // splitmix64
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int Random::range(int lo, int hi) {
  // Widened to 64 bits because hi - lo can overflow an int. lo must not exceed hi: with lo = hi +
  // 1 the span is 0 and the modulo divides by zero. For -2 to 5 the span is 8, and remainders 0 to
  // 7 map to -2 to 5.
  const std::uint64_t span = static_cast<std::uint64_t>(std::int64_t{hi} - lo) + 1;
  return static_cast<int>(lo + static_cast<std::int64_t>(next() % span));
}

namespace {

// A coordinate near the buffer: mostly inside or just outside, sometimes far.
int coordinate(Random& random, int size) {
  // Cases 0 to 3 each come up one time in ten and the default six times. For size 37, case 1 gives
  // -131 to -1, case 2 gives 37 to 168, and the default -2 to 38.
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

// A size or radius, zero and negative ones included.
int extent(Random& random, int size, int large) {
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

std::string random_text(Random& random) {
  std::string text;
  const int length = random.range(0, 12);
  for (int i = 0; i < length; ++i) {
    // The wider range includes NUL and bytes above 127, which is what makes quoted escape bytes
    // and print the length.
    int c = random.chance(85) ? random.range(32, 127) : random.range(0, 255);
    text += static_cast<char>(c);
  }
  return text;
}

}  // namespace

Call random_call(Random& random, int width, int height) {
  Call c;
  // Relies on Kind running from 0 without gaps and on clear_buffer staying last, since kind_count
  // is derived from it.
  c.kind = static_cast<Kind>(random.range(0, kind_count - 1));
  c.flag = random.chance(70);
  const int big = width > height ? width : height;
  int* a = c.a;
  auto x = [&] { return coordinate(random, width); };
  auto y = [&] { return coordinate(random, height); };
  switch (c.kind) {
    case Kind::set_pixel:
      // The comma operator evaluates left to right, so x is drawn before y on every compiler.
      a[0] = x(), a[1] = y();
      break;
    case Kind::draw_bitmap: {
      a[0] = x(), a[1] = y();
      a[2] = random.range(-3, 40), a[3] = random.range(-3, 40);
      const std::int64_t bits = std::int64_t{a[2]} * a[3];
      // One bit per pixel, with no padding between rows: 13 x 11 is 143 bits, hence 18 bytes. A
      // zero or negative product leaves the source empty, but two negative sizes multiply to a
      // positive one, so -3 x -3 still gets 2 bytes.
      c.bits.resize(bits > 0 ? static_cast<std::size_t>((bits + 7) / 8) : 0);
      for (auto& byte : c.bits) byte = static_cast<std::uint8_t>(random.next());
      break;
    }
    case Kind::draw_line:
    case Kind::draw_triangle:
    case Kind::draw_filled_triangle:
      // Lines use only the first four values; the last two are drawn all the same and apply
      // ignores them.
      for (int i = 0; i < 6; i += 2) a[i] = x(), a[i + 1] = y();
      break;
    case Kind::draw_rectangle:
    case Kind::draw_filled_rectangle:
    case Kind::set_clip_rect:
      a[0] = x(), a[1] = y(), a[2] = extent(random, width, 3000),
      a[3] = extent(random, height, 3000);
      if (random.chance(15)) a[2] = -a[2];
      if (random.chance(15)) a[3] = -a[3];
      break;
    case Kind::draw_rounded_rectangle:
      a[0] = x(), a[1] = y(), a[2] = extent(random, width, 3000),
      a[3] = extent(random, height, 3000);
      a[4] = random.chance(20) ? random.range(-10, 5000) : random.range(-3, big);
      break;
    case Kind::draw_corner_arc:
      a[0] = x(), a[1] = y(), a[2] = extent(random, big, 2000), a[3] = random.range(-1, 5);
      break;
    case Kind::draw_circle:
    case Kind::draw_filled_circle:
      a[0] = x(), a[1] = y();
      a[2] = c.kind == Kind::draw_circle ? extent(random, big, 3000) : extent(random, big, 400);
      break;
    case Kind::draw_ellipse:
      a[0] = x(), a[1] = y(), a[2] = extent(random, width, 2000),
      a[3] = extent(random, height, 2000);
      if (random.chance(20)) a[2] = -a[2];
      if (random.chance(20)) a[3] = -a[3];
      break;
    case Kind::draw_filled_ellipse: {
      // Within ry^2 * ((rx + 1)^2 + rx^2) < 2^31, where the row test is exact.
      a[0] = x(), a[1] = y();
      int rx = extent(random, width, 200);
      int ry = extent(random, height, 200);
      if (random.chance(15)) rx = -rx;
      // Computed in 64 bits so that the test cannot overflow itself. Radii 200 and 200 give 40000
      // * 80401, which is too large; one halving to 100 and 100 gives 202010000, which fits. The
      // halving loop ends because both radii shrink towards zero, where the product is 0.
      auto fits = [](std::int64_t rx_, std::int64_t ry_) {
        std::int64_t m = rx_ < 0 ? -rx_ : rx_;
        return ry_ * ry_ * ((m + 1) * (m + 1) + m * m) <= 2147483647;
      };
      while (!fits(rx, ry)) rx /= 2, ry /= 2;
      a[2] = rx, a[3] = ry;
      break;
    }
    case Kind::draw_arc:
      a[0] = x(), a[1] = y(), a[2] = extent(random, big, 1500);
      a[3] = random.range(-800, 800), a[4] = random.range(-800, 800);
      break;
    case Kind::draw_polygon:
    case Kind::draw_filled_polygon: {
      // Includes the degenerate polygons of no, one and two points.
      const int n = random.range(0, 7);
      for (int i = 0; i < n; ++i) {
        // One statement each: the order of a call's arguments differs between compilers.
        const int px = x();
        const int py = y();
        c.points.emplace_back(px, py);
      }
      break;
    }
    case Kind::draw_char_vcol:
    case Kind::draw_char_scaled:
      a[0] = x(), a[1] = y(),
      a[2] = random.chance(85) ? random.range(30, 128) : random.range(-128, 127);
      a[3] = random.range(-3, 14);
      break;
    case Kind::draw_string:
      a[0] = x(), a[1] = y(), a[2] = random.range(-14, 8);
      c.text = random_text(random);
      break;
    case Kind::draw_string_scaled:
      a[0] = x(), a[1] = y(), a[2] = random.range(-4, 9), a[3] = random.range(-10, 6);
      c.text = random_text(random);
      break;
    case Kind::set_font:
      // apply and describe index the font list with this value unchecked, so it has to stay below
      // the list's size.
      a[0] = random.range(0, static_cast<int>(std::size(font_list::fonts)) - 1);
      break;
    case Kind::reset_clip_rect:
    case Kind::invert_buffer:
    case Kind::clear_buffer:
      break;
  }
  return c;
}

}  // namespace calls
