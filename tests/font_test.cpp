// Text in proportional fonts: placement on the baseline, UTF-8, default
// glyphs, measuring, boxes, clipping and the edges of int.
#include "renderer/font.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "renderer/font_encode.h"
#include "testing/calls.h"
#include "tests/canvas.h"
#include "tests/test_fonts.h"

namespace {

using mono::Align;
using test_fonts::bare;
using test_fonts::sans;
using test_fonts::small;

// The text in a heap block of exactly its size, NUL included, so that the
// address sanitizer catches any read past the NUL.
std::unique_ptr<char[]> exact(const std::string& text) {
  // The extra byte is for the NUL that c_str() ends with. A literal or a std::string could have
  // readable bytes after it, which would hide a read too far.
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

// A glyph of w x h ink pixels.
mono::font_encode::Glyph block(char32_t c, int w, int h, int xo, int yo, int advance) {
  // With ink in the whole box, the inked columns follow from xo and w alone: they run from pen +
  // xo to pen + xo + w.
  return {c, w, h, xo, yo, advance, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 1)};
}

// Baseline 6 puts the five rows of the ascent at 1 to 5 and the two of the descent at 6 and 7,
// where the tail of 'j' hangs. The advances 4 + 2 + 2 + 4 + 3 take the pen from 1 to 16.
TEST(FontText, glyph_boxes_hang_from_the_baseline_by_their_offsets) {
  Canvas canvas(20, 9);
  EXPECT_EQ(mono::draw_text(canvas.renderer, 1, 6, "?iloj", small), 16);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      .................
      .###.#.#.......#.
      ....#..#.........
      ..##.#.#..##...#.
      .....#.#.#..#..#.
      ..#..#.#..##...#.
      ...............#.
      .............##..
      .................
  )"));
}

// The text is U+00E9, U+20AC and U+10348, with advances 4, 5 and 3, which end at 12.
TEST(FontText, code_points_of_two_to_four_bytes_draw_their_glyphs) {
  Canvas canvas(20, 7);
  EXPECT_EQ(mono::draw_text(canvas.renderer, 0, 5, "\xC3\xA9\xE2\x82\xAC\xF0\x90\x8D\x88", small),
            12);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      ..#..###.###
      .#..#....#.#
      .##.####.###
      #####....#.#
      .##..###.###
  )"));
}

// Each case: text, and what it must draw, written as valid text with R for
// U+FFFD (an ill-formed part) and D for a code point the font lacks.
struct Utf8Case {
  const char* text;
  const char* draws;
};

// One R stands for the longest start of a valid sequence, or for a single byte if there is no such
// start. So F0 90 before 'o' gives one R, as more bytes could have completed it. E0 80 80 gives
// three: 80 may not follow E0, so E0 is a part by itself, and so is each continuation byte left
// over.
const Utf8Case utf8_cases[] = {
    {"lo", "lo"},
    {"l\xC3\xA9o", "l\xC3\xA9o"},                // two bytes
    {"\xE2\x82\xAC", "\xE2\x82\xAC"},            // three
    {"\xF0\x90\x8D\x88i", "\xF0\x90\x8D\x88i"},  // four
    {"\xEF\xBF\xBD", "R"},                       // U+FFFD itself
    {"Z", "D"},                                  // ASCII the font lacks
    {"\xC2\x80", "D"},                           // U+0080, the first of two bytes
    {"\xE0\xA0\x80", "D"},                       // U+0800, the first of three
    {"\xED\x9F\xBF", "D"},                       // U+D7FF, just below the surrogates
    {"\xEE\x80\x80", "D"},                       // U+E000, just above them
    {"\xF0\x90\x80\x80", "D"},                   // U+10000, the first of four
    {"\xF4\x8F\xBF\xBF", "D"},                   // U+10FFFF, the last
    {"\x80", "R"},                               // lone continuation bytes
    {"i\x80\xBFl", "iRRl"},
    {"\xC3\xA9\xA9", "\xC3\xA9R"},  // one continuation too many
    {"\xC0\x80", "RR"},             // overlong NUL
    {"\xC1\xBF", "RR"},             // overlong two bytes
    {"\xE0\x80\x80", "RRR"},        // overlong three bytes
    {"\xE0\x9F\xBF", "RRR"},
    {"\xF0\x80\x80\x80", "RRRR"},  // overlong four bytes
    {"\xF0\x8F\xBF\xBF", "RRRR"},
    {"\xED\xA0\x80", "RRR"},  // surrogates
    {"\xED\xBF\xBF", "RRR"},
    {"\xF4\x90\x80\x80", "RRRR"},  // above U+10FFFF
    {"\xF5\x80\x80\x80", "RRRR"},
    {"\xF8\x88\x80\x80\x80", "RRRRR"},
    {"\xFE\xFF", "RR"},
    {"\xC3", "R"},  // cut short by the NUL
    {"\xE2\x82", "R"},
    {"\xF0\x90\x8D", "R"},
    {"\xE2\x82i", "Ri"},  // cut short by the next character
    {"\xF0\x90o", "Ro"},
    {"\xE2i\x82\xAC", "RiRR"},
    {"\xC3\xE2\x82\xAC", "R\xE2\x82\xAC"},
};

