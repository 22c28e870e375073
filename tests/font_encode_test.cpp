// The font encoder: glyphs in, tables out, read back by drawing; its faults;
// sheets; and the C++ source it writes for headers.
#include "renderer/font_encode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/calls.h"
#include "tests/canvas.h"
#include "tests/test_fonts.h"
#include "written_test_fonts.h"

namespace {

using mono::font_encode::utf8;

using mono::font_encode::Encoded;
using mono::font_encode::Glyph;

// Glyphs whose pixels favour one way of writing bitmaps: noise (plain),
// stems and bars (rows repeat), large blobs (runs).
enum class Kind { noise, stems, blobs };

// Makes a glyph of w x h pixels, stored row by row, with random offsets and advance. The offsets
// stop 255 short of 32767 because leaving out blank columns or rows moves them up, by no more than
// a side of 255, and the moved offset must still fit in 16 bits.
Glyph random_glyph(calls::Random& random, Kind kind, char32_t code_point, int w, int h) {
  Glyph g{code_point,
          w,
          h,
          random.range(-32768, 32767 - 255),
          random.range(-32768, 32767 - 255),
          random.range(-32768, 32767),
          std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 0)};
  const int density = random.range(0, 100);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w), 0);
  for (int y = 0; y < h; ++y) {
    // Noise takes a new random row for each y. Stems take one at y == 0 and then only now and
    // then, so that most rows repeat the one above. Blobs ignore the row and start from blank
    // pixels.
    if (kind != Kind::stems || y == 0 || random.chance(15)) {
      for (auto& p : row) p = random.chance(density) ? 1 : 0;
    }
    for (int x = 0; x < w; ++x) {
      std::uint8_t& p = g.pixels[static_cast<std::size_t>(y * w + x)];
      p = kind == Kind::blobs ? 0 : row[static_cast<std::size_t>(x)];
    }
  }
  if (kind == Kind::blobs) {
    // Up to three rectangles are flipped rather than set, so an overlap of two turns clear again
    // and leaves holes and steps. The bounds are half-open: x0 == x1 gives an empty rectangle, and
    // a glyph may stay blank.
    for (int k = random.range(0, 3); k > 0; --k) {
      const int x0 = random.range(0, w), x1 = random.range(x0, w);
      const int y0 = random.range(0, h), y1 = random.range(y0, h);
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) g.pixels[static_cast<std::size_t>(y * w + x)] ^= 1;
      }
    }
  }
  return g;
}

// Draws each glyph alone with its box's top-left corner at (1, 1) and
// compares the pixels, the pen's end and the measured advance with the
// glyph's own.
void expect_each_glyph_drawn_as_given(const std::vector<Glyph>& glyphs, const mono::Font& font) {
  for (const Glyph& g : glyphs) {
    SCOPED_TRACE("U+" + std::to_string(g.code_point) + ", " + std::to_string(g.w) + " x " +
                 std::to_string(g.h));
    Canvas canvas(g.w + 2, g.h + 2);
    const std::string text = utf8(g.code_point);
    // The box starts at pen + xo and its bottom edge lies yo above the baseline, so these two
    // values put its corner at (1, 1). With h = 2 and yo = -1 the baseline is 2, and the box
    // covers rows 1 and 2, ending one row below the baseline.
    const int pen = 1 - g.xo, baseline = 1 + g.yo + g.h;
    EXPECT_EQ(mono::draw_text(canvas.renderer, pen, baseline, text.c_str(), font), pen + g.advance);
    EXPECT_EQ(mono::measure_text(text.c_str(), font).advance, g.advance);
    int ink = 0, wrong = 0;
    for (int y = 0; y < g.h; ++y) {
      for (int x = 0; x < g.w; ++x) {
        const bool want = g.pixels[static_cast<std::size_t>(y * g.w + x)] != 0;
        ink += want;
        wrong += canvas.pixel(1 + x, 1 + y) != want;
      }
    }
    EXPECT_EQ(wrong, 0);
    // The loop looks only inside the box. Comparing the totals also catches ink in the margin of
    // one pixel around it.
    EXPECT_EQ(canvas.count_set(), ink) << "ink outside the box";
    ASSERT_TRUE(canvas.guard_intact());
  }
}

