// The window-free parts of the preview: themes and the expansion of frames
// into pixels, the display's layout in a window, and telling when a scene
// file is complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "emulator/frame.h"
#include "preview/scene/layout.h"
#include "preview/scene/scene_file.h"
#include "preview/scene/theme.h"

namespace {

using preview::Rgb;
using preview::Theme;

// The theme list must live in lasting storage: each entry is compared by address with what
// find_theme returns, so the loop takes references, as a copy would have another address.
TEST(Theme, the_six_themes_in_order_each_with_four_different_colours) {
  std::vector<std::string> names;
  for (const Theme& theme : preview::themes()) {
    names.push_back(theme.name);
    EXPECT_EQ(preview::find_theme(theme.name), &theme);
    const std::vector<Rgb> colours = {theme.set, theme.clear, theme.grid, theme.border};
    // Starting j at i + 1 compares each pair once, six pairs for four colours. as_text relies on
    // this, as it tells set, clear and grid pixels apart by colour alone.
    for (std::size_t i = 0; i < colours.size(); ++i) {
      for (std::size_t j = i + 1; j < colours.size(); ++j) {
        EXPECT_FALSE(colours[i] == colours[j]) << theme.name << " colours " << i << " and " << j;
      }
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"mono", "paper", "oled-white", "oled-blue",
                                             "oled-yellow", "lcd-green"}));
  EXPECT_EQ(&preview::default_theme(), preview::find_theme("mono"));
  // Lookup is by exact spelling. An unknown or empty name gives null, so a caller has to check the
  // pointer before using a name that was typed in.
  EXPECT_EQ(preview::find_theme("MONO"), nullptr);
  EXPECT_EQ(preview::find_theme(""), nullptr);
}

TEST(Theme, mono_shows_set_bits_white_and_clear_bits_black) {
  const Theme& mono = preview::default_theme();
  // The extra parentheses keep the commas inside the braces from being read as separators of macro
  // arguments.
  EXPECT_TRUE((mono.set == Rgb{255, 255, 255}));
  EXPECT_TRUE((mono.clear == Rgb{0, 0, 0}));
}

// Renders expanded pixels as characters: '#' set, '.' clear, '+' grid.
std::string as_text(const std::vector<std::uint8_t>& rgba, int width, const Theme& theme) {
  // The leading line break matches the one that follows R"( in the expected pictures, which lets
  // those start on a line of their own.
  std::string text = "\n";
  for (std::size_t p = 0; p < rgba.size() / 4; ++p) {
    const Rgb c{rgba[4 * p], rgba[4 * p + 1], rgba[4 * p + 2]};
    // A colour outside set, clear and grid, the border colour among them, becomes '?', so a wrong
    // pixel spoils the picture instead of passing for a near one.
    text += c == theme.set ? '#' : c == theme.clear ? '.' : c == theme.grid ? '+' : '?';
    // Each pixel has to be opaque. The extra '!' makes the text differ from any expected picture
    // when alpha is not 255.
    if (rgba[4 * p + 3] != 255) text += '!';
    // A row ends after its last pixel: with width 3, p = 2 and p = 5 each add a line break.
    if ((p + 1) % static_cast<std::size_t>(width) == 0) text += '\n';
  }
  return text;
}

// A 3 x 2 frame: set, clear, set / clear, set, clear (bits 101 010).
const std::uint8_t small_frame[1] = {0xA8};

TEST(Expand, every_theme_at_scale_1_and_3) {
  for (const Theme& theme : preview::themes()) {
    SCOPED_TRACE(theme.name);
    std::vector<std::uint8_t> rgba(3 * 2 * 4);
    // 0xA8 is 1010 1000. The first row takes 101 and the second goes on at the fourth bit with
    // 010, because rows are not padded to whole bytes; the last two bits belong to no pixel.
    preview::expand_frame(small_frame, 3, 2, theme, rgba.data());
    EXPECT_EQ(as_text(rgba, 3, theme), "\n#.#\n.#.\n");
    std::vector<std::uint8_t> scaled(9 * 6 * 4);
    // The grid is asked for here, yet the picture has no '+': scale 3 is still too small for grid
    // lines. Each frame pixel becomes a plain 3 x 3 block, hence the 9 x 6 buffer.
    preview::expand_frame_scaled(small_frame, 3, 2, theme, 3, true, scaled.data());
    EXPECT_EQ(as_text(scaled, 9, theme), R"(
###...###
###...###
###...###
...###...
...###...
...###...
)");
  }
}

