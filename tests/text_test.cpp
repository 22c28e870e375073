// Characters and strings: placement, bit order, cells, spacing and scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "assets/fonts.h"
#include "tests/canvas.h"

namespace {

// A small font of our own with a few distinctive glyphs; all others blank.
struct TestFont {
  unsigned char table[96][6] = {};
  TestFont() {
    set('L', {0x7F, 0x40, 0x40, 0, 0, 0});           // an L, three columns wide
    set('T', {0x01, 0x7F, 0x01, 0, 0, 0});           // a T, three columns wide
    set('#', {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});  // the whole cell
    set('.', {0x80, 0, 0, 0, 0, 0x01});              // bottom left and top right
    set(127, {0x81, 0, 0, 0, 0, 0});                 // ink in glyph 95
  }
  void set(int code, std::initializer_list<unsigned char> columns) {
    int i = 0;
    for (unsigned char c : columns) table[code - 32][i++] = c;
  }
};

class Text : public testing::Test {
 protected:
  TestFont font;
  Canvas canvas{40, 24};
  void SetUp() override { canvas.renderer.set_font(&font.table); }
};

TEST_F(Text, glyph_columns_run_left_to_right_with_bit0_on_top) {
  canvas.renderer.draw_char_vcol(1, 1, 'L');
  canvas.renderer.draw_char_vcol(8, 1, '.');
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      ..............
      .#...........#
      .#............
      .#............
      .#............
      .#............
      .#............
      .###..........
      ........#.....
      ..............
  )"));
}

TEST_F(Text, rejected_codes_draw_nothing_but_take_their_cell) {
  for (char c : {'\0', '\n', '\t', '\x1f', '\x80', '\xc3', '\xff', ' '}) {
    canvas.renderer.draw_char_vcol(0, 0, c);
    canvas.renderer.draw_char_scaled(0, 0, c, 3);
  }
  EXPECT_EQ(canvas.count_set(), 0);

  canvas.renderer.draw_string(0, 0, "L\x01\xe9T", 0);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      #.................###.
      #..................#..
      #..................#..
      #..................#..
      #..................#..
      #..................#..
      ###................#..
  )"));
}

TEST_F(Text, nul_is_a_blank_cell_in_std_string_and_the_end_in_c_strings) {
  canvas.renderer.draw_string(0, 0, std::string("L\0T", 3), 0);
  EXPECT_TRUE(canvas.pixel(13, 0)) << "the T after the NUL is drawn in cell 2";
  Canvas scaled(40, 24);
  scaled.renderer.set_font(&font.table);
  scaled.renderer.draw_string_scaled(0, 0, "L\0T", 1, 0);
  EXPECT_EQ(scaled.count_set(), 9) << "only the L";
  Canvas scaled_string(40, 24);
  scaled_string.renderer.set_font(&font.table);
  scaled_string.renderer.draw_string_scaled(0, 0, std::string("L\0T", 3), 2);
  EXPECT_TRUE(scaled_string.pixel(24, 0) && scaled_string.pixel(29, 1))
      << "the scaled std::string form draws the T after the NUL in cell 2, 12 pixels a cell";
  EXPECT_EQ(scaled_string.count_set(), 4 * (9 + 9));
  Canvas plain(40, 24);
  plain.renderer.set_font(&font.table);
  const char text[] = "TL\0T";
  plain.renderer.draw_string(1, 1, text, 1);
  EXPECT_TRUE(plain.shows(0, 0, R"(
      ...............
      .###....#......
      ..#.....#......
      ..#.....#......
      ..#.....#......
      ..#.....#......
      ..#.....#......
      ..#.....###....
      ...............
  )")) << "the const char* form: cells 7 apart, and the NUL ends the text";
}

TEST_F(Text, spacing_moves_the_cells) {
  struct Case {
    int spacing;
    int x;            // where the string starts
    int second_cell;  // where its second character lands
  };
  // The last four step across most of the int range, from a first cell far
  // outside the buffer to a second inside it or the other way round.
  const Case cases[] = {{0, 0, 6},
                        {2, 0, 8},
                        {-1, 0, 5},
                        {-6, 10, 10},
                        {-8, 20, 18},
                        {INT_MAX, INT_MIN + 10, 15},
                        {INT_MIN, INT_MAX - 10, -5},
                        {INT_MAX - 10, 3, INT_MAX - 1},
                        {INT_MIN, 30, INT_MIN + 36}};
  Canvas by_default(40, 10);
  by_default.renderer.set_font(&font.table);
  by_default.renderer.draw_string(0, 0, "LT");
  Canvas no_spacing(40, 10);
  no_spacing.renderer.set_font(&font.table);
  no_spacing.renderer.draw_string(0, 0, "LT", 0);
  EXPECT_EQ(by_default.region(0, 0, 40, 10), no_spacing.region(0, 0, 40, 10))
      << "the spacing is 0 when not given";
  for (const Case& c : cases) {
    Canvas plain(40, 10);
    plain.renderer.set_font(&font.table);
    plain.renderer.draw_string(c.x, 0, "LT", c.spacing);
    Canvas placed(40, 10);
    placed.renderer.set_font(&font.table);
    placed.renderer.draw_char_vcol(c.x, 0, 'L');
    placed.renderer.draw_char_vcol(c.second_cell, 0, 'T');
    EXPECT_EQ(plain.region(0, 0, 40, 10), placed.region(0, 0, 40, 10)) << "spacing " << c.spacing;
  }
}

TEST_F(Text, empty_strings_draw_nothing) {
  canvas.renderer.draw_string(3, 3, "", 0);
  canvas.renderer.draw_string_scaled(3, 3, "", 4, 1);
  EXPECT_EQ(canvas.count_set(), 0);
}

TEST_F(Text, glyph_95_is_drawn_when_the_font_has_ink_there) {
  canvas.renderer.draw_char_vcol(2, 3, '\x7f');
  EXPECT_EQ(canvas.set_pixels(), (std::vector<std::pair<int, int>>{{2, 3}, {2, 10}}));
}

TEST_F(Text, scale_magnifies_each_pixel_into_a_block) {
  canvas.renderer.draw_char_scaled(1, 1, 'T', 2);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      ........
      .######.
      .######.
      ...##...
      ...##...
      ...##...
      ...##...
      ...##...
      ...##...
      ...##...
      ...##...
      ...##...
      ...##...
      ...##...
      ...##...
      ........
  )"));
}