TEST(FontEncode, random_glyphs_come_back_as_they_went_in) {
  calls::Random random(2024);
  const char32_t first_points[] = {U' ', U'\u00C0', U'\u4E00', U'\U0001F600', U'\U0010FF00'};
  for (const Kind kind : {Kind::noise, Kind::stems, Kind::blobs}) {
    std::vector<Glyph> glyphs;
    // The code points must differ, since encode reports duplicates. Within a range i / 5 is a
    // different number below 30 each time, and the added 0, 40 or 80 cannot make two of them meet.
    // For i = 7 the sum is U+4E00 + 1 + 40 = U+4E29.
    for (int i = 0; i < 150; ++i) {
      // Runs of consecutive code points in several ranges, in no order.
      const char32_t c = first_points[i % 5] + static_cast<char32_t>(i / 5 + (i % 3) * 40);
      const int w = random.chance(20) ? random.range(0, 255) : random.range(0, 24);
      const int h = random.chance(20) ? random.range(0, 255) : random.range(0, 24);
      glyphs.push_back(random_glyph(random, kind, c, w, h));
    }
    glyphs.push_back(random_glyph(random, kind, U'\uFFFD', 255, 255));
    const Encoded e =
        mono::font_encode::encode(glyphs, {.ascent = 9, .descent = 3, .line_height = 13});
    ASSERT_EQ(e.error, nullptr);
    const mono::Font font = e.font();
    EXPECT_EQ(font.glyph_count, glyphs.size());
    // Drawing alone would also succeed if the encoder wrote all bitmaps plainly. These checks on
    // mode_bits make sure that the stems and blobs really bring the other ways of writing into
    // use, so that reading them back is tested.
    if (kind == Kind::stems) {
      EXPECT_GE(font.mode_bits, 1) << "rows are used";
    }
    if (kind == Kind::blobs) {
      EXPECT_EQ(font.mode_bits, 2) << "runs are used";
    }
    expect_each_glyph_drawn_as_given(glyphs, font);
  }
}

TEST(FontEncode, extreme_glyphs_come_back_as_they_went_in) {
  // The advance is the width and both offsets are 0. A null pixel function is allowed when w or h
  // is 0, as the inner loop then never calls it.
  const auto filled = [](char32_t c, int w, int h, std::uint8_t (*pixel)(int x, int y)) {
    Glyph g{c, w, h, 0, 0, w, {}};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) g.pixels.push_back(pixel(x, y));
    }
    return g;
  };
  // The list holds full, chequered, nearly blank and blank boxes of the largest size, single rows
  // and columns, and boxes without area. In 'k' only the bottom right pixel has ink: without its
  // blank left column the x offset goes from 32766 to 32767, the last value that fits.
  const std::vector<Glyph> glyphs = {
      filled(U'a', 255, 255, [](int, int) -> std::uint8_t { return 1; }),
      filled(U'b', 255, 255, [](int x, int y) -> std::uint8_t { return (x + y) & 1; }),
      filled(U'c', 255, 255, [](int x, int y) -> std::uint8_t { return x == 254 && y == 0; }),
      filled(U'd', 255, 255, [](int, int) -> std::uint8_t { return 0; }),
      filled(U'e', 255, 1, [](int x, int) -> std::uint8_t { return x % 7 != 3; }),
      filled(U'f', 1, 255, [](int, int y) -> std::uint8_t { return y < 200; }),
      filled(U'g', 1, 1, [](int, int) -> std::uint8_t { return 1; }),
      filled(U'h', 0, 0, nullptr),
      filled(U'i', 7, 0, nullptr),
      filled(U'j', 0, 9, nullptr),
      {U'k', 2, 2, 32767 - 1, -32768, -32768, {0, 0, 0, 1}},
  };
  for (const std::size_t pick : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 10u}) {
    // Each alone too, so that every way of writing bitmaps meets them.
    const std::vector<Glyph> one = {glyphs[pick]};
    const Encoded e = mono::font_encode::encode(one, {});
    ASSERT_EQ(e.error, nullptr);
    expect_each_glyph_drawn_as_given(one, e.font());
  }
  const Encoded e = mono::font_encode::encode(glyphs, {});
  ASSERT_EQ(e.error, nullptr);
  expect_each_glyph_drawn_as_given(glyphs, e.font());

  // A font without glyphs is valid. Nothing is drawn and the pen stays at 3, but the box still
  // counts the three bytes of its text as laid out.
  const Encoded none = mono::font_encode::encode(std::vector<Glyph>{}, {});
  ASSERT_EQ(none.error, nullptr);
  Canvas canvas(8, 8);
  EXPECT_EQ(mono::draw_text(canvas.renderer, 3, 3, "abc\xFF", none.font()), 3);
  EXPECT_EQ(mono::draw_text_box(canvas.renderer, 0, 0, 8, 8, "abc", none.font(), mono::Align::start,
                                mono::Align::start),
            3);
  EXPECT_EQ(canvas.count_set(), 0);
}