TEST(Expand, grid_lines_between_pixels_from_scale_4) {
  const Theme& theme = *preview::find_theme("paper");
  std::vector<std::uint8_t> rgba(12 * 8 * 4);
  // A grid line takes the first column or row of each pixel but the first, so it costs no extra
  // room: at scale 4 the columns are 0-3 set, 4 grid, 5-7 clear, 8 grid, 9-11 set, still 12 in
  // all.
  preview::expand_frame_scaled(small_frame, 3, 2, theme, 4, true, rgba.data());
  EXPECT_EQ(as_text(rgba, 12, theme), R"(
####+...+###
####+...+###
####+...+###
####+...+###
++++++++++++
....+###+...
....+###+...
....+###+...
)");
  // Row 1 is not on a horizontal line, so the answer depends on the column alone. Column 0 is no
  // grid line, and at scale 3 no column is one.
  for (int sx = 0; sx < 12; ++sx) {
    EXPECT_EQ(preview::on_grid_line(sx, 1, 4), sx == 4 || sx == 8) << sx;
    EXPECT_FALSE(preview::on_grid_line(sx, 1, 3));
  }
  // The buffer still holds the picture with grid lines, so this passes only if the expansion
  // overwrites every one of those pixels.
  preview::expand_frame_scaled(small_frame, 3, 2, theme, 4, false, rgba.data());
  EXPECT_EQ(as_text(rgba, 12, theme).find('+'), std::string::npos);
}

TEST(Expand, set_bits_become_white_and_clear_bits_black_in_the_default_theme) {
  // Pixel p comes from byte p / 8 under 0x80 >> (p % 8).
  const std::uint8_t bits[2] = {0x81, 0x40};
  // The fill value 7 is neither 0 nor 255, so a byte the expansion leaves out fails the checks
  // below.
  std::vector<std::uint8_t> rgba(16 * 4, 7);
  preview::expand_frame(bits, 16, 1, preview::default_theme(), rgba.data());
  for (int p = 0; p < 16; ++p) {
    // 0x81 is 1000 0001 and sets pixels 0 and 7 of the first byte; 0x40 is 0100 0000 and sets the
    // second pixel of the second byte, 8 + 1 = 9.
    bool set = p == 0 || p == 7 || p == 9;
    std::uint8_t grey = set ? 255 : 0;
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(rgba[static_cast<std::size_t>(4 * p + c)], grey) << "pixel " << p;
    EXPECT_EQ(rgba[static_cast<std::size_t>(4 * p + 3)], 255) << "pixel " << p;
  }
}

TEST(Expand, writes_exactly_the_requested_pixels) {
  const std::uint8_t bits[2] = {0xFF, 0xFF};
  std::vector<std::uint8_t> rgba(16 * 4, 7);
  // Ten pixels end inside the second byte. Its other six bits are set too but must not be
  // expanded, as the caller's buffer may end there.
  preview::expand_frame(bits, 10, 1, preview::default_theme(), rgba.data());
  // Byte 36 starts the last requested pixel and must be white; byte 40 is the first one past the
  // end and must keep its fill value.
  EXPECT_EQ(rgba[4 * 9], 255);
  EXPECT_EQ(rgba[4 * 10], 7);
}

TEST(Expand, scale_1_of_the_scaled_expansion_is_the_plain_one_and_rows_run_on) {
  std::vector<std::uint8_t> frame(emulator::frame_bytes);
  // The factor 37 is odd, so 256 bytes in a row take every value once (11, 48, 85 and so on).
  // Shifted, swapped or skipped bytes then show up in the comparisons below.
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 37 + 11);
  std::vector<std::uint8_t> plain(emulator::rgba_bytes);
  std::vector<std::uint8_t> scaled(emulator::rgba_bytes);
  std::vector<std::uint8_t> one_row(emulator::rgba_bytes);
  preview::expand_frame(frame.data(), 400, 300, preview::default_theme(), plain.data());
  // The grid flag is on, but at scale 1 it must change nothing, or the two pictures would differ.
  preview::expand_frame_scaled(frame.data(), 400, 300, preview::default_theme(), 1, true,
                               scaled.data());
  // The rows of a packed frame run on without padding: as one long row it
  // is the same picture.
  preview::expand_frame(frame.data(), emulator::frame_pixels, 1, preview::default_theme(),
                        one_row.data());
  EXPECT_EQ(plain, scaled);
  EXPECT_EQ(plain, one_row);
}

