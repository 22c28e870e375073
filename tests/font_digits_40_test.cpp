// The numerals face font_digits_40: the code points it has, digits of one
// width, and glyphs that stand on the baseline within the font's ascent and
// descent.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "assets/fonts.h"
#include "renderer/font.h"
#include "tests/canvas.h"

namespace {

const mono::Font& face = font_digits_40;

// Every code point the face has, as UTF-8.
const char* const listed[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":",       ".",
                              ",", "-", "+", "%", " ", "C", "F", "h", "m", "s", "\xC2\xB0"};
const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

int advance(const char* text) { return mono::measure_text(text, face).advance; }

// The rows of the text's ink drawn alone, counted from the baseline: -1 is
// the row above it, 0 the row below. top > bottom when there is no ink.
struct Rows {
  int top = INT_MAX;
  int bottom = INT_MIN;
};

Rows ink_rows(const char* text) {
  constexpr int above = 60;  // more than the face's ascent and descent
  constexpr int below = 30;
  Canvas canvas(120, above + below);
  mono::draw_text(canvas.renderer, 10, above, text, face);
  Rows rows;
  for (const auto& [x, y] : canvas.set_pixels()) {
    rows.top = std::min(rows.top, y - above);
    rows.bottom = std::max(rows.bottom, y - above);
  }
  return rows;
}

TEST(DigitsFont, has_every_listed_code_point_and_no_default_glyph) {
  EXPECT_EQ(face.glyph_count, std::size(listed));
  for (const char* text : listed) {
    SCOPED_TRACE(std::string("'") + text + "'");
    const mono::TextMetrics m = mono::measure_text(text, face);
    EXPECT_GT(m.advance, 0);
    // Only the space is blank; the ink of the others lies in their cell, so
    // that neighbours never touch.
    if (std::string(text) == " ") {
      EXPECT_EQ(m.ink_right, 0);
    } else {
      EXPECT_GE(m.ink_left, 1);
      EXPECT_LE(m.ink_right, m.advance - 1);
      EXPECT_LT(m.ink_left, m.ink_right);
    }
  }
  // A code point the face lacks draws nothing.
  EXPECT_EQ(advance("A"), 0);
  EXPECT_EQ(advance("?"), 0);
}

TEST(DigitsFont, digits_share_one_advance_and_the_separators_are_narrower) {
  const int digit = advance("0");
  for (const char* d : digits) EXPECT_EQ(advance(d), digit) << "'" << d << "'";
  for (const char* narrow : {":", ".", ",", " "}) {
    EXPECT_LE(advance(narrow), digit / 2) << "'" << narrow << "'";
  }
  // A time takes the sum of its advances, wherever its digits change.
  EXPECT_EQ(advance("12:30"), 4 * digit + advance(":"));
  EXPECT_EQ(advance("12:30"), advance("88:88"));
  Canvas canvas(200, 60);
  EXPECT_EQ(mono::draw_text(canvas.renderer, 7, 50, "12:30", face), 7 + advance("12:30"));
}

TEST(DigitsFont, glyphs_stand_on_the_baseline_within_ascent_and_descent) {
  EXPECT_EQ(face.ascent, 40);
  EXPECT_EQ(face.descent, 6);
  EXPECT_GE(face.line_height, face.ascent + face.descent);
  // Digits, capitals and 'h' fill the ascent and end on the row above the
  // baseline; the other lower case letters are 28 rows high.
  struct Case {
    const char* text;
    int top;
  };
  const Case tall[] = {{"0", -40}, {"1", -40}, {"2", -40}, {"3", -40}, {"4", -40},
                       {"5", -40}, {"6", -40}, {"7", -40}, {"8", -40}, {"9", -40},
                       {"C", -40}, {"F", -40}, {"h", -40}, {"m", -28}, {"s", -28}};
  for (const Case& c : tall) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    const Rows rows = ink_rows(c.text);
    EXPECT_EQ(rows.top, c.top);
    EXPECT_EQ(rows.bottom, -1);
  }
  // Every glyph keeps to the ascent and descent, and only the comma hangs
  // below the baseline.
  for (const char* text : listed) {
    if (std::string(text) == " ") continue;
    SCOPED_TRACE(std::string("'") + text + "'");
    const Rows rows = ink_rows(text);
    EXPECT_GE(rows.top, -face.ascent);
    EXPECT_LT(rows.bottom, face.descent);
    if (std::string(text) == ",") {
      EXPECT_GE(rows.bottom, 0);
    } else {
      EXPECT_LT(rows.bottom, 0);
    }
  }
  // The separators sit where a clock wants them: the colon's dots about
  // the middle of the digits, the full stop on the baseline.
  const Rows colon = ink_rows(":");
  EXPECT_EQ(colon.top + colon.bottom, -41);  // centred on the digits' rows -40 .. -1
  EXPECT_EQ(ink_rows(".").bottom, -1);
}

}  // namespace