TEST(FontEncode, faults_are_reported_and_make_no_tables) {
  const Glyph good{U'a', 1, 1, 0, 0, 1, {1}};
  // Returns a one-glyph list with a changed copy of good, which itself stays as it is. The last
  // line of the test shows that good is accepted unchanged, so the change must be what causes the
  // error.
  const auto with = [&good](auto change) {
    Glyph g = good;
    change(g);
    return std::vector<Glyph>{g};
  };
  struct Case {
    const char* name;
    std::vector<Glyph> glyphs;
    mono::font_encode::Metrics metrics;
  };
  const Case cases[] = {
      {"above U+10FFFF", with([](Glyph& g) { g.code_point = 0x110000; }), {}},
      {"a surrogate", with([](Glyph& g) { g.code_point = 0xDC00; }), {}},
      {"256 wide",
       with([](Glyph& g) {
         g.w = 256;
         g.pixels.assign(256, 1);
       }),
       {}},
      {"negative height", with([](Glyph& g) { g.h = -1; }), {}},
      {"pixels not w x h", with([](Glyph& g) { g.pixels.push_back(0); }), {}},
      {"advance 32768", with([](Glyph& g) { g.advance = 32768; }), {}},
      {"offset -32769", with([](Glyph& g) { g.yo = -32769; }), {}},
      {"offset past 32767 once trimmed",
       with([](Glyph& g) {
         // The offset 32767 fits as given. Leaving out the blank first column would make it 32768,
         // which does not.
         g.w = 2;
         g.xo = 32767;
         g.pixels = {0, 1};
       }),
       {}},
      {"two glyphs for one code point", {good, good}, {}},
      {"metrics", {good}, {.ascent = 0, .descent = 40000}},
      {"more than 65535 glyphs",
       [] {
         std::vector<Glyph> many(65536);
         for (std::size_t i = 0; i < many.size(); ++i)
           many[i].code_point = static_cast<char32_t>(i);
         return many;
       }(),
       {}},
  };
  for (const Case& c : cases) {
    const Encoded e = mono::font_encode::encode(c.glyphs, c.metrics);
    EXPECT_NE(e.error, nullptr) << c.name;
    EXPECT_EQ(e.table_bytes(), 0u) << c.name;
  }
  EXPECT_EQ(mono::font_encode::encode({good}, {}).error, nullptr);
}

TEST(FontEncode, sheets_give_glyphs_whose_cells_are_their_advances) {
  // The band has ascent + descent = 2 rows, and each glyph's yo is -1, the descent below the
  // baseline. Spaces separate labels as well as cells, so the space itself is written U+0020. The
  // blank cell of two columns still gives a glyph, with a width and advance of 2.
  const mono::font_encode::Sheet sheet = mono::font_encode::parse_sheet(R"(
      A comment, then a band of three glyphs, two rows high.
      : A U+0020 é
      #.. .. ##.
      .#. .. ..#
      : U+1F600
      ....#
      #####
  )",
                                                                        1, 1);
  ASSERT_EQ(sheet.error, nullptr);
  ASSERT_EQ(sheet.glyphs.size(), 4u);
  const Glyph want[] = {{U'A', 3, 2, 0, -1, 3, {1, 0, 0, 0, 1, 0}},
                        {U' ', 2, 2, 0, -1, 2, {0, 0, 0, 0}},
                        {U'\u00E9', 3, 2, 0, -1, 3, {1, 1, 0, 0, 0, 1}},
                        {U'\U0001F600', 5, 2, 0, -1, 5, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1}}};
  for (std::size_t i = 0; i < 4; ++i) {
    const Glyph& g = sheet.glyphs[i];
    EXPECT_EQ(g.code_point, want[i].code_point);
    EXPECT_EQ(std::vector<int>({g.w, g.h, g.xo, g.yo, g.advance}),
              std::vector<int>({want[i].w, want[i].h, want[i].xo, want[i].yo, want[i].advance}));
    EXPECT_EQ(g.pixels, want[i].pixels);
  }
}

TEST(FontEncode, faulty_sheets_are_reported) {
  const std::string wide = ": A\n" + std::string(256, '#') + "\n";
  struct Case {
    std::string sheet;
    int ascent, descent;
  };
  // The two numbers add up to the rows of a band. In the case with 2 and 0, for example, the
  // second row of pixels is missing when the sheet ends.
  const Case cases[] = {
      {": A\n#\n", 0, 0},                  // no rows
      {": A\n#\n", 300, 0},                // too many rows
      {": AB\n#.\n", 1, 0},                // a label of two characters
      {": U+12G4\n#.\n", 1, 0},            // not hexadecimal
      {": \xC3\n#.\n", 1, 0},              // a cut UTF-8 label
      {":\n#.\n", 1, 0},                   // no labels
      {"#.#\n", 1, 0},                     // pixels outside a band
      {": A\n#.\n", 2, 0},                 // a band cut short by the end
      {": A\n#.\nA comment\n..\n", 2, 0},  // or by another line
      {": A\n#.\n\n..\n", 2, 0},           // or by a blank one
      {": A\n#. #.\n", 1, 0},              // more glyphs than labels
      {": A B\n#.\n", 1, 0},               // fewer
      {": A\n#.\n#..\n", 2, 0},            // rows of different widths
      {": A\n#x\n", 1, 0},                 // other characters among pixels
      {wide, 1, 0},                        // wider than 255
  };
  for (const Case& c : cases) {
    const mono::font_encode::Sheet sheet =
        mono::font_encode::parse_sheet(c.sheet, c.ascent, c.descent);
    EXPECT_NE(sheet.error, nullptr) << c.sheet;
    // The sheet's error must pass through encode, because callers nest the two calls and see only
    // the last result.
    EXPECT_NE(mono::font_encode::encode(sheet, {}).error, nullptr) << c.sheet;
  }
}