TEST(Layout, largest_whole_scale_that_fits_centred) {
  struct Case {
    int window_width, window_height, display_width, display_height;
    preview::Layout want;
  };
  const Case cases[] = {
      {400, 300, 400, 300, {1, 0, 0, 400, 300}},
      {1000, 500, 400, 300, {1, 300, 100, 400, 300}},  // 2.5 x 1.67: scale 1, not stretched
      {1200, 900, 400, 300, {3, 0, 0, 1200, 900}},
      {1301, 950, 400, 300, {3, 50, 25, 1200, 900}},
      {1199, 900, 400, 300, {2, 199, 150, 800, 600}},
      {399, 299, 400, 300, {1, -1, -1, 400, 300}},  // too small: the middle shows
      {100, 50, 400, 300, {1, -150, -125, 400, 300}},
      {6400, 4800, 400, 300, {16, 0, 0, 6400, 4800}},
      {2048, 2048, 1, 1, {2048, 0, 0, 2048, 2048}},
  };
  for (const Case& c : cases) {
    // The scale is the smaller of the two whole quotients, at least 1, and half of what is left
    // goes before the display. For 1301 x 950: 1301 / 400 and 950 / 300 both give 3, the offsets
    // are 101 / 2 = 50 and 50 / 2 = 25. Halves round down below zero too: 399 - 400 = -1 gives -1,
    // not 0. The last case shows that no upper bound of 16 applies here.
    const preview::Layout got =
        preview::fit_display(c.window_width, c.window_height, c.display_width, c.display_height);
    SCOPED_TRACE(std::to_string(c.window_width) + " x " + std::to_string(c.window_height));
    EXPECT_EQ(got.scale, c.want.scale);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
  }
}