// The text with bytes outside ASCII as \xNN.
std::string printable(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    // Plain char may be signed. Without the cast, a byte such as C3 could be negative, fail the
    // range test for the wrong reason and give a negative index into the digits below.
    const auto b = static_cast<unsigned char>(*p);
    if (b >= 0x20 && b < 0x7F) {
      out += *p;
    } else {
      out += "\\x";
      out += "0123456789ABCDEF"[b >> 4];
      out += "0123456789ABCDEF"[b & 15];
    }
  }
  return out;
}

// Turns the draws column into the text that one font should show. For "iRRl" the small font gets
// two U+FFFD between the letters, and the bare font, with empty strings for both marks, gets "il".
// R and D therefore cannot stand for themselves in the table.
std::string drawn_text(const char* draws, const char* replacement, const char* missing) {
  std::string out;
  for (const char* p = draws; *p != '\0'; ++p) {
    if (*p == 'R') {
      out += replacement;
    } else if (*p == 'D') {
      out += missing;
    } else {
      out += *p;
    }
  }
  return out;
}

TEST(FontText, ill_formed_utf8_draws_the_replacement_glyph_per_maximal_part) {
  struct FontCase {
    const char* name;
    const mono::Font& font;
    const char* replacement;  // what the font draws for R and D
    const char* missing;
  };
  const FontCase fonts[] = {
      {"small", small, "\xEF\xBF\xBD", "?"},
      {"bare (no U+FFFD, no default glyph)", bare, "", ""},
  };
  for (const FontCase& f : fonts) {
    for (const Utf8Case& c : utf8_cases) {
      // Sequences cut short by the NUL are where a decoder is most likely to read too far, so both
      // texts are exact copies.
      const auto text = exact(c.text);
      const auto want = exact(drawn_text(c.draws, f.replacement, f.missing));
      SCOPED_TRACE(std::string(f.name) + ", text " + printable(c.text));
      Canvas got(40, 8), expected(40, 8);
      const int end = mono::draw_text(got.renderer, 2, 5, text.get(), f.font);
      EXPECT_EQ(end, mono::draw_text(expected.renderer, 2, 5, want.get(), f.font));
      EXPECT_EQ(got.region(0, 0, 40, 8), expected.region(0, 0, 40, 8));
      // Measuring must treat ill-formed parts just as drawing does. The pen started at 2, so the
      // advance is end - 2.
      const mono::TextMetrics m = mono::measure_text(text.get(), f.font);
      const mono::TextMetrics w = mono::measure_text(want.get(), f.font);
      EXPECT_EQ(m.advance, end - 2);
      EXPECT_EQ(m.ink_left, w.ink_left);
      EXPECT_EQ(m.ink_right, w.ink_right);
    }
  }
}