// A font's fields and tables, to compare fonts by.
std::string tables_of(const mono::Font& f, const std::vector<std::uint8_t>& headers,
                      const std::vector<std::uint8_t>& bitmaps,
                      const std::vector<std::uint16_t>& ranges) {
  // One string lets a single comparison show where two fonts differ. The bars keep the tables
  // apart, so a byte moved from one to the next changes the string. The font's pointers are left
  // out, since they differ between equal copies.
  std::string out;
  const long fields[] = {f.glyph_count, f.range_count,    f.default_glyph, f.ascent,
                         f.descent,     f.line_height,    f.offset_bits,   f.width_bits,
                         f.height_bits, f.x_offset_bits,  f.y_offset_bits, f.advance_bits,
                         f.mode_bits,   f.clear_run_bits, f.ink_run_bits,  f.min_width,
                         f.min_height,  f.min_x_offset,   f.min_y_offset,  f.min_advance};
  for (long v : fields) out += std::to_string(v) + " ";
  for (const auto* table : {&headers, &bitmaps}) {
    out += "|";
    for (std::uint8_t b : *table) out += " " + std::to_string(b);
  }
  out += " |";
  for (std::uint16_t r : ranges) out += " " + std::to_string(r);
  return out;
}

std::string tables_of(const Encoded& e) {
  return tables_of(e.info, e.headers, e.bitmaps, e.ranges);
}

// Takes tables that are plain arrays. Their lengths come from the array types, so a table with too
// many or too few elements gives a different string. Arrays cannot have length 0, so the empty
// font is checked by its null pointers instead.
template <std::size_t H, std::size_t B, std::size_t R>
std::string tables_of(const mono::Font& f, const std::uint8_t (&headers)[H],
                      const std::uint8_t (&bitmaps)[B], const std::uint16_t (&ranges)[R]) {
  return tables_of(f, {headers, headers + H}, {bitmaps, bitmaps + B}, {ranges, ranges + R});
}

TEST(FontEncode, compile_time_run_time_and_written_tables_are_the_same) {
  // The sheets, row counts and metrics here must be the same as in font_source_writer.cpp, down to
  // the line height of 14. A change in one place alone makes the comparison fail.
  const Encoded small = mono::font_encode::encode(
      mono::font_encode::parse_sheet(test_fonts::small_sheet, 5, 2), test_fonts::small_metrics);
  const Encoded sans =
      mono::font_encode::encode(mono::font_encode::parse_sheet(test_fonts::sans_sheet, 10, 3),
                                {.ascent = 10, .descent = 3, .line_height = 14});
  const auto& fixed_small = test_fonts::small_tables;
  const auto& fixed_sans = test_fonts::sans_tables;
  EXPECT_EQ(
      tables_of(fixed_small.info, fixed_small.headers, fixed_small.bitmaps, fixed_small.ranges),
      tables_of(small));
  EXPECT_EQ(tables_of(fixed_sans.info, fixed_sans.headers, fixed_sans.bitmaps, fixed_sans.ranges),
            tables_of(sans));
  EXPECT_EQ(
      tables_of(written_small, written_small_headers, written_small_bitmaps, written_small_ranges),
      tables_of(small));
  EXPECT_EQ(
      tables_of(written_sans, written_sans_headers, written_sans_bitmaps, written_sans_ranges),
      tables_of(sans));
  // The strings above are built from the arrays themselves, so these checks are what shows that
  // the written font points at them.
  EXPECT_EQ(written_small.headers, written_small_headers);
  EXPECT_EQ(written_small.bitmaps, written_small_bitmaps);
  EXPECT_EQ(written_small.ranges, written_small_ranges);
  EXPECT_EQ(written_empty.headers, nullptr);
  EXPECT_EQ(written_empty.bitmaps, nullptr);
  EXPECT_EQ(written_empty.ranges, nullptr);
  EXPECT_EQ(written_empty.glyph_count, 0);
}

}  // namespace