TEST(Layout, window_points_map_to_display_pixels_and_the_border_to_none) {
  const preview::Layout layout = preview::fit_display(1300, 950, 400, 300);  // scale 3 at (50, 25)
  // The start values lie outside the display, so a call that returns true without setting them is
  // noticed.
  int x = -1;
  int y = -1;
  EXPECT_TRUE(preview::display_pixel_at(layout, 50, 25, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Window points 50 to 52 belong to the first display pixel: (52 - 50) / 3 is still 0, while (53
  // - 50) / 3 is 1.
  EXPECT_TRUE(preview::display_pixel_at(layout, 52, 27, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_TRUE(preview::display_pixel_at(layout, 53, 28, x, y));
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  // The far corner of the last pixel: (1249 - 50) / 3 = 399 and (924 - 25) / 3 = 299.
  EXPECT_TRUE(preview::display_pixel_at(layout, 1249, 924, x, y));
  EXPECT_EQ(x, 399);
  EXPECT_EQ(y, 299);
  EXPECT_FALSE(preview::display_pixel_at(layout, 49, 100, x, y));
  // The far edges are exclusive: the display covers x from 50 to 1249 and y from 25 to 924, so
  // 1250 and 925 are already border.
  EXPECT_FALSE(preview::display_pixel_at(layout, 1250, 100, x, y));
  EXPECT_FALSE(preview::display_pixel_at(layout, 100, 24, x, y));
  EXPECT_FALSE(preview::display_pixel_at(layout, 100, 925, x, y));
}

TEST(WindowScale, the_automatic_scale_is_the_largest_that_fits_80_percent_of_the_screen) {
  struct Case {
    int screen_width, screen_height, display_width, display_height, scale;
  };
  const Case cases[] = {
      {1920, 1200, 128, 64, 12},                             // 1536 x 960 of room: 12 x 15
      {1920, 1200, 400, 300, 3},                             // 1536 / 400 = 3.84, 960 / 300 = 3.2
      {1920, 1200, 296, 128, 5}, {1000, 1000, 100, 100, 8},  // exactly 80 %
      {999, 1000, 100, 100, 7},                              // 799.2: 800 does not fit
      {1920, 1080, 1, 1, 16},                                // never beyond 16
      {1024, 768, 2048, 1, 1},                               // not even scale 1 fits: 1
      {800, 600, 400, 300, 1},
  };
  // Both sides must fit in 80 percent of the screen, and the result is held between 1 and 16. For
  // 296 x 128 on 1920 x 1200, 1536 / 296 gives 5 and 960 / 128 gives 7, so 5 is taken.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen_width) + " x " + std::to_string(c.screen_height) +
                 ", display " + std::to_string(c.display_width) + " x " +
                 std::to_string(c.display_height));
    EXPECT_EQ(preview::automatic_scale(c.screen_width, c.screen_height, c.display_width,
                                       c.display_height),
              c.scale);
    // Asked for none, the window opens at it.
    EXPECT_EQ(preview::opening_scale(0, c.screen_width, c.screen_height, c.display_width,
                                     c.display_height),
              c.scale);
  }
}

TEST(WindowScale, an_asked_for_scale_is_kept_as_far_as_the_window_fits_on_the_screen) {
  struct Case {
    int requested, screen_width, screen_height, scale;
  };
  const Case cases[] = {
      {1, 1920, 1200, 1},  {4, 1920, 1200, 4},  // 1600 x 1200 fits exactly
      {5, 1920, 1200, 4},  {16, 1920, 1200, 4},
      {16, 1599, 1200, 3}, {16, 0, 0, 16},  // the screen unknown: no bound
      {0, 0, 0, 1},                         // nor an automatic scale
      {2, 300, 200, 1},                     // not even scale 1 fits
  };
  // An asked-for scale is bounded by the whole screen, not by the 80 percent of the automatic one:
  // 400 x 300 opens at 4 on 1920 x 1200 when asked, but at 3 by itself. A screen size of 0 means
  // unknown; it lifts the bound from a request and leaves the automatic scale at 1.
  for (const Case& c : cases) {
    EXPECT_EQ(preview::opening_scale(c.requested, c.screen_width, c.screen_height, 400, 300),
              c.scale)
        << "scale " << c.requested << " on " << c.screen_width << " x " << c.screen_height;
  }
}

TEST(WindowScale, steps_stay_within_1_and_what_fits_on_the_screen) {
  using Step = preview::ScaleStep;
  struct Case {
    Step step;
    int current, home, largest, scale;
  };
  const Case cases[] = {
      {Step::larger, 3, 3, 4, 4},  {Step::larger, 4, 3, 4, 4},  {Step::larger, 16, 3, 16, 16},
      {Step::larger, 6, 3, 4, 4},  // a window made larger by hand comes back on the screen
      {Step::smaller, 3, 3, 4, 2}, {Step::smaller, 1, 3, 4, 1}, {Step::back, 1, 3, 4, 3},
      {Step::back, 1, 3, 2, 2},    {Step::none, 3, 1, 4, 3},    {Step::larger, 1, 1, 0, 1},
  };
  // A step up goes to current + 1 but not beyond largest, so from 6 with largest 4 it lands on 4,
  // below where it began. Going back returns to home under the same bound, and no result is below
  // 1, even when largest is 0.
  for (const Case& c : cases) {
    EXPECT_EQ(preview::stepped_scale(c.step, c.current, c.home, c.largest), c.scale)
        << "step " << static_cast<int>(c.step) << " from " << c.current;
  }
}

TEST(WindowScale, no_window_is_larger_than_the_screen_the_window_system_or_the_driver_takes) {
  // The window system's 16384 a side, lowered by a driver with smaller textures.
  EXPECT_EQ(preview::window_side_limit(0), 16384);  // the driver did not say
  EXPECT_EQ(preview::window_side_limit(32768), 16384);
  EXPECT_EQ(preview::window_side_limit(8192), 8192);
  struct Case {
    int screen_width, screen_height, display_width, display_height, max_side;
    int largest, automatic;  // also the opening scale when 16 is asked for
    const char* limit;       // why scale 16 is not used; "" when it is
  };
  const Case cases[] = {
      {1920, 1200, 2048, 2048, 16384, 1, 1,  // not even scale 1 fits the screen
       "scale 16 does not fit on the 1920 x 1200 screen"},
      {18500, 18500, 2048, 2048, 16384, 8, 7,  // the screen takes 9, the window system 8
       "scale 16 would make the window 32768 x 32768 pixels, more than the 16384 a side it can "
       "have"},
      {18500, 18500, 2048, 2048, 4096, 2, 2,  // the driver's textures
       "scale 16 would make the window 32768 x 32768 pixels, more than the 4096 a side it can "
       "have"},
      {16384, 16384, 2048, 2048, 16384, 8, 6,  // both take 8: the screen is named
       "scale 16 does not fit on the 16384 x 16384 screen"},
      {0, 0, 2048, 2048, 16384, 8, 1,  // the screen unknown: the side alone
       "scale 16 would make the window 32768 x 32768 pixels, more than the 16384 a side it can "
       "have"},
      {32767, 400, 2048, 16, 16384, 8, 8,
       "scale 16 would make the window 32768 x 256 pixels, more than the 16384 a side it can "
       "have"},
      {32767, 32767, 1024, 1024, 16384, 16, 16, ""},  // exactly 16384
      {0, 0, 400, 300, 16384, 16, 1, ""},
      {1920, 1200, 400, 300, 16384, 4, 3, "scale 16 does not fit on the 1920 x 1200 screen"},
  };
  // The largest scale is the least of what the screen takes, what the side limit takes, and 16. On
  // 18500 x 18500 a 2048 x 2048 display gets 18500 / 2048 = 9 and 16384 / 2048 = 8, so 8; the
  // automatic one uses 14800 / 2048 = 7. With 32767 x 400 and 2048 x 16 the 80 percent alone would
  // allow 12, so the side limit has to bound the automatic scale as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen_width) + " x " + std::to_string(c.screen_height) +
                 ", display " + std::to_string(c.display_width) + " x " +
                 std::to_string(c.display_height) + ", sides up to " + std::to_string(c.max_side));
    EXPECT_EQ(preview::largest_scale(c.screen_width, c.screen_height, c.display_width,
                                     c.display_height, c.max_side),
              c.largest);
    EXPECT_EQ(preview::opening_scale(16, c.screen_width, c.screen_height, c.display_width,
                                     c.display_height, c.max_side),
              c.largest);
    EXPECT_EQ(preview::opening_scale(0, c.screen_width, c.screen_height, c.display_width,
                                     c.display_height, c.max_side),
              c.automatic);
    // When screen and side limit allow the same scale, the message names the screen, as in the
    // 16384 x 16384 case. An empty text means the scale is used as asked.
    EXPECT_EQ(preview::scale_limit(16, c.screen_width, c.screen_height, c.display_width,
                                   c.display_height, c.max_side),
              c.limit);
    // Every scale up to the largest is used as it is.
    EXPECT_EQ(preview::scale_limit(c.largest, c.screen_width, c.screen_height, c.display_width,
                                   c.display_height, c.max_side),
              "");
  }
}

TEST(FrameScale, frames_as_shown_stay_within_the_pixels_held_and_a_gif_side) {
  // 1LL << 28 is 268435456 pixels. The type is 64 bits wide because totals at scale 16 go far
  // beyond an int: 320000 x 320000 is 102400000000.
  constexpr long long held = 1LL << 28;
  struct Case {
    int display_width, display_height, max_side, largest;
    const char* at_16;  // why scale 16 cannot be used; "" when it can
  };
  const Case cases[] = {
      {2048, 2048, 65535, 8,
       "frames of a 2048 x 2048 display at scale 16 would be 32768 x 32768 pixels, more than "
       "268435456 in all"},
      {2048, 1, 65535, 16, ""},
      {2048, 2048, 10000, 4,  // a side binds first
       "frames of a 2048 x 2048 display at scale 16 would be 32768 x 32768 pixels, more than "
       "10000 a side"},
      {400, 300, 65535, 16, ""},
      {20000, 20000, 65535, 0,  // not even scale 1
       "frames of a 20000 x 20000 display at scale 16 would be 320000 x 320000 pixels, more than "
       "65535 a side"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.display_width) + " x " + std::to_string(c.display_height));
    // Both limits are inclusive: 2048 x 2048 at scale 8 is 16384 x 16384, exactly 1 << 28 pixels,
    // and is allowed. Unlike the window scales this one is not raised to 1: 0 means the display
    // cannot be shown as a frame at all.
    EXPECT_EQ(preview::largest_frame_scale(c.display_width, c.display_height, held, c.max_side),
              c.largest);
    // Where a scale breaks both limits, the side is named: at 16 the 2048 x 2048 display with
    // sides up to 10000 also has too many pixels in all.
    EXPECT_EQ(preview::frame_scale_limit(16, c.display_width, c.display_height, held, c.max_side),
              c.at_16);
    // With a largest scale of 0 there is no usable scale to check.
    if (c.largest > 0) {
      EXPECT_EQ(preview::frame_scale_limit(c.largest, c.display_width, c.display_height, held,
                                           c.max_side),
                "");
      // Together with the check above this pins the edge: the largest scale gives no message and
      // the next one does. At 16 the scales themselves end, so there is no next one.
      if (c.largest < 16) {
        EXPECT_NE(preview::frame_scale_limit(c.largest + 1, c.display_width, c.display_height, held,
                                             c.max_side),
                  "");
      }
    }
  }
}

