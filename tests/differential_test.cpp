// Seeded random sequences of every operation must leave the renderer's buffer
// byte for byte as the reference transcription leaves it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "renderer/font.h"
#include "renderer/font_encode.h"
#include "renderer/low_level_renderer.h"
#include "testing/calls.h"
#include "tests/reference/reference_renderer.h"
#include "tests/test_fonts.h"

namespace {

struct Size {
  int width, height;
};

// Widths of 8, 64 and 400 give rows of whole bytes; the others make rows start in the middle of a
// byte. In 10 x 3 the 30 pixels leave two spare bits in the fourth byte.
const Size sizes[] = {{10, 3}, {37, 29}, {400, 300}, {1, 1}, {8, 2}, {13, 7}, {64, 5}, {3, 40}};

// Runs `sequence` through both renderers from the same starting bytes and
// tells whether the buffers end equal.
bool same_result(const std::vector<calls::Call>& sequence, Size size,
                 const std::vector<std::uint8_t>& start,
                 std::vector<std::uint8_t>* fast_out = nullptr,
                 std::vector<std::uint8_t>* reference_out = nullptr) {
  // Each renderer draws into its own copy through a raw pointer, so these vectors must outlive the
  // renderers and must not be resized while they are in use.
  std::vector<std::uint8_t> fast_bytes = start;
  std::vector<std::uint8_t> reference_bytes = start;
  LowLevelRenderer fast(fast_bytes.data(), size.width, size.height);
  ReferenceRenderer reference(reference_bytes.data(), size.width, size.height);
  for (const calls::Call& call : sequence) {
    calls::apply(call, fast);
    calls::apply(call, reference);
  }
  if (fast_out != nullptr) *fast_out = fast_bytes;
  if (reference_out != nullptr) *reference_out = reference_bytes;
  // Whole bytes are compared, so a stray write to the spare bits after the last pixel counts as a
  // difference too.
  return fast_bytes == reference_bytes;
}

// The shortest failing prefix, then without every call that is not needed.
std::vector<calls::Call> shrink(std::vector<calls::Call> sequence, Size size,
                                const std::vector<std::uint8_t>& start) {
  // The caller must pass a non-empty sequence that is known to fail: the search stops at the full
  // length without running it again.
  std::size_t n = 1;
  while (n < sequence.size() &&
         same_result({sequence.begin(), sequence.begin() + static_cast<std::ptrdiff_t>(n)}, size,
                     start)) {
    ++n;
  }
  sequence.resize(n);
  // The last call is never tried, because the prefix without it has just passed or, at length 1,
  // would be empty. With four calls the indices tried are 2, 1, 0; going downwards keeps the
  // untried indices valid after an erase.
  for (std::size_t i = sequence.size() - 1; i-- > 0;) {
    std::vector<calls::Call> without = sequence;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
    // A shorter sequence is kept only if it still fails, so what is returned always reproduces a
    // difference.
    if (!same_result(without, size, start)) sequence = without;
  }
  return sequence;
}

std::string report(const std::vector<calls::Call>& sequence, Size size,
                   const std::vector<std::uint8_t>& start) {
  std::vector<std::uint8_t> fast;
  std::vector<std::uint8_t> reference;
  // Runs the sequence once more just to get both final buffers; the result is not needed here.
  same_result(sequence, size, start, &fast, &reference);
  std::ostringstream out;
  out << "buffer " << size.width << " x " << size.height << ", shortest failing sequence:\n";
  for (const calls::Call& call : sequence) out << "  " << calls::describe(call) << "\n";
  // Stops after ten differing pixels, so that one badly wrong shape does not flood the log.
  int shown = 0;
  for (int y = 0; y < size.height && shown < 10; ++y) {
    for (int x = 0; x < size.width && shown < 10; ++x) {
      // Pixels are packed without padding between rows, highest bit first. At width 10, pixel (3,
      // 1) is p = 13: byte 1, shifted right by 7 - 5 = 2. The spare bits after the last pixel are
      // not visited, so a difference only there lists no pixel.
      const std::int64_t p = std::int64_t{y} * size.width + x;
      const auto bit = [&](const std::vector<std::uint8_t>& b) {
        return (b[static_cast<std::size_t>(p / 8)] >> (7 - p % 8)) & 1;
      };
      if (bit(fast) != bit(reference)) {
        out << "  pixel (" << x << ", " << y << "): renderer " << bit(fast) << ", reference "
            << bit(reference) << "\n";
        ++shown;
      }
    }
  }
  return out.str();
}

TEST(Differential, renderer_matches_the_reference_on_random_sequences) {
  constexpr int sequences = 1500;
  int failures = 0;
  for (int seed = 1; seed <= sequences && failures < 3; ++seed) {
    // The seed alone fixes the size, the starting bytes and the calls, so a reported seed can be
    // replayed. Adding, removing or reordering draws from random changes what the existing seeds
    // produce.
    calls::Random random(static_cast<std::uint64_t>(seed));
    const Size size = sizes[static_cast<std::size_t>(seed) % std::size(sizes)];
    // Rounds up to whole bytes: 37 x 29 is 1073 pixels, and (1073 + 7) / 8 gives 135.
    std::vector<std::uint8_t> start(
        static_cast<std::size_t>((std::int64_t{size.width} * size.height + 7) / 8));
    // Mixing zero bytes with random ones gives both blank areas, where drawing shows, and set
    // bits, where erasing shows.
    for (auto& byte : start)
      byte = random.chance(50) ? 0 : static_cast<std::uint8_t>(random.next());
    std::vector<calls::Call> sequence;
    const int length = random.range(1, 24);
    for (int i = 0; i < length; ++i)
      sequence.push_back(calls::random_call(random, size.width, size.height));
    if (!same_result(sequence, size, start)) {
      ++failures;
      // Shrinking runs only for a failing seed and needs the same size and starting bytes, since a
      // difference may depend on what was in the buffer before.
      ADD_FAILURE() << "seed " << seed << ": "
                    << report(shrink(sequence, size, start), size, start);
    }
  }
}

// Circles and rounded rectangles wholly inside buffers whose rows are whole
// bytes, where every column keeps its byte and mask from row to row: each
// shape in both colours on a patterned buffer, touching the buffer's edges,
// and rounded rectangles whose corners meet (an even side with r = half).
TEST(Differential, whole_shapes_in_byte_rows_match_the_reference) {
  using calls::Kind;
  // The values go into Call::a in the same order; places left out of an initializer are zero, as
  // for the circles, which give three.
  struct Shape {
    Kind kind;
    int a[5];
  };
  // The shapes run on each of the sizes below, so those placed for 400 x 300 also lie partly or
  // wholly outside the smaller buffers. Coordinates such as 399 - 31 with radius 31 make the shape
  // end exactly on the last column and row.
  const Shape shapes[] = {
      {Kind::draw_circle, {7, 7, 7}},
      {Kind::draw_circle, {8, 5, 0}},
      {Kind::draw_circle, {12, 6, 3}},
      {Kind::draw_circle, {200, 150, 149}},
      {Kind::draw_circle, {399 - 31, 299 - 31, 31}},
      {Kind::draw_circle, {396, 296, 3}},  // its lowest row ends the buffer
      {Kind::draw_circle, {11, 11, 3}},    // a row below it, in 16 x 16
      {Kind::draw_filled_circle, {9, 7, 7}},
      {Kind::draw_filled_circle, {399 - 20, 299 - 20, 20}},
      {Kind::draw_rounded_rectangle, {0, 0, 16, 10, 5}},
      {Kind::draw_rounded_rectangle, {3, 2, 10, 12, 99}},
      {Kind::draw_rounded_rectangle, {1, 1, 9, 13, 99}},
      {Kind::draw_rounded_rectangle, {360, 280, 40, 20, 10}},
      {Kind::draw_rounded_rectangle, {384, 290, 16, 10, 4}},
      {Kind::draw_rounded_rectangle, {5, 5, 100, 60, 17}},
  };
  const Size byte_rows[] = {{16, 16}, {24, 15}, {400, 300}};
  for (const Size size : byte_rows) {
    // No rounding up is needed because the widths are multiples of 8; a width that is not would
    // also defeat the purpose of this test.
    std::vector<std::uint8_t> start(static_cast<std::size_t>(size.width * size.height / 8));
    // As 37 is odd, the low byte runs through all 256 values before it repeats, starting 11, 48,
    // 85. Neighbouring bytes differ, so a write to the wrong byte is likely to show.
    for (std::size_t i = 0; i < start.size(); ++i)
      start[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (const Shape& shape : shapes) {
      for (const bool color : {true, false}) {
        calls::Call call;
        call.kind = shape.kind;
        for (int i = 0; i < 5; ++i) call.a[i] = shape.a[i];
        call.flag = color;
        EXPECT_TRUE(same_result({call}, size, start))
            << "buffer " << size.width << " x " << size.height << ": " << calls::describe(call);
      }
    }
  }
}

// A font of large glyphs whose bitmaps take every mode: blocks with holes
// (runs), bars (rows) and noise (plain), with offsets on both sides of the
// pen and advances of both signs.
mono::font_encode::Encoded large_font() {
  // The fixed seed builds the same font on each run, so a failing text seed stays reproducible.
  calls::Random random(99);
  std::vector<mono::font_encode::Glyph> glyphs;
  // The points need one to four bytes in UTF-8. Several, such as U+00E9, U+4E00 and U+1F600, also
  // appear in random_text, so the large glyphs really get drawn.
  const char32_t points[] = {U'A', U'B',      U'C',      U'D',          U'E',     U'F',
                             U' ', U'\u00E9', U'\u4E00', U'\U0001F600', U'\uFFFD'};
  for (const char32_t c : points) {
    // Either side may come out as 0, which gives a glyph with no pixels but still with offsets and
    // an advance.
    const int w = random.range(0, 60), h = random.range(0, 60);
    mono::font_encode::Glyph g{c,
                               w,
                               h,
                               random.range(-10, 10),
                               random.range(-20, 20),
                               random.range(-8, 40),
                               std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 0)};
    const int style = random.range(0, 2);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // In style 0 the != inverts each row where y % 11 is 5: at w = 40, columns 11 to 36 are
        // inked on ordinary rows, and columns 0 to 10 and 37 to 39 on rows 5, 16 and so on. Style
        // 1 has bars two pixels wide every five columns, joined by a full row at h / 2.
        const bool ink = style == 0   ? (x > w / 4 && x < w - 3) != (y % 11 == 5)
                         : style == 1 ? (x % 5 < 2) || y == h / 2
                                      : random.chance(40);
        // Glyph pixels take one byte each, row by row, unlike the packed bits of the screen
        // buffer.
        g.pixels[static_cast<std::size_t>(y * w + x)] = ink ? 1 : 0;
      }
    }
    glyphs.push_back(g);
  }
  return mono::font_encode::encode(glyphs, {.ascent = 30, .descent = 10, .line_height = 45});
}