TEST_F(Text, scale_one_or_less_is_one_to_one) {
  const char* text = "L.TL#";
  Canvas plain(40, 10);
  plain.renderer.set_font(&font.table);
  plain.renderer.draw_string(2, 1, text, 1);
  for (int scale : {1, 0, -1, -5}) {
    Canvas chars(40, 10);
    chars.renderer.set_font(&font.table);
    for (int i = 0; text[i] != '\0'; ++i)
      chars.renderer.draw_char_scaled(2 + i * 7, 1, text[i], scale);
    EXPECT_EQ(chars.region(0, 0, 40, 10), plain.region(0, 0, 40, 10)) << "scale " << scale;
  }
  Canvas scaled(40, 10);
  scaled.renderer.set_font(&font.table);
  scaled.renderer.draw_string_scaled(2, 1, text, 1, 1);
  EXPECT_EQ(scaled.region(0, 0, 40, 10), plain.region(0, 0, 40, 10));
}

TEST_F(Text, scale_zero_stacks_and_negative_scale_runs_leftwards) {
  canvas.renderer.draw_string_scaled(4, 2, "LT", 0, 3);
  Canvas stacked(40, 24);
  stacked.renderer.set_font(&font.table);
  stacked.renderer.draw_char_vcol(4, 2, 'L');
  stacked.renderer.draw_char_vcol(4, 2, 'T');
  EXPECT_EQ(canvas.region(0, 0, 40, 24), stacked.region(0, 0, 40, 24));

  Canvas leftwards(40, 24);
  leftwards.renderer.set_font(&font.table);
  leftwards.renderer.draw_string_scaled(20, 2, "LTL", -1, 0);
  Canvas want(40, 24);
  want.renderer.set_font(&font.table);
  want.renderer.draw_char_vcol(20, 2, 'L');
  want.renderer.draw_char_vcol(14, 2, 'T');
  want.renderer.draw_char_vcol(8, 2, 'L');
  EXPECT_EQ(leftwards.region(0, 0, 40, 24), want.region(0, 0, 40, 24));
}