TEST(TexturePieces, cover_the_display_once_in_rows_none_larger_than_the_side) {
  using preview::Rect;
  struct Case {
    int width, height, side;
    std::vector<Rect> pieces;
  };
  const Case cases[] = {
      {400, 300, 1024, {{0, 0, 400, 300}}},
      {1024, 1024, 1024, {{0, 0, 1024, 1024}}},
      {2048,
       2048,
       1024,
       {{0, 0, 1024, 1024},
        {1024, 0, 1024, 1024},
        {0, 1024, 1024, 1024},
        {1024, 1024, 1024, 1024}}},
      {2048, 16, 1024, {{0, 0, 1024, 16}, {1024, 0, 1024, 16}}},
      {1500,
       1100,
       1024,  // the last row and column narrower
       {{0, 0, 1024, 1024}, {1024, 0, 476, 1024}, {0, 1024, 1024, 76}, {1024, 1024, 476, 76}}},
      {5,
       3,
       2,
       {{0, 0, 2, 2}, {2, 0, 2, 2}, {4, 0, 1, 2}, {0, 2, 2, 1}, {2, 2, 2, 1}, {4, 2, 1, 1}}},
      {400, 300, 0, {}},
      {0, 300, 1024, {}},
  };
  // The comparison includes the order: left to right within a row, rows from the top. Pieces at
  // the far edges take what is left, 1500 - 1024 = 476 wide and 1100 - 1024 = 76 high. A side or
  // display width of 0 must give an empty list rather than divide by zero or loop without end.
  for (const Case& c : cases) {
    EXPECT_TRUE(preview::texture_tiles(c.width, c.height, c.side) == c.pieces)
        << c.width << " x " << c.height << " in pieces of " << c.side;
  }
}