// Random text: characters the fonts have, in one to four bytes, ones they
// lack, spaces, and bytes that are not UTF-8.
std::string random_text(calls::Random& random) {
  // None of the pieces, nor the byte ranges below, contains a zero byte, so c_str() passes on the
  // whole text. The last piece is U+10FFFF, the highest code point.
  static const char* const pieces[] = {"l",
                                       "o",
                                       "w",
                                       "j",
                                       "?",
                                       "A",
                                       "B",
                                       "E",
                                       "F",
                                       "g",
                                       "Q",
                                       "~",
                                       " ",
                                       "\xC3\xA9",
                                       "\xE2\x82\xAC",
                                       "\xF0\x90\x8D\x88",
                                       "\xEF\xBF\xBD",
                                       "\xE4\xB8\x80",
                                       "\xF0\x9F\x98\x80",
                                       "\xF4\x8F\xBF\xBF"};
  std::string text;
  for (int n = random.range(0, 12); n > 0; --n) {
    if (random.chance(15)) {
      // A lone byte from 0x80 up can be a stray continuation or an unfinished lead byte, and can
      // also join with the bytes next to it.
      text += static_cast<char>(random.range(0x80, 0xFF));
    } else if (random.chance(10)) {
      text += static_cast<char>(random.range(0x21, 0x7E));
    } else {
      text += pieces[random.range(0, static_cast<int>(std::size(pieces)) - 1)];
    }
  }
  return text;
}