TEST(FontText, the_default_glyph_is_the_one_given_or_question_mark_or_none) {
  auto glyphs = mono::font_encode::parse_sheet(test_fonts::small_sheet, 5, 2).glyphs;
  const auto with_default = [&](char32_t c) {
    return mono::font_encode::encode(
        glyphs, {.ascent = 5, .descent = 2, .line_height = 8, .default_code_point = c});
  };
  // The pen's end is added to the picture, so that two texts with the same ink but different
  // advances do not count as equal.
  const auto draws = [](const mono::Font& font, const char* text) {
    Canvas canvas(12, 8);
    const int end = mono::draw_text(canvas.renderer, 1, 5, text, font);
    return canvas.region(0, 0, 12, 8) + std::to_string(end);
  };
  const mono::font_encode::Encoded o = with_default(U'o');
  EXPECT_EQ(draws(o.font(), "Z"), draws(o.font(), "o")) << "the default glyph as given";
  const mono::font_encode::Encoded by_default = with_default(U'?');
  EXPECT_EQ(draws(by_default.font(), "\xE4\xB8\x80"), draws(by_default.font(), "?"));
  // The sheet has no Z, so this font has no default glyph, and missing code points draw nothing
  // and leave the pen where it is. Ill-formed bytes do not depend on the default: they still look
  // up U+FFFD.
  const mono::font_encode::Encoded none = with_default(U'Z');
  EXPECT_EQ(draws(none.font(), "\xE4\xB8\x80"), draws(none.font(), "")) << "a default it lacks";
  EXPECT_EQ(draws(none.font(), "\xFF"), draws(none.font(), "\xEF\xBF\xBD"))
      << "ill-formed text still draws U+FFFD";
}

TEST(FontText, measure_text_gives_the_advance_and_the_inked_columns) {
  // The glyphs reach outside their advances on purpose. In "ab", 'a' inks columns -1 to 2 and
  // moves the pen to 2, where 'b' inks 3 to 7, so the ink is -1 to 7 and the advance 5. The right
  // end is exclusive. In "nn" the pen moves back to -3, so the second glyph sets the left end.
  // Text without ink gives 0 and 0.
  const mono::font_encode::Encoded overhang =
      mono::font_encode::encode({block(U'a', 3, 2, -1, 0, 2),
                                 block(U'b', 4, 1, 1, 3, 3),
                                 block(U'n', 1, 1, 0, 0, -3),
                                 {U' ', 0, 0, 0, 0, 4, {}}},
                                {.ascent = 6, .descent = 2, .line_height = 9});
  const mono::Font font = overhang.font();
  struct Case {
    const char* text;
    int advance, ink_left, ink_right;
  };
  const Case cases[] = {
      {"", 0, 0, 0},     {" ", 4, 0, 0},  {"a", 2, -1, 2}, {" a", 6, 3, 6},
      {"ab", 5, -1, 7},  {"b ", 7, 1, 5}, {"n", -3, 0, 1}, {"nn", -6, -3, 1},
      {"\xFF", 0, 0, 0}, {"zz", 0, 0, 0}, {"bn", 0, 1, 5}, {"a  a", 12, -1, 12},
  };
  for (const Case& c : cases) {
    const mono::TextMetrics m = mono::measure_text(c.text, font);
    EXPECT_EQ(m.advance, c.advance) << c.text;
    EXPECT_EQ(m.ink_left, c.ink_left) << c.text;
    EXPECT_EQ(m.ink_right, c.ink_right) << c.text;
    EXPECT_EQ(m.ascent, 6);
    EXPECT_EQ(m.descent, 2);
    EXPECT_EQ(m.line_height, 9);
  }
  const mono::TextMetrics null = mono::measure_text(nullptr, font);
  EXPECT_EQ(null.advance, 0);
  EXPECT_EQ(null.ink_right, 0);
}