TEST(WindowPlace, a_window_is_moved_onto_the_screen_as_little_as_it_takes) {
  using preview::Rect;
  struct Case {
    Rect window;
    Rect placed;
  };
  const Case cases[] = {
      {{100, 50, 400, 300}, {100, 50, 400, 300}},       // already on it
      {{1700, 1000, 400, 300}, {1520, 900, 400, 300}},  // past the right and bottom edges
      {{-30, -5, 400, 300}, {0, 0, 400, 300}},
      {{300, 200, 6400, 4800}, {0, 0, 6400, 4800}},  // larger than the screen: at its corner
      {{300, 200, 1920, 1200}, {0, 0, 1920, 1200}},
  };
  // Only the position changes, never the size. A window past the far edges is pulled back to 1920
  // - 400 = 1520 and 1200 - 300 = 900. One larger than the screen goes to 0, 0, so that its top
  // left corner stays in view.
  for (const Case& c : cases) {
    const Rect placed = preview::on_screen(1920, 1200, c.window);
    EXPECT_TRUE(placed == c.placed) << placed.x << ", " << placed.y;
  }
  // Half of the free room on each side: (1920 - 400) / 2 = 760 and (1200 - 300) / 2 = 450. Where
  // there is no room the offset is 0, not negative as in fit_display.
  EXPECT_TRUE((preview::centred_on_screen(1920, 1200, 400, 300) == Rect{760, 450, 400, 300}));
  EXPECT_TRUE((preview::centred_on_screen(1920, 1200, 1600, 1200) == Rect{160, 0, 1600, 1200}));
  EXPECT_TRUE((preview::centred_on_screen(1920, 1200, 6400, 4800) == Rect{0, 0, 6400, 4800}));
}

// Draws the band and the display (`#`) in a window of the given size as
// characters: `=` band, `.` border.
std::string band_picture(int window_width, int window_height, int display_width,
                         int display_height) {
  const preview::Layout layout =
      preview::fit_display(window_width, window_height, display_width, display_height);
  std::vector<std::string> rows(static_cast<std::size_t>(window_height),
                                std::string(static_cast<std::size_t>(window_width), '.'));
  // The indexing is unchecked, so the rectangles drawn through it have to lie inside the window.
  auto at = [&](int x, int y) -> char& {
    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  };
  for (const preview::Rect& r : preview::failure_band(window_width, window_height, layout, 2)) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        // The band's rectangles must not share a pixel. The sentence returned can't equal an
        // expected picture, and it shows up in the failed comparison.
        if (at(x, y) == '=') return "overlapping band rectangles";
        at(x, y) = '=';
      }
    }
  }
  // The display is clipped to the window, since its offsets are negative when the window is the
  // smaller one. Drawing it after the band is what lets an overlap of the two be found.
  for (int y = std::max(0, layout.y); y < std::min(window_height, layout.y + layout.height); ++y) {
    for (int x = std::max(0, layout.x); x < std::min(window_width, layout.x + layout.width); ++x) {
      if (at(x, y) == '=') return "the band over the display";
      at(x, y) = '#';
    }
  }
  std::string picture = "\n";
  for (const std::string& row : rows) picture += row + "\n";
  return picture;
}