TEST(Differential, proportional_text_matches_the_reference) {
  const mono::font_encode::Encoded large = large_font();
  ASSERT_EQ(large.error, nullptr);
  // Fails if a change to large_font makes the encoder report another mode width, since the test
  // would then no longer cover the modes it is meant to.
  ASSERT_EQ(large.info.mode_bits, 2);
  const mono::Font large_tables = large.font();
  const mono::Font* const fonts[] = {&test_fonts::small, &test_fonts::bare, &test_fonts::sans,
                                     &large_tables};
  // These values bring sums of position and size close to overflow. INT_MAX - 40 leaves room for
  // exactly one advance of 40, the upper bound in large_font. The index range 0 to 5 used below
  // must follow the length of this array.
  const int edges[] = {INT_MIN, INT_MIN + 1, -70000, 70000, INT_MAX - 40, INT_MAX};
  int failures = 0;
  for (int seed = 1; seed <= 3000 && failures < 3; ++seed) {
    calls::Random random(static_cast<std::uint64_t>(seed));
    const Size size = sizes[static_cast<std::size_t>(seed) % std::size(sizes)];
    std::vector<std::uint8_t> fast_bytes(
        static_cast<std::size_t>((std::int64_t{size.width} * size.height + 7) / 8));
    for (auto& byte : fast_bytes) byte = static_cast<std::uint8_t>(random.next());
    // Copied after the random fill, so both buffers start equal.
    std::vector<std::uint8_t> reference_bytes = fast_bytes;
    LowLevelRenderer fast(fast_bytes.data(), size.width, size.height);
    ReferenceRenderer reference(reference_bytes.data(), size.width, size.height);
    std::ostringstream calls_made;
    // The clip is set at most once, before the text, and the same four values go to both
    // renderers; they may be negative or extreme.
    if (random.chance(40)) {
      int c[4];
      for (int& v : c) {
        v = random.chance(15) ? edges[random.range(0, 5)] : random.range(-20, 60);
      }
      fast.set_clip_rect(c[0], c[1], c[2], c[3]);
      reference.set_clip_rect(c[0], c[1], c[2], c[3]);
      calls_made << "set_clip_rect(" << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3]
                 << "); ";
    }
    for (int n = random.range(1, 4); n > 0; --n) {
      const std::size_t f = static_cast<std::size_t>(random.range(0, 3));
      const std::string text = random_text(random);
      // Ordinary positions reach 40 pixels beyond the buffer on both sides, so text also starts
      // outside and runs in or is cut at an edge.
      const auto coordinate = [&](int extent) {
        return random.chance(10) ? edges[random.range(0, 5)] : random.range(-40, extent + 40);
      };
      const int x = coordinate(size.width), y = coordinate(size.height);
      const bool color = random.chance(60);
      std::ostringstream escaped;
      for (const char c : text) {
        // The cast to unsigned char matters where char is signed: 0xC3 would otherwise print as
        // ffffffc3.
        escaped << "\\x" << std::hex << int{static_cast<unsigned char>(c)} << std::dec;
      }
      calls_made << "draw_text(" << x << ", " << y << ", \"" << escaped.str() << "\", font " << f
                 << ", " << color << "); ";
      // The return values must agree as well as the pixels. The log already contains this call, so
      // a mismatch shows the whole history up to it.
      EXPECT_EQ(mono::draw_text(fast, x, y, text.c_str(), *fonts[f], color),
                reference.draw_text(x, y, text.c_str(), *fonts[f], color))
          << calls_made.str();
    }
    // The buffers are compared once, after the last text, so the fault may lie in any of the calls
    // listed.
    if (fast_bytes != reference_bytes) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ", buffer " << size.width << " x " << size.height << ": "
                    << calls_made.str();
    }
  }
}

}  // namespace