TEST(FontText, measure_text_matches_what_draw_text_draws) {
  const char* texts[] = {"Hello, World!",  " jumpy {(g)} ",      "il|!.",
                         "\"quoted\" `x`", "lo\xC3\xA9w j\xFF?", "~_~"};
  for (const mono::Font* font : {&small, &sans}) {
    for (const char* text : texts) {
      Canvas canvas(200, 20);
      const int x = 40;
      const int end = mono::draw_text(canvas.renderer, x, 14, text, *font);
      // These start values remain if nothing is drawn, while measure_text gives 0 for text without
      // ink, so each text here needs some. The canvas must also be wide enough to hold the whole
      // line, or clipping would make the drawn ink narrower than the measured.
      int left = INT_MAX, right = INT_MIN;
      for (auto [px, py] : canvas.set_pixels()) {
        left = std::min(left, px - x);
        right = std::max(right, px - x + 1);
      }
      const mono::TextMetrics m = mono::measure_text(text, *font);
      EXPECT_EQ(m.advance, end - x) << text;
      EXPECT_EQ(m.ink_left, left) << text;
      EXPECT_EQ(m.ink_right, right) << text;
    }
  }
}

TEST(FontText, pen_positions_beyond_int_are_cut_to_it) {
  const mono::font_encode::Encoded far =
      mono::font_encode::encode({block(U'W', 1, 1, 0, 0, 32767), block(U'M', 1, 1, 0, 0, -32768)},
                                {.ascent = 1, .descent = 0, .line_height = 1});
  const mono::Font font = far.font();
  Canvas canvas(8, 8);
  EXPECT_EQ(mono::draw_text(canvas.renderer, INT_MAX - 10, 0, "WW", font), INT_MAX);
  EXPECT_EQ(mono::draw_text(canvas.renderer, INT_MIN + 10, 0, "MM", font), INT_MIN);
  // The sum is cut at the end, not after each glyph: INT_MAX + 32767 - 32768 is INT_MAX - 1.
  // Cutting after the 'W' would give INT_MAX - 32768 instead.
  EXPECT_EQ(mono::draw_text(canvas.renderer, INT_MAX, 0, "WM", font), INT_MAX - 1);
  EXPECT_EQ(canvas.count_set(), 0);
  // 70000 advances of 32767 add up to 2293690000, beyond INT_MAX at 2147483647, and the negative
  // ones pass INT_MIN likewise. The first glyph is inked at column 0, so one end of the ink stays
  // at 0 or 1 while the other is cut.
  const std::string wide(70000, 'W'), back(70000, 'M');
  const mono::TextMetrics w = mono::measure_text(wide.c_str(), font);
  EXPECT_EQ(w.advance, INT_MAX);
  EXPECT_EQ(w.ink_left, 0);
  EXPECT_EQ(w.ink_right, INT_MAX);
  const mono::TextMetrics m = mono::measure_text(back.c_str(), font);
  EXPECT_EQ(m.advance, INT_MIN);
  EXPECT_EQ(m.ink_left, INT_MIN);
  EXPECT_EQ(m.ink_right, 1);
  EXPECT_EQ(mono::draw_text(canvas.renderer, 7, 3, nullptr, font), 7);
}