TEST(FailureBand, a_frame_around_the_display_in_the_border_only) {
  // Room for the whole frame; the border beyond it stays.
  EXPECT_EQ(band_picture(14, 12, 8, 6), R"(
..............
.============.
.============.
.==########==.
.==########==.
.==########==.
.==########==.
.==########==.
.==########==.
.============.
.============.
..............
)");
  // A border narrower than the band, and on two sides only.
  EXPECT_EQ(band_picture(9, 5, 5, 3), R"(
=========
==#####==
==#####==
==#####==
=========
)");
  // At scale 2 the display is 10 x 6, which leaves one column and one row. Both offsets are 1 / 2
  // = 0, so the odd pixel of border falls to the right and the bottom, and the band has to do with
  // that.
  EXPECT_EQ(band_picture(11, 7, 5, 3), R"(
##########=
##########=
##########=
##########=
##########=
##########=
===========
)");
  // No border, or a window smaller than the display: no band.
  for (const auto& [width, height] : {std::pair{10, 6}, std::pair{4, 2}}) {
    // 10 x 6 is filled exactly at scale 2. In 4 x 2 the display stays at scale 1 and starts at -1,
    // -1, covering the whole window. Anything but '#' and line breaks would be band or border.
    const std::string picture = band_picture(width, height, 5, 3);
    EXPECT_EQ(picture.find_first_not_of("#\n"), std::string::npos) << picture;
  }
}

using namespace std::chrono_literals;
using preview::FileSignature;
using preview::SettledFile;

TEST(SettledFile, a_version_is_ready_once_it_has_stayed_the_same_for_the_settle_time) {
  SettledFile watch(250ms);
  // The time is passed in to each look, so the test steps through seconds without sleeping and can
  // hit the settle time to the millisecond.
  const auto t0 = SettledFile::Clock::time_point{} + 10s;
  // The fields are, in order: whether the file exists, its file system, its inode, its size and
  // its time. A change in any of them makes another version and starts the wait anew.
  const FileSignature growing1{true, 1, 7, 1000, 5};
  const FileSignature growing2{true, 1, 7, 2000, 6};
  const FileSignature done{true, 1, 7, 3000, 7};
  // An age of zero rules out the shortcut for old files, so readiness here comes from the watching
  // alone.
  const auto young = 0ns;
  EXPECT_FALSE(watch.observe(growing1, t0, young));
  EXPECT_FALSE(watch.observe(growing2, t0 + 200ms, young));  // still being written
  EXPECT_FALSE(watch.observe(done, t0 + 400ms, young));
  // The last version was first seen at 400 ms, so 649 ms is 249 ms of quiet and 650 ms is exactly
  // 250, which is enough.
  EXPECT_FALSE(watch.observe(done, t0 + 649ms, young));
  EXPECT_TRUE(watch.observe(done, t0 + 650ms, young));
  EXPECT_FALSE(watch.observe(done, t0 + 700ms, young));  // once
  EXPECT_FALSE(watch.observe(done, t0 + 10s, young));

  // Removed, then the same bytes back under a new inode: a new version.
  EXPECT_FALSE(watch.observe(FileSignature{}, t0 + 11s, young));
  const FileSignature rebuilt{true, 1, 8, 3000, 7};
  EXPECT_FALSE(watch.observe(rebuilt, t0 + 12s, young));
  EXPECT_TRUE(watch.observe(rebuilt, t0 + 12s + 250ms, young));
}

TEST(SettledFile, an_old_file_is_ready_at_once_and_a_retry_waits_again) {
  SettledFile watch(250ms);
  const auto t0 = SettledFile::Clock::time_point{} + 10s;
  const FileSignature old{true, 1, 7, 1000, 5};
  // At the first look there is no earlier version to compare with, so an age of 1 s, beyond the
  // 250 ms to settle, is taken as proof that writing has ended.
  EXPECT_TRUE(watch.observe(old, t0, 1s));
  EXPECT_FALSE(watch.observe(old, t0 + 1s, 2s));
  // Reading it found it changing: however old it looks, it has to stay the
  // same for the settle time from the next look.
  watch.retry();
  // The wait counts from this look, not from the call to retry, and the age of 3 s no longer
  // shortens it.
  EXPECT_FALSE(watch.observe(old, t0 + 2s, 3s));
  EXPECT_FALSE(watch.observe(old, t0 + 2s + 249ms, 3s));
  // The same signature is reported a second time, which happens only because retry was called.
  EXPECT_TRUE(watch.observe(old, t0 + 2s + 250ms, 3s));
  EXPECT_FALSE(watch.observe(FileSignature{}, t0 + 3s, 0s));
  EXPECT_FALSE(watch.observe(FileSignature{}, t0 + 4s, 0s));  // missing is never ready
}