TEST_F(Text, large_scale_is_cut_at_the_buffer_edges) {
  // At scale 10 the whole cell is 60 x 80 pixels; only the part inside shows.
  canvas.renderer.draw_char_scaled(-15, -30, '#', 10);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_TRUE(canvas.pixel(x, y)) << x << ", " << y;
  }
  EXPECT_TRUE(canvas.guard_intact());

  Canvas corner(40, 24);
  corner.renderer.set_font(&font.table);
  corner.renderer.draw_string_scaled(30, 20, "##", 10, 0);
  EXPECT_EQ(corner.count_set(), 10 * 4);
  EXPECT_TRUE(corner.guard_intact());
}

// Cells far off the buffer, at the edges of int, and blocks up to INT_MAX
// wide: what shows is each ink pixel's block cut to the (clipped) buffer,
// worked out here in 64 bits.
TEST_F(Text, huge_scales_and_far_cells_show_the_blocks_cut_to_the_window) {
  struct Case {
    std::int64_t x;
    int y, scale;
    bool clip;
  };
  const Case cases[] = {
      {INT_MIN, INT_MIN, INT_MAX, false},
      {-(std::int64_t{1} << 32), 0, INT_MAX, false},
      {-3 * std::int64_t{INT_MAX}, -10, INT_MAX, true},
      {-5 * std::int64_t{INT_MAX} - 3, 5, INT_MAX, false},
      {-1, -1, INT_MAX, true},
      {39, 23, INT_MAX, false},
      {-2000000000, -1000000000, 400000000, false},
      {-35, -50, 7, true},
      {INT_MAX, 0, INT_MAX, false},
      {-20, INT_MAX, 3, false},
      {-4, -4, 5, false},  // the first column and row of blocks show one pixel each
      {-1, -1, 5, true},
  };
  const int cx0 = 3, cy0 = 2, cx1 = 30, cy1 = 20;  // the clip rectangle's bounds
  for (const char c : {'.', 'L', '#'}) {
    for (const Case& k : cases) {
      Canvas got(40, 24);
      got.renderer.set_font(&font.table);
      Canvas want(40, 24);
      if (k.clip) got.renderer.set_clip_rect(cx0, cy0, cx1 - cx0, cy1 - cy0);
      const std::int64_t x0 = k.clip ? cx0 : 0, y0 = k.clip ? cy0 : 0;
      const std::int64_t x1 = k.clip ? cx1 : 40, y1 = k.clip ? cy1 : 24;
      if (k.x >= INT_MIN) {
        got.renderer.draw_char_scaled(static_cast<int>(k.x), k.y, c, k.scale);
      } else {
        // Cell 1 of a string running leftwards from a blank cell 0, m cells
        // of scale k.scale after it.
        const char text[] = {' ', c, '\0'};
        int m = 1;
        while (k.x + std::int64_t{m} * k.scale < INT_MIN) ++m;
        got.renderer.draw_string_scaled(static_cast<int>(k.x + std::int64_t{m} * k.scale), k.y,
                                        text, k.scale, -6 - m);
      }
      const std::int64_t s = k.scale;
      for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 8; ++j) {
          if (((font.table[c - 32][i] >> j) & 1) == 0) continue;
          const std::int64_t left = std::max(k.x + i * s, x0);
          const std::int64_t right = std::min(k.x + (i + 1) * s, x1);
          const std::int64_t top = std::max(k.y + j * s, y0);
          const std::int64_t bottom = std::min(k.y + (j + 1) * s, y1);
          if (left >= right || top >= bottom) continue;
          want.renderer.draw_filled_rectangle(static_cast<int>(left), static_cast<int>(top),
                                              static_cast<int>(right - left),
                                              static_cast<int>(bottom - top), true);
        }
      }
      EXPECT_EQ(got.region(0, 0, 40, 24), want.region(0, 0, 40, 24))
          << "'" << c << "' at " << k.x << ", " << k.y << ", scale " << k.scale
          << (k.clip ? ", clipped" : "");
      EXPECT_TRUE(got.guard_intact());
    }
  }
}

TEST_F(Text, background_is_transparent_over_existing_pixels) {
  canvas.renderer.draw_filled_rectangle(0, 0, 40, 24, true);
  canvas.renderer.draw_filled_rectangle(0, 0, 3, 8, false);
  canvas.renderer.draw_char_vcol(0, 0, 'L');
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      #..###
      #..###
      #..###
      #..###
      #..###
      #..###
      ######
      ...###
      ######
  )"));
}

TEST_F(Text, obeys_the_clip_rectangle) {
  canvas.renderer.set_clip_rect(2, 2, 4, 3);
  canvas.renderer.draw_char_scaled(0, 0, '#', 2);
  EXPECT_EQ(canvas.count_set(), 12);  // the block pictured below and nothing else
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      ........
      ........
      ..####..
      ..####..
      ..####..
      ........
  )"));
}

