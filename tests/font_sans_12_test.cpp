// The sans 12 font of the assets: what it covers, where its ink lies, its
// metrics, and a word as it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "assets/fonts.h"
#include "renderer/font.h"
#include "tests/canvas.h"

namespace {

const mono::Font& sans = font_sans_12;

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// "U+00E9 é", for messages.
std::string name(char32_t c) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X ", static_cast<unsigned>(c));
  return hex + utf8(c);
}

// The code points of a UTF-8 text, each as its own text.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) {
      out.back() += c;
    } else {
      out.emplace_back(1, c);
    }
  }
  return out;
}

// Printable ASCII, the printable half of Latin-1 and U+FFFD.
std::vector<char32_t> covered() {
  std::vector<char32_t> out;
  for (char32_t c = 0x20; c <= 0x7E; ++c) out.push_back(c);
  for (char32_t c = 0xA0; c <= 0xFF; ++c) out.push_back(c);
  out.push_back(0xFFFD);
  return out;
}

// The glyph that the font's table of ranges gives c, or -1.
int glyph_of(char32_t c) {
  for (int i = 0; i < sans.range_count; ++i) {
    const std::uint16_t* r = sans.ranges + 4 * i;
    const char32_t first = (char32_t{r[0]} << 16) | r[1];
    if (c >= first && c - first < r[2]) return r[3] + static_cast<int>(c - first);
  }
  return -1;
}

// The line that the text draws with its baseline under row 12: 15 rows
// from the top of the ascent to the bottom of the descent, and a margin of
// 4 pixels all round, which no ink may reach.
struct Line {
  Canvas canvas{80, 12 + 3 + 8};
  int end = 0;
  explicit Line(const std::string& text) {
    end = mono::draw_text(canvas.renderer, 4, 4 + 12, text.c_str(), sans);
  }
  std::string picture() const { return canvas.region(0, 0, canvas.width(), canvas.height()); }
};

TEST(FontSans12, has_a_glyph_of_its_own_for_every_latin1_code_point_and_u_fffd) {
  std::set<int> glyphs;
  for (char32_t c : covered()) {
    const int g = glyph_of(c);
    EXPECT_GE(g, 0) << name(c);
    glyphs.insert(g);
  }
  EXPECT_EQ(glyphs.size(), covered().size());
  EXPECT_EQ(sans.glyph_count, covered().size());
  // Anything else draws the default glyph, the question mark.
  EXPECT_EQ(sans.default_glyph, glyph_of(U'?'));
  const std::string question = Line("?").picture();
  for (char32_t c : {char32_t{0x7F}, char32_t{0x80}, char32_t{0x9F}, char32_t{0x20AC}}) {
    EXPECT_EQ(glyph_of(c), -1);
    EXPECT_EQ(Line(utf8(c)).picture(), question) << name(c);
  }
}

TEST(FontSans12, ink_stays_within_the_ascent_and_descent_and_clear_of_the_next_cell) {
  for (char32_t c : covered()) {
    SCOPED_TRACE(name(c));
    const Line line(utf8(c));
    const int advance = line.end - 4;
    // One clear column at the right of each cell keeps glyphs apart;
    // underscores join.
    const int ink_end = 4 + advance - (c == U'_' ? 0 : 1);
    const auto pixels = line.canvas.set_pixels();
    EXPECT_EQ(pixels.empty(), c == U' ' || c == 0xA0);
    for (auto [x, y] : pixels) {
      ASSERT_GE(y, 4);
      ASSERT_LT(y, 4 + 12 + 3);
      ASSERT_GE(x, 4);
      ASSERT_LT(x, ink_end);
    }
  }
}

// Rows of ink above the baseline and below it of each glyph of a text, and
// the glyphs' advance (0: any): the font's heights.
struct HeightCase {
  const char* text;
  int above;
  int below;
  int advance;
};

const HeightCase height_cases[] = {
    {"HEOSZ", 9, 0, 0},                                      // cap height
    {"0123456789", 9, 0, 6},                                 // figures, all as wide
    {"acemnorsuvwxz", 7, 0, 0},                              // x-height
    {"bdfhkl", 10, 0, 0},                                    // ascenders
    {"t", 9, 0, 0},                                          //
    {"gpqy", 7, 3, 0},                                       // descenders
    {"j", 9, 3, 0},                                          //
    {"()[]{}", 10, 2, 0},                                    //
    {"\xC3\x80\xC3\x89\xC3\x8E\xC3\x91\xC3\x85", 12, 0, 0},  // À É Î Ñ Å
    {"\xC3\x84\xC3\x96\xC3\x9C", 11, 0, 0},                  // Ä Ö Ü
    {"\xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB1", 10, 0, 0},          // à é î ñ
    {"\xC3\xA4\xC3\xB6\xC3\xBC", 9, 0, 0},                   // ä ö ü
    {"\xC3\xA5", 11, 0, 0},                                  // å
    {"\xC3\x87", 9, 3, 0},                                   // Ç
    {"\xC3\xA7", 7, 3, 0},                                   // ç
    {" \xC2\xA0", 0, 0, 4},                                  // space and no-break space
};

TEST(FontSans12, metrics_and_the_heights_of_its_letters) {
  EXPECT_EQ(sans.ascent, 12);
  EXPECT_EQ(sans.descent, 3);
  EXPECT_EQ(sans.line_height, 15);
  for (const HeightCase& test : height_cases) {
    for (const std::string& c : characters(test.text)) {
      SCOPED_TRACE(c);
      const Line line(c);
      const int baseline = 4 + 12;  // the row under the baseline
      int top = baseline, bottom = baseline - 1;
      for (auto [x, y] : line.canvas.set_pixels()) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
      EXPECT_EQ(baseline - top, test.above);
      EXPECT_EQ(bottom - (baseline - 1), test.below);
      if (test.advance != 0) {
        EXPECT_EQ(line.end - 4, test.advance);
      }
    }
  }
}

TEST(FontSans12, a_word_reads_at_one_to_one) {
  Canvas canvas(26, 15);
  EXPECT_EQ(mono::draw_text(canvas.renderer, 0, 12, "Fj\xC3\xB6rd", sans), 26);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      ..........................
      ..........................
      ........................#.
      #####..#..#.#...........#.
      #.......................#.
      #......#..###..#.##..####.
      #......#.#...#.##...#...#.
      ####...#.#...#.#....#...#.
      #......#.#...#.#....#...#.
      #......#.#...#.#....#...#.
      #......#.#...#.#....#...#.
      #......#..###..#.....####.
      .......#..................
      .......#..................
      ......#...................
  )"));
}

// U+00AD, the soft hyphen, is drawn as a hyphen.
TEST(FontSans12, the_soft_hyphen_draws_as_a_hyphen) {
  EXPECT_EQ(Line("\xC2\xAD").picture(), Line("-").picture());
  EXPECT_EQ(Line("\xC2\xAD").end, Line("-").end);
}

}  // namespace