// Every pixel set lies in the buffer and the clip rectangle, whatever the
// arguments, and the guard after the buffer is untouched.
TEST(FontText, text_keeps_to_the_buffer_and_the_clip_rectangle_at_the_edges_of_int) {
  // The edges of int, and places just outside the buffer, where boxes lie
  // beside it and glyphs reach into it from them.
  const int edges[] = {INT_MIN,     INT_MIN + 1, -40000, -300, -7, -1, 0,     1,
                       5,           30,          33,     36,   40, 60, 40000, INT_MAX - 300,
                       INT_MAX - 6, INT_MAX - 1, INT_MAX};
  struct Clip {
    bool on;
    int x, y, w, h;
  };
  // After the case without clipping come an ordinary rectangle, one whose right and bottom edges
  // end up at -1, left of and above the buffer, one that starts outside and covers it all, one of
  // negative width, and one where x + w is greater than INT_MAX and must not wrap round.
  const Clip clips[] = {{false, 0, 0, 0, 0},
                        {true, 3, 2, 20, 9},
                        {true, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                        {true, -5, -5, INT_MAX, INT_MAX},
                        {true, 10, 4, -3, 5},
                        {true, INT_MAX - 2, 0, INT_MAX, 12}};
  const char* text = "lo w\xC3\xA9j\xFF\xE2\x82\xAC?";
  for (const Clip& clip : clips) {
    for (int x : edges) {
      for (int y : edges) {
        // A new canvas for each position keeps earlier ink out of the check, so a stray pixel
        // belongs to the x and y in the message.
        Canvas canvas(35, 13);
        if (clip.on) canvas.renderer.set_clip_rect(clip.x, clip.y, clip.w, clip.h);
        mono::draw_text(canvas.renderer, x, y, text, small);
        mono::draw_text(canvas.renderer, x, y, text, sans, true);
        for (int w : {INT_MIN, -1, 0, 1, 9, 20, INT_MAX}) {
          for (int h : {INT_MIN, 0, 7, 30, INT_MAX}) {
            mono::draw_text_box(canvas.renderer, x, y, w, h, text, small, Align::middle,
                                Align::end);
            mono::draw_text_box(canvas.renderer, y, x, w, h, text, sans, Align::end, Align::middle);
          }
        }
        ASSERT_TRUE(canvas.guard_intact()) << x << ", " << y;
        // Drawing a box limits ink to the box as well, so this checks that clipping is on or off
        // afterwards as it was before.
        EXPECT_EQ(canvas.renderer.is_clipping_enabled(), clip.on);
        for (auto [px, py] : canvas.set_pixels()) {
          ASSERT_TRUE(canvas.renderer.is_point_in_clip_rect(px, py))
              << "(" << px << ", " << py << ") drawn from " << x << ", " << y;
        }
      }
    }
  }
}

TEST(FontText, clearing_clears_exactly_what_setting_sets) {
  calls::Random random(7);
  const char* texts[] = {"Hello, World!", "lo w\xC3\xA9j\xFF?", "{[(|)]} @#$%&"};
  for (int i = 0; i < 60; ++i) {
    const char* text = texts[i % 3];
    const mono::Font& font = i % 2 == 0 ? sans : small;
    const int x = random.range(-30, 60), y = random.range(-5, 30);
    const int w = random.range(-2, 70), h = random.range(-2, 40);
    // One canvas starts clear and gets set pixels, the other starts full and gets cleared ones.
    // Inverting the second again at the end must give the first, so a pixel that only one of the
    // two colours touches shows up as a difference.
    Canvas set(61, 27), cleared(61, 27);
    cleared.renderer.invert_buffer();
    if (i % 4 == 1) {
      set.renderer.set_clip_rect(5, 3, 40, 20);
      cleared.renderer.set_clip_rect(5, 3, 40, 20);
    }
    if (i % 3 == 0) {
      EXPECT_EQ(mono::draw_text(set.renderer, x, y, text, font, true),
                mono::draw_text(cleared.renderer, x, y, text, font, false));
    } else {
      // Here i % 3 is 1 or 2 and serves as both alignments. The remainder 0 has gone to draw_text
      // above, so the enumerator with value 0 is not used in this test.
      const Align a = static_cast<Align>(i % 3);
      EXPECT_EQ(mono::draw_text_box(set.renderer, x, y, w, h, text, font, a, a, true),
                mono::draw_text_box(cleared.renderer, x, y, w, h, text, font, a, a, false));
    }
    cleared.renderer.invert_buffer();
    EXPECT_EQ(cleared.region(0, 0, 61, 27), set.region(0, 0, 61, 27)) << "case " << i;
  }
}

// A box's lines: each expected line drawn with draw_text at its place.
struct Placed {
  const char* text;
  // Both are positions on the canvas, not within the box.
  int x, baseline;
};

// laid_out is the number of bytes that the lines used, with the spaces and newlines dropped at
// breaks: "lo lo lo" in two lines gives 6, and the rest starts there. A first line needs ascent +
// descent = 7 rows and each further one 8, so a height of 22 holds two lines and 23 three. The
// first baseline from the top is 2 + 5 = 7. Centring "lo", 6 wide, in 21 columns gives 3 + 15 / 2
// = 10.
struct BoxCase {
  const char* name;
  const char* text;
  int w, h;
  Align horizontal, vertical;
  std::vector<Placed> lines;
  int laid_out;
};

// The small font: advances ? 4, i 2, l 2, o 4, w 6, j 3, e-acute 4, euro 5,
// space 2; ascent 5, descent 2, line height 8. Boxes start at (3, 2).
const BoxCase box_cases[] = {
    {"one line", "lo lo", 20, 7, Align::start, Align::start, {{"lo lo", 3, 7}}, 5},
    {"broken at the space",
     "lo lo",
     13,
     15,
     Align::start,
     Align::start,
     {{"lo", 3, 7}, {"lo", 3, 15}},
     5},
    {"all the spaces at a break dropped",
     "lo   lo",
     8,
     15,
     Align::start,
     Align::start,
     {{"lo", 3, 7}, {"lo", 3, 15}},
     7},
    {"spaces overflowing before the break",
     "lo      lo",
     10,
     15,
     Align::start,
     Align::start,
     {{"lo", 3, 7}, {"lo", 3, 15}},
     10},
    {"a word wider than the box broken",
     "wwww",
     13,
     23,
     Align::start,
     Align::start,
     {{"ww", 3, 7}, {"ww", 3, 15}},
     4},
    {"words after a broken word",
     "wwwww lo",
     13,
     31,
     Align::start,
     Align::start,
     {{"ww", 3, 7}, {"ww", 3, 15}, {"w", 3, 23}, {"lo", 3, 31}},
     8},
    {"one code point a line in a box narrower than each",
     "ow",
     1,
     15,
     Align::start,
     Align::start,
     {{"o", 3, 7}, {"w", 3, 15}},
     2},
    {"broken between code points, not bytes",
     "\xC3\xA9\xC3\xA9\xE2\x82\xAC",
     9,
     15,
     Align::start,
     Align::start,
     {{"\xC3\xA9\xC3\xA9", 3, 7}, {"\xE2\x82\xAC", 3, 15}},
     7},
    {"newlines", "lo\nlo", 50, 15, Align::start, Align::start, {{"lo", 3, 7}, {"lo", 3, 15}}, 5},
    {"an empty line",
     "lo\n\nlo",
     50,
     23,
     Align::start,
     Align::start,
     {{"lo", 3, 7}, {"lo", 3, 23}},
     6},
    {"a final newline starts no line",
     "lo\n",
     50,
     20,
     Align::start,
     Align::end,
     {{"lo", 3, 20}},
     3},
    {"leading spaces kept", "  lo", 50, 7, Align::start, Align::start, {{"  lo", 3, 7}}, 4},
    {"trailing spaces not aligned", "lo  ", 20, 7, Align::end, Align::start, {{"lo", 17, 7}}, 4},
    {"centred, rounded left", "lo", 21, 7, Align::middle, Align::start, {{"lo", 10, 7}}, 2},
    {"centred lines each",
     "lo wwo",
     16,
     15,
     Align::middle,
     Align::start,
     {{"lo", 8, 7}, {"wwo", 3, 15}},
     6},
    {"right", "lo\nw", 20, 15, Align::end, Align::start, {{"lo", 17, 7}, {"w", 17, 15}}, 4},
    {"middle of the box", "lo", 20, 20, Align::start, Align::middle, {{"lo", 3, 13}}, 2},
    {"bottom of the box",
     "lo\nlo",
     20,
     30,
     Align::start,
     Align::end,
     {{"lo", 3, 22}, {"lo", 3, 30}},
     5},
    {"only the lines that fit",
     "lo lo lo",
     7,
     22,
     Align::start,
     Align::start,
     {{"lo", 3, 7}, {"lo", 3, 15}},
     6},
    {"only the lines that fit, at the bottom",
     "lo\nlo\nlo",
     20,
     18,
     Align::start,
     Align::end,
     {{"lo", 3, 10}, {"lo", 3, 18}},
     6},
    {"no line fits", "lo", 20, 6, Align::start, Align::start, {}, 0},
    {"no width", "lo", 0, 20, Align::start, Align::start, {}, 0},
    {"negative width", "lo", -5, 20, Align::start, Align::start, {}, 0},
    {"negative height", "lo", 20, -1, Align::start, Align::start, {}, 0},
    {"empty text", "", 20, 20, Align::start, Align::start, {}, 0},
};

TEST(FontBox, lines_break_align_and_fit_as_the_table_says) {
  for (const BoxCase& c : box_cases) {
    SCOPED_TRACE(c.name);
    Canvas got(60, 40), want(60, 40);
    const auto text = exact(c.text);
    EXPECT_EQ(mono::draw_text_box(got.renderer, 3, 2, c.w, c.h, text.get(), small, c.horizontal,
                                  c.vertical),
              c.laid_out);
    // The lines within the box, as the box clips them.
    if (c.w > 0 && c.h > 0) want.renderer.set_clip_rect(3, 2, c.w, c.h);
    // Empty lines are not in the list, as they draw nothing; they show in the baseline of the line
    // after them. The comparison below covers the whole canvas, so ink outside the box fails too.
    for (const Placed& line : c.lines) {
      mono::draw_text(want.renderer, line.x, line.baseline, line.text, small);
    }
    EXPECT_EQ(got.region(0, 0, 60, 40), want.region(0, 0, 60, 40));
  }
  // Null text lays out nothing and returns 0, like empty text.
  Canvas canvas(10, 10);
  EXPECT_EQ(mono::draw_text_box(canvas.renderer, 0, 0, 10, 10, nullptr, small, Align::start,
                                Align::start),
            0);
}

TEST(FontBox, the_box_clips_inside_the_clip_rectangle_and_leaves_it_as_it_was) {
  Canvas canvas(16, 12);
  // 'w' is wider than the box: drawn cut to its three columns.
  EXPECT_EQ(
      mono::draw_text_box(canvas.renderer, 1, 1, 3, 10, "w", small, Align::start, Align::middle),
      1);
  // The box reaches past the clip rectangle: only both show text.
  canvas.renderer.set_clip_rect(9, 0, 20, 5);
  // The box covers columns 6 to 15 and rows 1 to 10, the clip rectangle columns from 9 and rows 0
  // to 4. Of the 'w' only its right stem at column 10 is left, and both letters end after row 4.
  // The result is still 2, because clipping does not change what counts as laid out.
  EXPECT_EQ(
      mono::draw_text_box(canvas.renderer, 6, 1, 10, 10, "wo", small, Align::start, Align::start),
      2);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      ................
      ................
      ................
      ..........#..##.
      .#........#.#..#
      .#.#............
      ..#.............
      ................
      ................
      ................
  )"));
  // Still (9, 0, 20, 5): its corners in, their neighbours out.
  EXPECT_TRUE(canvas.renderer.is_clipping_enabled());
  // The right and bottom edges are exclusive: 9 + 20 = 29 is out and 28 is in. Column 28 lies
  // beyond the canvas of 16, so the rectangle must come back as it was set, not cut to the buffer.
  const std::pair<int, int> in[] = {{9, 0}, {28, 0}, {9, 4}, {28, 4}};
  const std::pair<int, int> out[] = {{8, 0}, {29, 0}, {9, -1}, {9, 5}, {28, 5}, {29, 4}};
  for (auto [px, py] : in) EXPECT_TRUE(canvas.renderer.is_point_in_clip_rect(px, py));
  for (auto [px, py] : out) EXPECT_FALSE(canvas.renderer.is_point_in_clip_rect(px, py));
  canvas.renderer.reset_clip_rect();
  // With clipping off beforehand, the box must not leave its own rectangle switched on.
  mono::draw_text_box(canvas.renderer, 0, 0, 16, 12, "lo", small, Align::start, Align::start);
  EXPECT_FALSE(canvas.renderer.is_clipping_enabled());
}

}  // namespace