TEST(DefaultFont, is_used_until_another_is_set) {
  Canvas canvas(12, 8);
  canvas.renderer.draw_char_vcol(0, 0, 'A');
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      #####.
      #...#.
      #.#.#.
      #...#.
      #.#.#.
      #.#.#.
      #####.
      ......
  )"));
}

// Every entry point that takes a pointer accepts a null one: set_font(nullptr)
// keeps the font in use, and a null string or bitmap draws nothing.
TEST(NullPointers, set_font_keeps_the_current_font) {
  TestFont font;
  Canvas ours(20, 8);
  ours.renderer.set_font(&font.table);
  ours.renderer.draw_string(0, 0, "L#T");
  Canvas by_default(20, 8);
  by_default.renderer.draw_string(0, 0, "L#T");
  ASSERT_NE(ours.region(0, 0, 20, 8), by_default.region(0, 0, 20, 8)) << "the fonts look alike";

  Canvas kept(20, 8);
  kept.renderer.set_font(&font.table);
  kept.renderer.set_font(nullptr);
  kept.renderer.draw_string(0, 0, "L#T");
  EXPECT_EQ(kept.region(0, 0, 20, 8), ours.region(0, 0, 20, 8));

  Canvas fresh(20, 8);  // before any set_font: the default font stays
  fresh.renderer.set_font(nullptr);
  fresh.renderer.draw_string(0, 0, "L#T");
  EXPECT_EQ(fresh.region(0, 0, 20, 8), by_default.region(0, 0, 20, 8));
}

TEST(NullPointers, strings_and_bitmaps_draw_nothing) {
  struct Case {
    const char* name;
    void (*draw)(LowLevelRenderer&);
  };
  const Case cases[] = {
      {"draw_string", [](LowLevelRenderer& r) { r.draw_string(2, 1, nullptr, 1); }},
      {"draw_string_scaled",
       [](LowLevelRenderer& r) { r.draw_string_scaled(2, 1, nullptr, 2, 1); }},
      {"draw_bitmap", [](LowLevelRenderer& r) { r.draw_bitmap(nullptr, 0, 0, 20, 10, false); }},
      {"draw_bitmap inverted",
       [](LowLevelRenderer& r) { r.draw_bitmap(nullptr, 1, 1, 3, 3, true); }},
  };
  for (const Case& c : cases) {
    // Over set and clear pixels, so that drawing or clearing anything shows.
    Canvas canvas(20, 10);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 20; ++x) canvas.renderer.set_pixel(x, y, (x * 7 + y * 3) % 5 < 2);
    }
    const std::string before = canvas.region(0, 0, 20, 10);
    c.draw(canvas.renderer);
    EXPECT_EQ(canvas.region(0, 0, 20, 10), before) << c.name;
    EXPECT_TRUE(canvas.guard_intact()) << c.name;
  }
}

// The default font may be drawn from rows kept beside its columns; a copy of
// its table is drawn from the columns. Both must give the same pixels, whole
// cells at every bit offset of a byte, cut cells and magnified ones alike,
// in buffers whose rows start on a byte and in others.
TEST(DefaultFont, draws_as_a_copy_of_its_table_does) {
  unsigned char copy[96][6];
  std::memcpy(copy, font_acme_5_outlines, sizeof copy);
  for (int width : {36, 40}) {
    for (int code = 32; code < 128; ++code) {
      Canvas built_in(width, 20);
      Canvas copied(width, 20);
      copied.renderer.set_font(&copy);
      for (Canvas* canvas : {&built_in, &copied}) {
        const char c = static_cast<char>(code);
        // Columns 0, 9, 18, 27 and 4, 13, 22, 31: every bit offset once.
        for (int offset = 0; offset < 8; ++offset)
          canvas->renderer.draw_char_vcol(9 * offset % 32, offset / 4 * 9, c);
        canvas->renderer.draw_char_vcol(-3, 14, c);
        canvas->renderer.draw_char_vcol(width - 3, -2, c);
        canvas->renderer.draw_char_scaled(8, 12, c, 2);
      }
      EXPECT_EQ(built_in.region(0, 0, width, 20), copied.region(0, 0, width, 20))
          << "code " << code << ", width " << width;
    }
  }
}

}  // namespace