// A file cut short in place shows its new size before its new time, so an
// old time on a version that was not there a moment ago proves nothing about
// the same file; another file put in its place whole can be taken at once.
TEST(SettledFile, a_file_changed_in_place_waits_whatever_its_time) {
  const auto t0 = SettledFile::Clock::time_point{} + 10s;
  const FileSignature built{true, 1, 7, 3000, 5};
  struct Case {
    const char* name;
    FileSignature next;
    bool at_once;
  };
  const Case cases[] = {
      {"cut short, its time not yet set", {true, 1, 7, 0, 5}, false},
      {"written under the same time", {true, 1, 7, 1500, 5}, false},
      {"its time set back", {true, 1, 7, 3000, 1}, false},
      {"another file moved into place", {true, 1, 8, 3000, 5}, true},
      {"another file system mounted there", {true, 2, 7, 3000, 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettledFile watch(250ms);
    // This look makes the built file the known version. Without it the next signature would be a
    // first sight and its age would count, so the case is given up if it fails.
    ASSERT_TRUE(watch.observe(built, t0, 1s));
    // The age is 2 s in each case; what decides is identity. The same file system and inode mean
    // the file was changed in place and has to wait, while a different one of either means another
    // file, whose age can be believed.
    EXPECT_EQ(watch.observe(c.next, t0 + 1s, 2s), c.at_once);
    // A version taken at once has been reported already, so the checks of the wait below do not
    // apply to it.
    if (c.at_once) continue;
    EXPECT_FALSE(watch.observe(c.next, t0 + 1s + 249ms, 2s));
    EXPECT_TRUE(watch.observe(c.next, t0 + 1s + 250ms, 2s));
  }
}

TEST(SettledFile, signatures_follow_the_file) {
  const std::string path = testing::TempDir() + "settled_file_signature";
  // A file left by an earlier run would break the check that a missing file has no signature.
  std::remove(path.c_str());
  EXPECT_FALSE(preview::file_signature(path).exists);
  { std::ofstream(path) << "abc"; }
  // The unnamed stream is destroyed at the end of its statement, which flushes and closes it, so
  // the three bytes are in the file by now.
  const FileSignature first = preview::file_signature(path);
  EXPECT_TRUE(first.exists);
  EXPECT_EQ(first.size, 3);
  // The age is worked out from the time held in the signature. The bound is wide so that a slow
  // machine does not fail the test.
  EXPECT_LT(preview::file_age(first), 60s);
  { std::ofstream(path, std::ios::app) << "def"; }
  // The append changes the size from 3 to 6, so the signatures differ even if both writes fall on
  // the same file time.
  EXPECT_NE(preview::file_signature(path), first);
  std::remove(path.c_str());
  EXPECT_FALSE(preview::file_signature(testing::TempDir()).exists);  // a directory is no file
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators copy the raw bytes without skipping white space, which a library's
  // contents need. A file that can't be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SharedLibraryProblem, text_cut_and_whole_libraries) {
  const std::string text = "this is not a library\n";
  EXPECT_EQ(preview::shared_library_problem(
                {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}),
            "not a shared library (no ELF header)");
  // Empty input gets the same answer as text, so the length has to be checked before any byte is
  // looked at.
  EXPECT_EQ(preview::shared_library_problem({}), "not a shared library (no ELF header)");

  const std::vector<std::uint8_t> library = read_file(scene_pattern_1_PATH);
  // This catches a library that could not be read, and it makes the sizes below true cuts: half
  // the file is then at least 500 bytes, well apart from 20 and 100.
  ASSERT_GT(library.size(), 1000u);
  EXPECT_EQ(preview::shared_library_problem(library), "");
  // 20 bytes hold the ELF magic but end inside the header, 100 reach past it, and the last size
  // lacks a single byte. To notice that one, the expected end must be worked out from what the
  // file says about itself.
  for (std::size_t size :
       {std::size_t{20}, std::size_t{100}, library.size() / 2, library.size() - 1}) {
    SCOPED_TRACE(size);
    const std::string problem = preview::shared_library_problem({library.data(), size});
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(problem.rfind("truncated (" + std::to_string(size) + " bytes", 0), 0u) << problem;
  }
  // The running test program serves as a whole ELF file that is at hand on Linux; only the copy in
  // memory is altered.
  std::vector<std::uint8_t> program = read_file("/proc/self/exe");
  // The ELF type starts at byte 16. A position-independent program carries ET_DYN there, the same
  // as a shared library, so the type is set to make the file an executable for certain.
  program[16] = 2;  // ET_EXEC
  EXPECT_EQ(preview::shared_library_problem(program),
            "not a shared library (an ELF file of another kind)");
}

}  // namespace
