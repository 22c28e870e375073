// The converter's pieces: decoders, scaling, ink decisions, packing, BDF
// fonts and the headers it writes, checked through what draw_bitmap and the
// text operations then draw.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "renderer/font.h"
#include "tests/canvas.h"
#include "tools/convert/bdf.h"
#include "tools/convert/font_file.h"
#include "tools/convert/grey_image.h"
#include "tools/convert/header.h"
#include "tools/convert/names.h"
// Fonts written by mono-convert at build time (mono_add_font): the test
// font, and DejaVu Sans at 12 and 24 pixels when fonts-dejavu-core is there.
#include "written_proportional.h"
#if __has_include("dejavu_sans_12.h")
#include "dejavu_sans_12.h"
#include "dejavu_sans_24.h"
// Set only when the written DejaVu header exists. The two tests that need the font look at it, and
// without it they fail with an install hint rather than skip, so a lacking font cannot pass
// unnoticed.
#define HAVE_DEJAVU 1
#endif

namespace {

using mono::font_encode::utf8;

using convert::GreyImage;
using convert::Method;

// An image with one value in every pixel. Values run from 0, black, to 255, white, so any change
// in a result comes from the operation under test and not from the picture.
GreyImage flat(int width, int height, float grey) {
  return {
      width, height,
      std::vector<float>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), grey)};
}

// Each entry of `ink` is 0 or 1, so their sum is the number of black pixels. An empty vector would
// divide 0 by 0, so callers pass images that have pixels.
double ink_share(const std::vector<std::uint8_t>& ink) {
  int count = 0;
  for (std::uint8_t p : ink) count += p;
  return static_cast<double>(count) / static_cast<double>(ink.size());
}

// A picture in '#' and '.' rows as a plain PBM (P1) or a raw one (P4).
std::string pbm(const std::vector<std::string>& rows, bool raw) {
  // The width comes from the first row alone: `rows` must hold at least one row, and all rows must
  // be equally long, since the raw branch indexes every row up to `w`.
  const int w = static_cast<int>(rows[0].size());
  const int h = static_cast<int>(rows.size());
  // The plain form carries a comment line between the magic number and the size, so each plain
  // round trip also checks that the decoder skips comments.
  std::string out = raw ? "P4\n" : "P1\n# made by the test\n";
  out += std::to_string(w) + " " + std::to_string(h) + "\n";
  for (const std::string& row : rows) {
    if (raw) {
      // A raw PBM pads each row to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes, the last 6
      // bits unused. The converter's packed bitmaps have no such padding, so a decoder that kept
      // it would skew every following row.
      std::string bytes(static_cast<std::size_t>((w + 7) / 8), '\0');
      for (int x = 0; x < w; ++x) {
        if (row[static_cast<std::size_t>(x)] == '#') {
          // The leftmost pixel is the high bit of its byte. Pixel 9 goes to byte 9 / 8 = 1 as 0x80
          // >> 1 = 0x40. The cast is needed because the `|` is worked out as an int.
          bytes[static_cast<std::size_t>(x / 8)] =
              static_cast<char>(bytes[static_cast<std::size_t>(x / 8)] | (0x80 >> (x % 8)));
        }
      }
      out += bytes;
    } else {
      // In a PBM a 1 is black, the reverse of the grey formats, where the highest sample is white.
      for (char c : row) out += c == '#' ? "1" : "0";
      out += "\n";
    }
  }
  return out;
}

// The converter's whole path for a PBM: decode, threshold, pack, write the
// header, read it back, draw it with draw_bitmap at (1, 1).
testing::AssertionResult round_trip_shows(const std::vector<std::string>& rows, bool raw) {
  GreyImage image;
  std::string error = convert::decode_pnm(pbm(rows, raw), image);
  if (!error.empty()) return testing::AssertionFailure() << error;
  // A decoded bitmap holds just 0 and 255, so any threshold from 1 to 255 would decide the same
  // ink here; 128 plays no part in the result.
  const std::vector<std::uint8_t> bytes =
      convert::pack_bits(convert::to_ink(image, Method::threshold, 128));
  convert::Header header;
  // The bytes drawn further down are those parsed back from the header's text, not `bytes` itself,
  // so a mistake in writing or in parsing the header shows up in the picture.
  error = convert::parse_header(
      convert::bitmap_header("picture", image.width, image.height, bytes, "test"), header);
  if (!error.empty()) return testing::AssertionFailure() << error;
  // One empty pixel on every side of the picture: ink that lands a row or column too far appears
  // in this frame instead of falling off the canvas.
  Canvas canvas(image.width + 2, image.height + 2);
  canvas.renderer.draw_bitmap(header.bytes.data(), 1, 1, header.width, header.height, false);
  std::string framed(static_cast<std::size_t>(image.width + 2), '.');
  std::string expected = framed + "\n";
  // Each row gets a blank pixel before and after it, to match the picture drawn at (1, 1) inside
  // the frame.
  for (const std::string& row : rows) expected += "." + row + ".\n";
  expected += framed + "\n";
  return canvas.shows(0, 0, expected);
}

// The sizes are chosen for the packing: widths of 3, 10 and 17 leave rows that start in the middle
// of a byte, and the picture 1 wide and 9 high puts nine rows into two bytes.
TEST(ConvertRoundTrip, pbm_drawn_with_draw_bitmap_gives_back_its_pixels) {
  const std::vector<std::vector<std::string>> pictures = {
      {"#"},
      {"."},
      {"#.#",  // 3 wide: rows share bytes
       ".##"},
      {"##########",  // 10 wide
       "#........#", "#.##..##.#", "##########"},
      {"#...............#", ".#.............#.", "..#...........#..", "...#.........#..."},
      {"#", ".", "#", "#", ".", "#", "#", "#", "."},  // 1 wide, 9 high
  };
  for (const auto& rows : pictures) {
    for (bool raw : {false, true}) {
      SCOPED_TRACE(std::to_string(rows[0].size()) + " x " + std::to_string(rows.size()) +
                   (raw ? " raw" : " plain"));
      EXPECT_TRUE(round_trip_shows(rows, raw));
    }
  }
}

TEST(ConvertRoundTrip, packing_runs_rows_together_with_the_first_pixel_high) {
  // 10 x 2: pixel (9, 0) and (0, 1) share byte 1; the unused bits stay 0.
  std::vector<std::uint8_t> ink(20, 0);
  // Pixel 9 is bit 0x40 of byte 1 and pixel 10, which is (0, 1), is bit 0x20, together 0x60. Pixel
  // 19 is bit 3 from the top of byte 2, 0x10. With rows padded to bytes the second row would start
  // in byte 2 instead.
  ink[9] = ink[10] = ink[19] = 1;
  EXPECT_EQ(convert::pack_bits(ink), (std::vector<std::uint8_t>{0x00, 0x60, 0x10}));
}

TEST(ConvertDecode, grey_and_colour_samples_of_every_pnm_kind) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<float> want;
  };
  // Samples are scaled by maxval onto 0 to 255: 5 of 10 becomes 127.5. Colours become a weighted
  // grey, so pure red gives 0.299 * 255 = 76.2. Data holding zero bytes need the explicit length,
  // because a string made from a plain literal would stop at the first zero; change the length
  // along with the data.
  const Case cases[] = {
      {"plain grey, comments", "P2 # c\n3 # c\n1\n# c\n10\n0 5 10\n", {0.0f, 127.5f, 255.0f}},
      {"raw grey", std::string("P5\n3 1\n255\n\x00\x80\xff", 14), {0.0f, 128.0f, 255.0f}},
      {"raw grey, 16 bits", std::string("P5 2 1 65535\n\x00\x00\xff\xff", 17), {0.0f, 255.0f}},
      {"plain colour", "P3\n2 1\n255\n255 0 0  0 0 255\n", {0.299f * 255, 0.114f * 255}},
      {"raw colour", std::string("P6\n1 1\n255\n\x00\xff\x00", 14), {0.587f * 255}},
      {"plain bitmap, no spaces", "P1\n3 1\n101", {0.0f, 255.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GreyImage image;
    ASSERT_EQ(convert::decode_image(c.data, image), "");
    // The sizes must agree before the loop, which indexes both vectors by the same count.
    ASSERT_EQ(image.value.size(), c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(image.value[i], c.want[i], 0.01);
  }
}

// Encodes pixels into a PNG in memory with libpng's simplified API, so the tests need no image
// files. `rgba` holds four bytes for each pixel, row after row from the top, with alpha last and
// colours not multiplied by it.
std::string png_bytes(int width, int height, const std::vector<std::uint8_t>& rgba) {
  png_image png;
  // libpng requires the structure to be zeroed, with `version` set, before its first use.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer libpng writes nothing and only stores in `size` how many bytes the file
  // needs; the same call is then repeated with a buffer that large. The row stride of 0 means rows
  // follow each other without gaps.
  png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  EXPECT_NE(png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr), 0);
  // The second call sets `size` to the bytes really written, so the string is cut to exactly the
  // file.
  out.resize(size);
  return out;
}

TEST(ConvertDecode, png_alpha_is_composited_over_white) {
  // Opaque black, transparent black, half-transparent black, opaque grey.
  const std::string data =
      png_bytes(4, 1, {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 128, 100, 100, 100, 255});
  GreyImage image;
  ASSERT_EQ(convert::decode_image(data, image), "");
  ASSERT_EQ(image.width, 4);
  EXPECT_NEAR(image.value[0], 0.0f, 0.01);
  EXPECT_NEAR(image.value[1], 255.0f, 0.01);
  // Black at alpha 128 over white leaves 255 * (255 - 128) / 255 = 127.
  EXPECT_NEAR(image.value[2], 127.0f, 0.01);
  EXPECT_NEAR(image.value[3], 100.0f, 0.01);
}

TEST(ConvertDecode, colour_planes_of_pnm_and_png_with_alpha_over_white) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<float> want;  // red, green and blue of each pixel
  };
  // The 16-bit sample 0x8000 is 32768 of 65535, which scales to 127.502, within the tolerance of
  // 127.5. Red at alpha 128 keeps its red at 255, since white has the same, while green and blue
  // take 127 from the white behind.
  const Case cases[] = {
      {"plain colour", "P3\n2 1\n255\n255 0 0  10 20 30\n", {255, 0, 0, 10, 20, 30}},
      {"raw colour, 16 bits",
       std::string("P6 1 1 65535\n\xff\xff\x00\x00\x80\x00", 19),
       {255, 0, 127.5f}},
      {"grey in every plane", "P2\n2 1\n255\n0 200\n", {0, 0, 0, 200, 200, 200}},
      {"bitmap", "P1\n2 1\n10", {0, 0, 0, 255, 255, 255}},
      // Opaque red, transparent blue, half-transparent red.
      {"png",
       png_bytes(3, 1, {255, 0, 0, 255, 0, 0, 255, 0, 255, 0, 0, 128}),
       {255, 0, 0, 255, 255, 255, 255, 127, 127}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    convert::ColourImage image;
    ASSERT_EQ(convert::decode_colour_image(c.data, image), "");
    // `want` lists three values for each pixel, while each plane holds one. The loop relies on
    // this when it reads 3 * p to 3 * p + 2.
    ASSERT_EQ(image.red.value.size() * 3, c.want.size());
    for (std::size_t p = 0; p < image.red.value.size(); ++p) {
      EXPECT_NEAR(image.red.value[p], c.want[3 * p], 0.01);
      EXPECT_NEAR(image.green.value[p], c.want[3 * p + 1], 0.01);
      EXPECT_NEAR(image.blue.value[p], c.want[3 * p + 2], 0.01);
    }
  }
  convert::ColourImage image;
  // Two by two colour pixels need 12 bytes and the data hold 2.
  EXPECT_EQ(convert::decode_colour_image("P6\n2 2\n255\nab", image), "PNM data ends early");
}

TEST(ConvertDecode, broken_files_name_their_fault) {
  // A whole, valid PNG from which the last cases are cut: one loses its final 20 bytes, the other
  // keeps little more than the signature, so both are recognised as PNG and then fail as corrupt.
  const std::string png = png_bytes(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 77));
  struct Case {
    std::string data;
    const char* cause;
  };
  // Some faults lie at a limit. A raw bitmap 9 wide needs 2 bytes a row, so 4 for two rows, and
  // has 1. With maxval 300 a sample takes two bytes, and 0x0200 is 512. 8192 x 8193 is refused for
  // its size, while 8192 x 8192 passes that check and fails only for its short data. 20000 x 1 has
  // few pixels, so its refusal is for the length of a side.
  const Case cases[] = {
      {"GIF89a....", "unsupported format"},
      {"", "unsupported format"},
      {"P7\nWIDTH 1\n", "unsupported format"},
      {"P5\n4 4\n255\nab", "ends early"},
      {"P4\n9 2\n\x01", "ends early"},
      {"P2\n2 1\n255\n7", "ends early"},
      {"P2\n2 1\n9\n3 10", "sample above maxval"},
      {std::string("P5\n1 1\n300\n\x02\x00", 13), "sample above maxval"},
      {"P1\n2 1\n1 2", "not a 0 or 1"},
      {"P2\n2 1\n0\n0 0", "maxval 0"},
      {"P2\n2 1\n65536\n0 0", "maxval 65536"},
      {"P5\nx", "no width and height"},
      {"P5\n0 4\n255\n", "size 0 x 4 out of range"},
      {"P4\n20000 1\n", "size 20000 x 1 out of range"},
      {"P4\n99999999999999999999 1\n", "out of range"},
      {"P5\n8192 8193\n255\n", "out of range"},
      {"P5 4 4 255" + std::string(16, 'x'), "no space before the data"},
      {"P5\n8192 8192\n255\n" + std::string(100, 'x'), "ends early"},
      {png.substr(0, png.size() - 20), "corrupt PNG"},
      {png.substr(0, 12), "corrupt PNG"},
  };
  for (const Case& c : cases) {
    // Only the start of the data labels the case, as some cases hold a long run of filler or
    // binary bytes.
    SCOPED_TRACE(c.data.substr(0, 24));
    GreyImage image;
    // Just a part of the message is compared, so wording around the cause can change without
    // touching this table.
    EXPECT_NE(convert::decode_image(c.data, image).find(c.cause), std::string::npos)
        << convert::decode_image(c.data, image);
  }
}

TEST(ConvertScale, each_new_pixel_is_the_mean_of_the_area_it_covers) {
  // Halving this line averages pairs that are equal, which keeps the hard edge; one pixel over all
  // four gives (0 + 0 + 255 + 255) / 4 = 127.5.
  const GreyImage line{4, 1, {0, 0, 255, 255}};
  EXPECT_EQ(convert::scale_area(line, 2, 1).value, (std::vector<float>{0, 255}));
  EXPECT_EQ(convert::scale_area(line, 1, 1).value, (std::vector<float>{127.5f}));
  // Three pixels over four: the middle one covers half of each middle pixel.
  const std::vector<float> three = convert::scale_area(line, 3, 1).value;
  ASSERT_EQ(three.size(), 3u);
  // Each new pixel spans 4/3 old ones. The first covers 0 to 1.33, where all is 0. The middle one
  // covers 1.33 to 2.67, two thirds of a 0 and two thirds of a 255, so its mean is 127.5. The
  // weights are fractions that floats cannot hold exactly, hence the tolerance.
  EXPECT_NEAR(three[0], 0.0f, 1e-3);
  EXPECT_NEAR(three[1], 127.5f, 1e-3);
  EXPECT_NEAR(three[2], 255.0f, 1e-3);
  // Enlarging repeats pixels; both directions at once keep the mean.
  const GreyImage square{2, 2, {0, 255, 255, 0}};
  // Twice the width and the same height: each row's pixels appear twice, side by side, and the
  // rows stay apart.
  EXPECT_EQ(convert::scale_area(square, 4, 2).value,
            (std::vector<float>{0, 0, 255, 255, 255, 255, 0, 0}));
  // Shrinks 7 columns to 3 and stretches 5 rows to 11 at once, neither by a whole factor. A flat
  // grey can stay flat only if the weights of every new pixel add up to one.
  const GreyImage big = convert::scale_area(flat(7, 5, 90.0f), 3, 11);
  for (float v : big.value) EXPECT_NEAR(v, 90.0f, 1e-3);
}

TEST(ConvertInk, every_method_keeps_the_share_of_ink_of_a_flat_grey) {
  for (Method method :
       {Method::threshold, Method::floyd_steinberg, Method::atkinson, Method::ordered}) {
    // The threshold's name is given here and `method_name` is asked only about the dithering
    // methods.
    const std::string name =
        method == Method::threshold ? "threshold" : convert::method_name(method);
    SCOPED_TRACE(name);
    // Exact comparison is sound here: with every pixel inked the share is 1200 / 1200, and with
    // none it is 0 / 1200. Dithering must not leave specks on pure black or white.
    EXPECT_EQ(ink_share(convert::to_ink(flat(40, 30, 0.0f), method, 128)), 1.0);
    EXPECT_EQ(ink_share(convert::to_ink(flat(40, 30, 255.0f), method, 128)), 0.0);
    // A threshold turns a flat grey wholly black or wholly white, so there is no share of ink for
    // it to keep.
    if (method == Method::threshold) continue;
    for (float grey : {64.0f, 128.0f, 192.0f}) {
      SCOPED_TRACE(grey);
      // The darker the grey, the more ink: 64 wants 1 - 64 / 255 = 0.749 of the pixels black, and
      // 192 wants 0.247.
      const double want = 1.0 - grey / 255.0;
      // Atkinson hands on only three quarters of the error, which pushes
      // darker and lighter greys towards black and white.
      const double tolerance = method == Method::atkinson && grey != 128.0f ? 0.1 : 0.03;
      EXPECT_NEAR(ink_share(convert::to_ink(flat(64, 64, grey), method, 128)), want, tolerance);
    }
  }
}

TEST(ConvertInk, thresholds_0_and_255_and_between) {
  const GreyImage ramp{5, 1, {0, 1, 127, 254, 255}};
  // A pixel becomes ink when its value is below the threshold, not equal to it. Threshold 0
  // therefore inks nothing, not even black, and 255 inks everything except pure white.
  auto ink = [&](int t) { return convert::to_ink(ramp, Method::threshold, t); };
  EXPECT_EQ(ink(0), (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(ink(1), (std::vector<std::uint8_t>{1, 0, 0, 0, 0}));
  EXPECT_EQ(ink(128), (std::vector<std::uint8_t>{1, 1, 1, 0, 0}));
  EXPECT_EQ(ink(255), (std::vector<std::uint8_t>{1, 1, 1, 1, 0}));
}

// A BDF font written the way font editors write them.
std::string bdf(const std::string& glyphs, int count, const std::string& descent = "1") {
  std::string text = "STARTFONT 2.1\nFONT -test-tiny\nSIZE 8 75 75\nFONTBOUNDINGBOX 6 8 0 -1\n";
  // An empty `descent` leaves out the whole properties block, so the font's only hint of its
  // baseline is the -1 at the end of FONTBOUNDINGBOX.
  if (!descent.empty()) {
    text += "STARTPROPERTIES 2\nFONT_ASCENT 7\nFONT_DESCENT " + descent + "\nENDPROPERTIES\n";
  }
  return text + "CHARS " + std::to_string(count) + "\n" + glyphs + "ENDFONT\n";
}

// A glyph with the ENCODING line given, or none when it is empty.
std::string glyph_encoded(const std::string& encoding, const std::string& bbx,
                          const std::string& rows) {
  // `rows` goes in as it is, so each hex row must bring its own newline; otherwise ENDCHAR would
  // run onto the last row. The advance is 6 for every glyph made here.
  return "STARTCHAR g\n" + (encoding.empty() ? "" : encoding + "\n") +
         "SWIDTH 500 0\nDWIDTH 6 0\nBBX " + bbx + "\nBITMAP\n" + rows + "ENDCHAR\n";
}

// Shorthand for the usual case, a glyph whose ENCODING is a plain code. Codes outside the
// characters 32 to 127 are allowed, and some tests use them on purpose.
std::string glyph(int code, const std::string& bbx, const std::string& rows) {
  return glyph_encoded("ENCODING " + std::to_string(code), bbx, rows);
}

// Glyphs at different offsets from the origin: a full-height bar, a dot on
// the baseline, a descender, a mark at the top, and one shifted right.
const std::string offsets_font =
    bdf(glyph('I', "1 7 0 0", "80\n80\n80\n80\n80\n80\n80\n") +   // rows 0 to 6
            glyph('.', "1 1 2 0", "80\n") +                       // column 2, row 6
            glyph('j', "3 6 1 -1", "20\n00\n20\n20\n20\nC0\n") +  // down to row 7
            glyph('^', "3 2 1 5", "40\nA0\n") +                   // rows 0 and 1
            glyph('>', "2 3 4 2", "80\n40\n80\n") +               // columns 4 and 5
            glyph(200, "3 3 0 0", "E0\nE0\nE0\n"),                // outside 32 to 127
        6);

TEST(ConvertBdf, glyphs_sit_in_the_cell_by_their_offsets_from_the_baseline) {
  convert::BdfFont font;
  ASSERT_EQ(convert::parse_bdf(offsets_font, font), "");
  // With a descent of 1 in a cell of 8 rows the baseline lies under row 6. A glyph's top row is 8
  // - descent - y offset - height: for j that is 8 - 1 + 1 - 6 = 2, so its six rows fill rows 2 to
  // 7.
  EXPECT_EQ(font.descent, 1);
  // Each character takes the 6 columns of its cell and one of spacing, so five of them need 35
  // columns, and cell n starts at column 7 * n.
  Canvas canvas(5 * 7, 8);
  canvas.renderer.set_font(&font.glyphs);
  canvas.renderer.draw_string(0, 0, "I.j^>", 1);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      #......................#...........
      #.....................#.#..........
      #................#..............#..
      #................................#.
      #................#..............#..
      #................#.................
      #........#.......#.................
      ...............##..................
  )"));
  // 127, DEL, is not among the missing characters.
  EXPECT_EQ(font.missing.size(), 95u - 5u);
  EXPECT_EQ(font.missing.back(), 126);
  // The gaps are written as runs: 46, the full stop, is the first character present, so it splits
  // the first run. Comparing ten characters is enough to see that.
  EXPECT_EQ(convert::code_ranges(font.missing).substr(0, 10), "32-45, 47-");
}

// The fallback is tested by reading the same glyph from two fonts that differ only in the
// properties block and comparing the complete glyph tables byte for byte.
TEST(ConvertBdf, descent_comes_from_the_bounding_box_without_font_descent) {
  // FONTBOUNDINGBOX 6 8 0 -1: the same baseline as FONT_DESCENT 1.
  convert::BdfFont with;
  convert::BdfFont without;
  const std::string glyphs = glyph('j', "3 6 1 -1", "20\n00\n20\n20\n20\nC0\n");
  ASSERT_EQ(convert::parse_bdf(bdf(glyphs, 1), with), "");
  ASSERT_EQ(convert::parse_bdf(bdf(glyphs, 1, ""), without), "");
  EXPECT_EQ(std::memcmp(with.glyphs, without.glyphs, sizeof with.glyphs), 0);
  // With three rows below the baseline the same glyph sits two rows higher.
  convert::BdfFont low;
  ASSERT_EQ(convert::parse_bdf(bdf(glyphs, 1, "3"), low), "");
  // A glyph is stored as six column bytes with the top row in bit 0, so moving up two rows is a
  // shift right by 2. Column 2 of j holds only the foot's pixel: row 7, 0x80, with a descent of 1,
  // and row 5, 0x20, with a descent of 3.
  EXPECT_EQ(low.glyphs['j' - 32][2], with.glyphs['j' - 32][2] >> 2);
}

TEST(ConvertBdf, glyphs_of_other_codes_or_none_are_skipped) {
  // Each odd glyph fills the cell; the font's only glyph of 32 to 127 is B.
  const std::string full = "6 8 0 -1";
  const std::string rows = "FC\nFC\nFC\nFC\nFC\nFC\nFC\nFC\n";
  // Codes just outside the range, far beyond it and unencoded. In "-1 65" the 65 must not be taken
  // as the glyph's code, or the full block would appear as A.
  const char* encodings[] = {
      "ENCODING 0",
      "ENCODING 31",
      "ENCODING 128",
      "ENCODING 200",
      "ENCODING 9731",     // U+2603, a snowman
      "ENCODING 100001",   // beyond the old limit
      "ENCODING 120120",   // U+1D538, a mathematical double-struck A
      "ENCODING 128512",   // U+1F600, an emoji
      "ENCODING 1114111",  // U+10FFFF, the last code
      "ENCODING -1",       // unencoded
      "ENCODING -1 65",    // unencoded, 65 in another encoding
      "ENCODING  -1\t65",
      "",  // no ENCODING line
  };
  for (const char* encoding : encodings) {
    SCOPED_TRACE(encoding);
    convert::BdfFont font;
    // The odd glyph stands both before and after B. This shows that skipping one leaves nothing
    // behind that alters the next glyph, and that a later one does not overwrite B.
    ASSERT_EQ(
        convert::parse_bdf(bdf(glyph_encoded(encoding, full, rows) + glyph('B', "1 1 0 0", "80\n") +
                                   glyph_encoded(encoding, full, rows),
                               3),
                           font),
        "");
    EXPECT_EQ(font.missing.size(), 94u);
    EXPECT_EQ(std::find(font.missing.begin(), font.missing.end(), 'B'), font.missing.end());
    // The expected table is blank except for one pixel of B, so an odd glyph stored under any
    // character at all, even partly, makes the comparison fail.
    unsigned char want[96][6] = {};
    want['B' - 32][0] = 0x40;  // row 6, above the baseline
    EXPECT_EQ(std::memcmp(font.glyphs, want, sizeof want), 0);
  }
}

TEST(ConvertBdf, faults_name_the_glyph_or_the_file) {
  struct Case {
    const char* what;
    std::string text;
    const char* cause;
  };
  // The glyph at x offset 4 and 3 wide would need column 6, one past the last. The cut at 200
  // characters falls inside the word BITMAP, after the glyph has begun and before its ENDCHAR.
  // 0x110000 is 1114112, one above the highest code accepted. A descent of 9 is more than the 8
  // rows of the cell.
  const Case cases[] = {
      {"too wide", bdf(glyph('W', "7 8 0 -1", "FE\nFE\nFE\nFE\nFE\nFE\nFE\nFE\n"), 1),
       "glyph 87 'W' is 7 x 8 pixels, larger than the 6 x 8 cell"},
      {"too high", bdf(glyph('Q', "5 9 0 -1", "F8\nF8\nF8\nF8\nF8\nF8\nF8\nF8\nF8\n"), 1),
       "glyph 81 'Q' is 5 x 9 pixels"},
      {"below the cell", bdf(glyph('g', "3 3 0 -2", "E0\nE0\nE0\n"), 1),
       "glyph 103 'g' at offset (0, -2) reaches outside the 6 x 8 cell"},
      {"right of the cell", bdf(glyph('x', "3 3 4 0", "E0\nE0\nE0\n"), 1), "glyph 120 'x' at"},
      {"left of the cell", bdf(glyph('y', "3 3 -1 0", "E0\nE0\nE0\n"), 1), "glyph 121 'y' at"},
      {"rows missing", bdf(glyph('A', "3 3 0 0", "E0\nE0\n"), 1), "glyph 65 'A' has 2 BITMAP"},
      {"bad hex", bdf(glyph('A', "3 1 0 0", "G0\n"), 1), "glyph 65 'A' has a bad BITMAP row"},
      {"no glyphs", bdf("", 0), "no glyphs for the characters 32 to 127"},
      {"only other codes", bdf(glyph(300, "1 1 0 0", "80\n"), 1), "no glyphs"},
      {"not BDF", "P1\n1 1\n1\n", "not a BDF font"},
      {"cut short", bdf(glyph('A', "1 1 0 0", "80\n"), 1).substr(0, 200), "ends"},
      {"bad descent", bdf(glyph('A', "1 1 0 0", "80\n"), 1, "9"), "descent 9"},
      // ENCODING on line 11: a code up to U+10FFFF or -1, nothing else.
      {"code beyond U+10FFFF", bdf(glyph(0x110000, "1 1 0 0", "80\n"), 1),
       "line 11: bad ENCODING '1114112' (a code from 0 to 1114111, U+10FFFF, or -1)"},
      {"far beyond", bdf(glyph_encoded("ENCODING 99999999999", "1 1 0 0", "80\n"), 1),
       "line 11: bad ENCODING '99999999999'"},
      {"below -1", bdf(glyph_encoded("ENCODING -2", "1 1 0 0", "80\n"), 1),
       "line 11: bad ENCODING '-2'"},
      {"not a number", bdf(glyph_encoded("ENCODING U+0041", "1 1 0 0", "80\n"), 1),
       "line 11: bad ENCODING 'U+0041'"},
      {"trailing letters", bdf(glyph_encoded("ENCODING 65x", "1 1 0 0", "80\n"), 1),
       "line 11: bad ENCODING '65x'"},
      {"a fraction", bdf(glyph_encoded("ENCODING 65.5", "1 1 0 0", "80\n"), 1),
       "line 11: bad ENCODING '65.5'"},
      {"three numbers", bdf(glyph_encoded("ENCODING -1 65 66", "1 1 0 0", "80\n"), 1),
       "line 11: bad ENCODING '-1 65 66'"},
      {"no number", bdf(glyph_encoded("ENCODING", "1 1 0 0", "80\n"), 1),
       "line 11: bad ENCODING ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    convert::BdfFont font;
    const std::string error = convert::parse_bdf(c.text, font);
    // The cause may be any part of the message, since several cases check only its beginning or a
    // key word.
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
  }
}

TEST(ConvertHeader, names_from_file_names_are_usable_identifiers) {
  struct Case {
    const char* path;
    bool font;
    const char* name;
  };
  // Runs of characters that are not letters or digits become one '_' and are dropped at both ends.
  // An image name that starts with a digit or is taken gets the prefix "image_". A font gets
  // "font_" unless it has it, and once more if the result is taken: 5x5 becomes font_5x5, a
  // built-in font, and so font_font_5x5. When nothing is left, the bare "image" or "font" remains.
  const Case cases[] = {
      {"icons/arrow.png", false, "arrow"},
      {"My Icon-2.pgm", false, "My_Icon_2"},
      {"4k.png", false, "image_4k"},
      {"class.pbm", false, "image_class"},
      {"a__b..c.ppm", false, "a_b_c"},
      {"_x_.png", false, "x"},
      {"__Bool.png", false, "Bool"},
      {".png", false, "png"},
      {"%%%.png", false, "image"},
      // Names the language, the libraries or the renderer take.
      {"main.png", false, "image_main"},
      {"std.png", false, "image_std"},
      {"exit.png", false, "image_exit"},
      {"select.pbm", false, "image_select"},
      {"sinf.png", false, "image_sinf"},
      {"NULL.png", false, "image_NULL"},
      {"uint8_t.png", false, "image_uint8_t"},
      {"and.png", false, "image_and"},
      {"linux.png", false, "image_linux"},
      {"LowLevelRenderer.png", false, "image_LowLevelRenderer"},
      {"font_5x5.png", false, "image_font_5x5"},
      {"fonts/tiny.bdf", true, "font_tiny"},
      {"font_big.bdf", true, "font_big"},
      {"7seg.bdf", true, "font_7seg"},
      {"exit.bdf", true, "font_exit"},
      {"_.bdf", true, "font"},
      {"__X.bdf", true, "font_X"},
      // The built-in fonts' names.
      {"5x5.bdf", true, "font_font_5x5"},
      {"font_zxpix.bdf", true, "font_font_zxpix"},
      // Gzipped fonts are named without ".gz" and the format before it.
      {"/usr/share/fonts/helvR12.pcf.gz", true, "font_helvR12"},
      {"9x15.pcf", true, "font_9x15"},
      {"logo.png.gz", false, "logo_png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert::default_name(c.path, c.font), c.name) << c.path;
    // Whatever `default_name` invents must also pass the check applied to names, so the two
    // functions cannot drift apart.
    EXPECT_EQ(convert::name_problem(c.name), "") << c.name;
  }
}

TEST(ConvertHeader, names_taken_or_not_identifiers_are_refused_with_the_cause) {
  struct Case {
    const char* name;
    const char* why;  // empty: usable
  };
  // The accepted names include near misses such as "exits" and "sine", which only resemble taken
  // ones, so a match on a prefix would fail here. "a_" is refused for what is built from it: with
  // "_width" added it holds a double underscore. "_Bool" shows the order of the checks, as the
  // keyword is reported before the leading underscore.
  const Case cases[] = {
      {"arrow", ""},
      {"Logo_2", ""},
      {"image_main", ""},
      {"font_tiny", ""},
      {"exits", ""},
      {"sine", ""},
      {"stdio", ""},
      {"mono_logo", ""},
      {"width", ""},
      // Not identifiers, or reserved ones.
      {"", "it is empty"},
      {"2fast", "it starts with a digit"},
      {"a-b", "only ASCII letters, digits and '_' make a name"},
      {"\xc3\xa9t\xc3\xa9", "only ASCII letters, digits and '_' make a name"},
      {"a b", "only ASCII letters, digits and '_' make a name"},
      {"_x", "names starting with '_' are reserved"},
      {"_X", "names starting with '_' are reserved"},
      {"a__b", "names holding '__' are reserved"},
      {"a_", "as a__width: names holding '__' are reserved"},
      // Keywords.
      {"int", "it is a keyword of C or C++"},
      {"and", "it is a keyword of C or C++"},
      {"bitand", "it is a keyword of C or C++"},
      {"xor_eq", "it is a keyword of C or C++"},
      {"co_await", "it is a keyword of C or C++"},
      {"char8_t", "it is a keyword of C or C++"},
      {"restrict", "it is a keyword of C or C++"},
      {"typeof", "it is a keyword of C or C++"},
      {"_Bool", "it is a keyword of C or C++"},
      {"module", "it is a keyword of C or C++"},
      {"main", "C++ takes it in the global namespace"},
      {"std", "C++ takes it in the global namespace"},
      {"linux", "compilers or builds define it as a macro"},
      {"NDEBUG", "compilers or builds define it as a macro"},
      // The renderer's own names.
      {"LowLevelRenderer", "the renderer's headers declare it"},
      {"font_5x5", "the renderer's headers declare it"},
      {"mono", "the renderer's headers declare it"},
      {"mono_key_up", "the renderer's headers declare it"},
      // The C library, through the C++ headers, with POSIX.
      {"exit", "<cstdlib> declares it"},
      {"abort", "<cstdlib> declares it"},
      {"malloc", "<cstdlib> declares it"},
      {"random", "<cstdlib> declares it"},
      {"select", "<cstdlib> declares it"},
      {"EXIT_SUCCESS", "<cstdlib> defines it as a macro"},
      {"printf", "<cstdio> declares it"},
      {"remove", "<cstdio> declares it"},
      {"FILE", "<cstdio> declares it"},
      {"EOF", "<cstdio> defines it as a macro"},
      {"index", "<cstring> declares it"},
      {"strlen", "<cstring> declares it"},
      {"log", "<cmath> declares it"},
      {"logf", "<cmath> declares it"},
      {"sinl", "<cmath> declares it"},
      {"cosf64x", "<cmath> declares it"},
      {"isnan", "<cmath> declares it"},
      {"M_PI", "<cmath> defines it as a macro"},
      {"M_PIf", "<cmath> defines it as a macro"},
      {"time", "<ctime> declares it"},
      {"tm", "<ctime> declares it"},
      {"timezone", "<ctime> declares it"},
      {"signal", "<csignal> declares it"},
      {"sigmask", "<csignal> defines it as a macro"},
      {"toupper", "<cctype> declares it"},
      {"read", "<unistd.h> declares it"},
      {"write", "<unistd.h> declares it"},
      {"close", "<unistd.h> declares it"},
      {"link", "<unistd.h> declares it"},
      {"sleep", "<unistd.h> declares it"},
      {"environ", "<unistd.h> declares it"},
      {"open", "<fcntl.h> declares it"},
      {"st_mtime", "<fcntl.h> defines it as a macro"},
      {"NULL", "<cstddef> defines it as a macro"},
      {"size_t", "<cstddef> declares it"},
      {"ptrdiff_t", "<cstddef> declares it"},
      {"uint8_t", "<cstdint> declares it"},
      {"INT8_MAX", "<cstdint> defines it as a macro"},
      {"UINT64_C", "<cstdint> defines it as a macro"},
      {"SIZE_MAX", "<cstdint> defines it as a macro"},
      {"CHAR_BIT", "<climits> defines it as a macro"},
      {"errno", "<cerrno> defines it as a macro"},
      {"EINVAL", "<cerrno> defines it as a macro"},
      {"assert", "<cassert> defines it as a macro"},
      {"va_list", "<cstdarg> declares it"},
      {"wcslen", "<cwchar> declares it"},
  };
  for (const Case& c : cases) {
    // The whole reason is compared, including which header takes the name, so a name found in
    // several headers must be reported under the one listed here.
    EXPECT_EQ(convert::name_problem(c.name), c.why) << c.name;
  }
}

TEST(ConvertHeader, font_header_reads_back_whatever_its_comments_hold) {
  // Glyph comments show the characters, '}' and '\' among them.
  unsigned char glyphs[96][6] = {};
  // One byte is set in each glyph, in a column that changes from glyph to glyph, so swapped glyphs
  // or columns would not compare equal. Values wrap at 256: glyph 95 gets 286 - 256 = 30.
  for (int g = 0; g < 96; ++g) glyphs[g][g % 6] = static_cast<unsigned char>(g * 3 + 1);
  convert::Header header;
  ASSERT_EQ(convert::parse_header(convert::font_header("font_t", glyphs, "note"), header), "");
  EXPECT_TRUE(header.font);
  EXPECT_EQ(header.name, "font_t");
  // 96 glyphs of 6 column bytes each. The size is asserted first because the `memcmp` after it
  // reads all 576 bytes.
  ASSERT_EQ(header.bytes.size(), 576u);
  EXPECT_EQ(std::memcmp(header.bytes.data(), glyphs, 576), 0);

  EXPECT_NE(convert::parse_header("int x;", header), "");
  // A 3 x 3 bitmap has 9 pixels and needs 2 bytes; the header is written with one, and reading it
  // back must notice.
  EXPECT_NE(
      convert::parse_header(convert::bitmap_header("b", 3, 3, {0xFF}, "one byte short"), header),
      "");
}

// Proportional fonts.

std::string read_file(const std::string& path) {
  // Binary mode keeps every byte as it is, which PCF, gzip and TrueType data depend on.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `MONO_SOURCE_DIR` is a macro set by the build, so the tests find the font whatever directory
// they are run from.
const std::string test_font_path = std::string(MONO_SOURCE_DIR) + "/tests/fonts/proportional.bdf";
// Every code point of the test font, for which its header was written.
const char* const test_font_ranges = "32,45-46,63,65,84,95-96,106,0xE9,0x301,0x20AC,0xFFFD";

// Builds a request from range text. The check inside is an EXPECT because ASSERT returns without a
// value and cannot be used in a function that returns one. A size of 0 asks for no particular
// height: bitmap fonts then use their own, and a scalable font refuses.
convert::FontRequest request(const char* ranges, int size = 0) {
  convert::FontRequest r;
  EXPECT_EQ(convert::parse_ranges(ranges, r.ranges), "");
  r.size = size;
  return r;
}

// Whether `drawn` has the metrics of the font read and draws each of its
// glyphs alone, with the pen at a point, as exactly the glyph's pixels
// placed by its offsets, moving the pen by its advance.
testing::AssertionResult draws_the_glyphs(const mono::Font& drawn,
                                          const convert::LoadedFont& read) {
  // The metrics are compared before any glyph is drawn. An equal glyph count also rules out extra
  // glyphs in the drawn font, which the loop over the read ones would never meet.
  if (drawn.ascent != read.ascent || drawn.descent != read.descent ||
      drawn.line_height != read.line_height || drawn.glyph_count != read.glyphs.size()) {
    return testing::AssertionFailure() << "metrics or glyph count differ";
  }
  for (const mono::font_encode::Glyph& g : read.glyphs) {
    // The pen moves right by as much as the glyph reaches left of it, so no ink is lost at the
    // edge. Take a glyph 3 wide and 9 high at offsets (-1, -2): the pen is at 2 + 1 = 3 and the
    // baseline at 2 + 7 = 9.
    const int pen = 2 + std::max(0, -g.xo);
    const int baseline = 2 + std::max(0, g.yo + g.h);
    // Leaves two empty pixels on every side of the glyph's box. The glyph 3 x 9 at (-1, -2) gets a
    // canvas of 3 + 2 + 2 = 7 by 9 + 2 + 2 = 13 and covers columns 2 to 4 and rows 2 to 10.
    Canvas canvas(pen + std::max(0, g.xo + g.w) + 2, baseline + std::max(0, -g.yo) + 2);
    // The text is the single code point in UTF-8, so the drawing also has to decode it and find it
    // in the font's ranges. The value returned is the pen's position afterwards.
    const int end =
        mono::draw_text(canvas.renderer, pen, baseline, utf8(g.code_point).c_str(), drawn);
    int ink = 0;
    for (int y = 0; y < g.h; ++y) {
      for (int x = 0; x < g.w; ++x) {
        const bool want = g.pixels[static_cast<std::size_t>(y * g.w + x)] != 0;
        ink += want ? 1 : 0;
        // `yo` is the height of the box's lower edge above the baseline, negative below it, so the
        // top row lies at baseline - yo - h. For 9 rows at -2 on baseline 9 that is row 2.
        if (canvas.pixel(pen + g.xo + x, baseline - g.yo - g.h + y) != want) {
          return testing::AssertionFailure()
                 << convert::glyph_label(static_cast<long>(g.code_point)) << " differs at (" << x
                 << ", " << y << ")";
        }
      }
    }
    // Every pixel inside the box has matched by now, so a total that differs from `ink` means ink
    // outside the box. This also covers glyphs with an empty box, for which the loops do nothing
    // and only the advance and a blank canvas are checked.
    if (end != pen + g.advance || canvas.count_set() != ink) {
      return testing::AssertionFailure() << convert::glyph_label(static_cast<long>(g.code_point))
                                         << ": advance or ink outside its box";
    }
  }
  return testing::AssertionSuccess();
}

TEST(ConvertFont, written_headers_draw_the_glyphs_the_converter_reads) {
  struct Case {
    const char* what;
    const mono::Font* font;
    std::string path;
    const char* ranges;
    int size;
  };
  // The path, ranges and size must be those the header was written with at build time. Changing
  // them on one side only makes the glyph counts or the metrics differ.
  std::vector<Case> cases = {
      {"the test font", &written_proportional, test_font_path, test_font_ranges, 0},
  };
#ifdef HAVE_DEJAVU
  cases.push_back({"DejaVu Sans 12 px", &dejavu_sans_12, DEJAVU_SANS, "32-126", 12});
  cases.push_back({"DejaVu Sans 24 px", &dejavu_sans_24, DEJAVU_SANS, "32-126", 24});
#else
  ADD_FAILURE() << DEJAVU_SANS << " is missing: install fonts-dejavu-core (make deps-test)";
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    convert::LoadedFont font;
    // The font file is read afresh and compared with the compiled header, which ties together the
    // converter's writing, the compiler's view of the tables and the drawing.
    ASSERT_EQ(convert::read_font(read_file(c.path), request(c.ranges, c.size), font), "");
    EXPECT_TRUE(draws_the_glyphs(*c.font, font));
  }
}

TEST(ConvertFont, bdf_glyphs_keep_their_offsets_advances_and_empty_boxes) {
  // A from the baseline up; ` a box without ink; j one column left of the
  // pen and two rows under the baseline; é then a combining acute of advance
  // 0 three columns left of the pen; a space; T in a box wider and higher
  // than its ink; _ under the baseline; B, which the font lacks, as its
  // default '?'; a stray byte as U+FFFD.
  convert::LoadedFont font;
  ASSERT_EQ(convert::read_bdf(read_file(test_font_path), request(test_font_ranges), font), "");
  EXPECT_EQ(font.ascent, 7);
  EXPECT_EQ(font.descent, 2);
  // The line height here is the ascent plus the descent, 7 + 2, and the pixel size reported is the
  // same 9.
  EXPECT_EQ(font.line_height, 9);
  EXPECT_EQ(font.size, 9);
  const mono::font_encode::Encoded encoded = mono::font_encode::encode(
      font.glyphs,
      {.ascent = font.ascent, .descent = font.descent, .line_height = font.line_height});
  ASSERT_EQ(encoded.error, nullptr);
  Canvas canvas(54, 11);
  // Pen at column 1, baseline at 8: rows 1 to 7 are the ascent and rows 8 and 9 the descent. The
  // picture also has ink in row 0, so marks higher than the ascent are drawn and not cut. The pen
  // ends at 49, the start plus all the advances; the combining mark adds 0.
  EXPECT_EQ(mono::draw_text(canvas.renderer, 1, 8, "A`j-\xC3\xA9\xCC\x81 T_B\xFF", encoded.font()),
            49);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      .....................#................................
      ...#................#..................##..#####......
      ..#.#.......#......#.......#####......#..#.#...#......
      .#...#.............##........#...........#.#.#.#......
      .#...#......#.###.#..#.......#..........#..#...#......
      .#####......#.....####.......#.........#...#.#.#......
      .#...#......#.....#..........#.............#...#......
      .#...#......#......###.......#.........#...#####......
      ............#.........................................
      ..........##.....................#####................
      ......................................................
  )"));
}

TEST(ConvertFont, bdf_faults_name_their_line_and_glyph) {
  // STARTCHAR is on line 10 of these fonts.
  const std::string no_ascent =
      "STARTFONT 2.1\nCHARS 1\n" + glyph('A', "1 1 0 0", "80\n") + "ENDFONT\n";
  const std::string bad_ascent = "STARTFONT 2.1\nFONT_ASCENT seven\nFONT_DESCENT 1\nCHARS 1\n" +
                                 glyph('A', "1 1 0 0", "80\n") + "ENDFONT\n";
  const std::string no_advance = "STARTCHAR A\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n";
  const std::string bad_advance =
      "STARTCHAR A\nENCODING 65\nDWIDTH x 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n";
  struct Case {
    const char* what;
    std::string text;
    convert::FontRequest request;
    const char* cause;
  };
  convert::FontRequest smiley;
  smiley.default_code_point = 0x263A;
  // The flag turns an absent default into a fault. Without it the font made of A alone, read at
  // the end of this test, is accepted although it has no '?'.
  smiley.default_given = true;
  // The limits differ from the fixed 6 x 8 cell: a box may be up to 255 x 255, and offsets must
  // fit in 16 signed bits, so 40000 is too far. A row 9 pixels wide needs two bytes, and "FF" is
  // only one. The 64 hex digits are exactly the 256 pixels of the box, so its width is the one
  // thing wrong.
  const Case cases[] = {
      {"no DWIDTH", bdf(no_advance, 1), {}, "line 10: glyph 65 'A' has no DWIDTH (its advance)"},
      {"bad DWIDTH", bdf(bad_advance, 1), {}, "line 10: glyph 65 'A' has a bad DWIDTH"},
      {"no BBX",
       bdf("STARTCHAR A\nENCODING 65\nDWIDTH 1 0\nENDCHAR\n", 1),
       {},
       "line 10: glyph 65 'A' has no BBX"},
      {"rows missing",
       bdf(glyph('A', "3 3 0 0", "E0\nE0\n"), 1),
       {},
       "line 10: glyph 65 'A' has 2 BITMAP rows for a BBX height of 3"},
      {"bad hex",
       bdf(glyph('A', "3 1 0 0", "G0\n"), 1),
       {},
       "line 10: glyph 65 'A' has a bad BITMAP row"},
      {"short row",
       bdf(glyph('A', "9 1 0 0", "FF\n"), 1),
       {},
       "line 10: glyph 65 'A' has a bad BITMAP row"},
      {"negative size",
       bdf(glyph('A', "-1 1 0 0", "80\n"), 1),
       {},
       "line 10: glyph 65 'A' has a negative BBX size"},
      {"too wide",
       bdf(glyph('W', "256 1 0 0", std::string(64, 'F') + "\n"), 1),
       {},
       "line 10: glyph 87 'W' is 256 x 1 pixels, larger than 255 x 255"},
      {"offset beyond 16 bits",
       bdf(glyph('A', "1 1 40000 0", "80\n"), 1),
       {},
       "line 10: glyph 65 'A' has an offset or advance outside -32768 .. 32767"},
      {"bad FONT_ASCENT", bad_ascent, {}, "line 2: bad FONT_ASCENT"},
      {"no ascent", no_ascent, {}, "no FONT_ASCENT and FONT_DESCENT, nor a FONTBOUNDINGBOX"},
      {"nothing in the ranges",
       bdf(glyph(300, "1 1 0 0", "80\n"), 1),
       {},
       "no glyphs for the code points 32-126"},
      {"the default given is not there", bdf(glyph('A', "1 1 0 0", "80\n"), 1), smiley,
       "no glyph for the default code point 9786 (--default)"},
      {"not BDF", "P1\n1 1\n1\n", {}, "not a BDF, PCF, TrueType or OpenType font"},
      {"cut short",
       bdf(glyph('A', "1 1 0 0", "80\n"), 1).substr(0, 200),
       {},
       "file ends inside a glyph (no ENDCHAR)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    convert::LoadedFont font;
    // Complete messages are compared here, including the line number, which is that of the glyph's
    // STARTCHAR and not of the faulty line.
    EXPECT_EQ(convert::read_font(c.text, c.request, font), c.cause);
  }
  // Glyphs outside the ranges are not read: broken ones are no fault.
  convert::LoadedFont font;
  // The first glyph would be faulty twice, with letters that are not hex and one row of three. Its
  // code 300 lies outside the default ranges, 32 to 126, so it is passed over and A is still read.
  EXPECT_EQ(convert::read_font(
                bdf(glyph(300, "3 3 0 0", "ZZ\n") + glyph('A', "1 1 0 0", "80\n"), 2), {}, font),
            "");
  ASSERT_EQ(font.glyphs.size(), 1u);
  EXPECT_EQ(font.glyphs[0].code_point, U'A');
}

TEST(ConvertFont, ranges_parse_into_sorted_code_points_or_name_their_fault) {
  using convert::CodeRange;
  struct Case {
    const char* text;
    std::vector<CodeRange> ranges;  // empty: a fault
    const char* fault;
  };
  // The result is sorted, and ranges that overlap or touch become one: 100-200, 150-300 and 301
  // end up as 100-301. Spaces around numbers and either case of "0x" are accepted. An empty item
  // is a fault wherever it stands, even after a trailing comma.
  const Case cases[] = {
      {"32-126", {{32, 126}}, ""},
      {"65", {{65, 65}}, ""},
      {"0x41-0x5A", {{65, 90}}, ""},
      {" 0XA0 - 0xff ,32", {{32, 32}, {160, 255}}, ""},
      {"100-200,150-300,301,0-5", {{0, 5}, {100, 301}}, ""},
      {"0x10FFFF", {{0x10FFFF, 0x10FFFF}}, ""},
      {"0-0x10FFFF", {{0, 0x10FFFF}}, ""},
      {"", {}, "an empty item (each is a code point or FIRST-LAST)"},
      {"32,,64", {}, "an empty item (each is a code point or FIRST-LAST)"},
      {"32,", {}, "an empty item (each is a code point or FIRST-LAST)"},
      {"200-100", {}, "'200-100' ends before it starts"},
      {"0x110000",
       {},
       "'0x110000' is not a code point or FIRST-LAST (decimal or 0x hex, 0 to 0x10FFFF)"},
      {"a-z", {}, "'a-z' is not a code point or FIRST-LAST (decimal or 0x hex, 0 to 0x10FFFF)"},
      {"-5", {}, "'-5' is not a code point or FIRST-LAST (decimal or 0x hex, 0 to 0x10FFFF)"},
      {"5-", {}, "'5-' is not a code point or FIRST-LAST (decimal or 0x hex, 0 to 0x10FFFF)"},
      {"1-2-3", {}, "'1-2-3' is not a code point or FIRST-LAST (decimal or 0x hex, 0 to 0x10FFFF)"},
      {"0x", {}, "'0x' is not a code point or FIRST-LAST (decimal or 0x hex, 0 to 0x10FFFF)"},
      {"99999999999",
       {},
       "'99999999999' is not a code point or FIRST-LAST (decimal or 0x hex, 0 to 0x10FFFF)"},
      {"0x41g", {}, "'0x41g' is not a code point or FIRST-LAST (decimal or 0x hex, 0 to 0x10FFFF)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts with a range that appears in no case: after a fault it must still be there, and after
    // success the parsed ranges must have replaced it rather than been added to it.
    std::vector<CodeRange> ranges = {{7, 7}};
    EXPECT_EQ(convert::parse_ranges(c.text, ranges), c.fault);
    if (*c.fault != '\0') {
      EXPECT_EQ(ranges.size(), 1u);  // left as it was
      continue;
    }
    ASSERT_EQ(ranges.size(), c.ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      EXPECT_EQ(ranges[i].first, c.ranges[i].first);
      EXPECT_EQ(ranges[i].last, c.ranges[i].last);
    }
  }
}

TEST(ConvertFont, missing_code_points_are_the_gaps_between_the_glyphs_of_the_ranges) {
  using convert::CodeRange;
  struct Case {
    const char* ranges;
    std::vector<char32_t> glyphs;
    const char* missing;  // as range_text writes them
  };
  // Glyphs outside the ranges neither fill nor split a gap: for "65,67" the glyphs 64, 66 and 68
  // leave both missing. In the surrogate case 0xD7FF is 55295 and 0xE000 is 57344, and the codes
  // between them are left out of the list.
  const Case cases[] = {
      {"60-70", {65, 66, 70}, "60-64, 67-69"},
      {"60-70", {60, 70}, "61-69"},
      {"60-70", {}, "60-70"},
      {"65", {65}, ""},
      {"65,67", {64, 66, 68}, "65, 67"},
      {"10-12,20-22", {11, 21, 22}, "10, 12, 20"},
      // Surrogates are no code points a font can have.
      {"0xD7FE-0xE001", {0xD7FE}, "55295, 57344-57345"},
      {"0x10FFFE-0x10FFFF", {0x10FFFF}, "1114110"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ranges);
    convert::LoadedFont font;
    // The glyphs carry no pixels, because only their code points matter to the search for gaps.
    // They are listed in rising order.
    for (char32_t g : c.glyphs) font.glyphs.push_back({g, 0, 0, 0, 0, 1, {}});
    convert::find_missing(request(c.ranges), font);
    EXPECT_EQ(convert::range_text(font.missing), c.missing);
  }
}

TEST(ConvertFont, pcf_made_from_the_bdf_reads_as_the_bdf_does_gzipped_or_not) {
  // `BDFTOPCF` is a path from the build and is empty when the tool was not found; the test then
  // fails with a hint rather than running an empty command.
  ASSERT_STRNE(BDFTOPCF, "") << "bdftopcf is missing: install xfonts-utils (make deps-test)";
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "convert-pcf";
  std::filesystem::create_directories(dir);
  const std::string pcf = (dir / "test.pcf").string();
  // The paths are in single quotes for the shell, so spaces in them do no harm, but a quote in a
  // path would. Because of the `&&` the command's status is 0 only if both steps succeed, and
  // `gzip -c` leaves the plain file in place for the first pass of the loop.
  const std::string command = std::string("'") + BDFTOPCF + "' -o '" + pcf + "' '" +
                              test_font_path + "' && gzip -c '" + pcf + "' > '" + pcf + ".gz'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const convert::FontRequest wanted = request(test_font_ranges);
  convert::LoadedFont from_bdf;
  ASSERT_EQ(convert::read_font(read_file(test_font_path), wanted, from_bdf), "");
  // Encoded with default metrics, here and for the PCF, since only the glyph tables are compared;
  // ascent, descent and line height are checked on their own.
  const mono::font_encode::Encoded bdf_tables = mono::font_encode::encode(from_bdf.glyphs, {});
  for (const std::string& path : {pcf, pcf + ".gz"}) {
    SCOPED_TRACE(path);
    convert::LoadedFont font;
    ASSERT_EQ(convert::read_font(read_file(path), wanted, font), "");
    // Both passes expect the same format, so compression is undone before the font's kind is
    // decided and leaves no trace in the result.
    EXPECT_EQ(font.format, "PCF");
    EXPECT_EQ(font.name, from_bdf.name);
    EXPECT_EQ(font.size, 9);
    EXPECT_EQ(font.ascent, from_bdf.ascent);
    EXPECT_EQ(font.descent, from_bdf.descent);
    EXPECT_EQ(font.line_height, from_bdf.line_height);
    EXPECT_EQ(font.notices, from_bdf.notices);
    EXPECT_EQ(convert::range_text(font.missing), convert::range_text(from_bdf.missing));
    // The same glyphs once trimmed to their ink, which is what the tables hold.
    const mono::font_encode::Encoded tables = mono::font_encode::encode(font.glyphs, {});
    ASSERT_EQ(tables.error, nullptr);
    EXPECT_EQ(tables.headers, bdf_tables.headers);
    EXPECT_EQ(tables.bitmaps, bdf_tables.bitmaps);
    EXPECT_EQ(tables.ranges, bdf_tables.ranges);
    // A bitmap font has its own size.
    convert::FontRequest other = wanted;
    // A bitmap font cannot be scaled, so a size that is not its own is refused and not ignored.
    other.size = 12;
    EXPECT_EQ(convert::read_font(read_file(path), other, font), "is 9 px, not the 12 px of --size");
  }
  // Reached only if no assertion above has returned early. A directory left behind does not hinder
  // the next run, because creating one that exists is no error and both files are written anew.
  std::filesystem::remove_all(dir);
}

TEST(ConvertFont, truetype_is_hinted_and_rendered_to_one_bit_at_its_pixel_height) {
#ifndef HAVE_DEJAVU
  FAIL() << DEJAVU_SANS << " is missing: install fonts-dejavu-core (make deps-test)";
#else
  const std::string data = read_file(DEJAVU_SANS);
  // Returns a copy of the glyph. The result of the search is used without a check, so ask only for
  // code points that the font is known to hold.
  const auto glyph_of = [](const convert::LoadedFont& font, char32_t c) {
    return *std::find_if(font.glyphs.begin(), font.glyphs.end(),
                         [c](const auto& g) { return g.code_point == c; });
  };
  // Height of H at each size: `px / 24` is 0 for 12 pixels and 1 for 24.
  int cap_height[2] = {};
  for (int px : {12, 24}) {
    SCOPED_TRACE(std::to_string(px) + " px");
    convert::LoadedFont font;
    ASSERT_EQ(convert::read_font(data, request("32-126,0x20AC", px), font), "");
    EXPECT_EQ(font.format, "TrueType");
    EXPECT_EQ(font.name, "DejaVu Sans Book");
    EXPECT_EQ(font.size, px);
    // Asserted, because the next line reads the first notice.
    ASSERT_FALSE(font.notices.empty());
    EXPECT_NE(font.notices[0].find("Bitstream"), std::string::npos);
    // The 95 characters from 32 to 126 and the euro sign, 0x20AC.
    EXPECT_EQ(font.glyphs.size(), 96u);
    EXPECT_TRUE(font.missing.empty());
    // Line metrics of about the em, whole pixels.
    EXPECT_GE(font.ascent + font.descent, px);
    // The bounds are 12 to 18 pixels at size 12 and 24 to 36 at size 24: loose on purpose, as the
    // exact line metrics depend on the font file.
    EXPECT_LE(font.ascent + font.descent, px * 3 / 2);
    EXPECT_GE(font.line_height, px);
    // H stands on the baseline, its two stems from its top to its foot;
    // p hangs below; the space has an advance and no ink.
    const mono::font_encode::Glyph h = glyph_of(font, U'H');
    EXPECT_EQ(h.yo, 0);
    int stems = 0;
    for (int x = 0; x < h.w; ++x) {
      bool full = true;
      // A column counts as a stem only if it is inked in all rows of the box. The crossbar's
      // columns are not, so what remains are the two uprights, each one or more columns wide.
      for (int y = 0; y < h.h; ++y) full = full && h.pixels[static_cast<std::size_t>(y * h.w + x)];
      stems += full ? 1 : 0;
    }
    EXPECT_GE(stems, 2);
    cap_height[px / 24] = h.h;
    EXPECT_LT(glyph_of(font, U'p').yo, 0);
    const mono::font_encode::Glyph space = glyph_of(font, U' ');
    EXPECT_GT(space.advance, 0);
    // The space may come with an empty box or with one that has no ink; both give a count of 0.
    EXPECT_EQ(std::count(space.pixels.begin(), space.pixels.end(), 1), 0);
    EXPECT_GT(glyph_of(font, U'\u20AC').w, 0);
  }
  // Twice the size should give twice the height. One pixel of slack is allowed because each height
  // is rounded to whole pixels on its own.
  EXPECT_NEAR(cap_height[1], 2 * cap_height[0], 1);
  convert::LoadedFont font;
  // The default request has no size. Outlines have no pixel height of their own to fall back on,
  // so that is a fault here, while bitmap fonts accept it.
  EXPECT_EQ(convert::read_font(data, {}, font),
            "a scalable font needs its pixel height (--size PX)");
#endif
}

TEST(ConvertHeader, comment_lines_cannot_end_the_comment_or_run_on) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
    // Wide enough that only the wrapping case, which sets its own width, depends on where lines
    // are broken.
    std::size_t width = 40;
  };
  const Case cases[] = {
      {"plain", "Copyright (c) 2024 Someone", {"Copyright (c) 2024 Someone"}},
      {"line breaks of every kind",
       "a\nb\r\nc\rd\xE2\x80\xA8"
       "e",
       {"a", "b", "c", "d", "e"}},
      {"a block comment's end", "x */ y", {"x * / y"}},
      {"stars and slashes", "**/*/", {"** /* /"}},
      {"a backslash that would join the next line", "a\\\nb \\ c\\", {"a/", "b \\ c/"}},
      {"a backslash before blanks", "a\\  \t", {"a/"}},
      {"control characters",
       std::string("a\x01\x1b[2Jb\x7f\xC2\x85"
                   "c\0d",
                   14),
       {"a[2Jbcd"}},
      {"tabs", "a\tb", {"a b"}},
      {"bidirectional marks",
       "a\xE2\x80\xAE"
       "b\xE2\x81\xA6"
       "c\xE2\x80\x8F",
       {"abc"}},
      {"not UTF-8", "caf\xE9 \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80", {"caf? ?? ??? ????"}},
      {"UTF-8 kept",
       "\xC2\xA9 Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x98\x80",
       {"\xC2\xA9 Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x98\x80"}},
      {"blank lines once, none at the ends", "\n\na\n\n\n  \nb\n\n", {"a", "", "b"}},
      {"wrapped at blanks",
       "aaa bbb ccc dddddddddddd e",
       {"aaa bbb", "ccc", "dddddddddddd", "e"},
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(convert::comment_lines(c.text, c.width), c.lines);
  }
}

TEST(ConvertHeader, proportional_font_header_reads_back_its_tables) {
  convert::LoadedFont font;
  ASSERT_EQ(convert::read_font(read_file(test_font_path), request(test_font_ranges), font), "");
  const mono::font_encode::Encoded encoded = mono::font_encode::encode(
      font.glyphs,
      {.ascent = font.ascent, .descent = font.descent, .line_height = font.line_height});
  // The note tries to close the comment and then adds braces. If it went into the header
  // unchanged, the parser would meet them as code.
  const std::string text = convert::proportional_font_header("font_t", encoded, "note */ {}");
  convert::Header header;
  ASSERT_EQ(convert::parse_header(text, header), "");
  EXPECT_TRUE(header.proportional);
  // The two kinds of font exclude each other in the parsed header: `font` stands for the fixed 96
  // x 6 table, `proportional` for these.
  EXPECT_FALSE(header.font);
  EXPECT_EQ(header.name, "font_t");
  EXPECT_EQ(header.tables.headers, encoded.headers);
  EXPECT_EQ(header.tables.bitmaps, encoded.bitmaps);
  EXPECT_EQ(header.tables.ranges, encoded.ranges);
  EXPECT_TRUE(draws_the_glyphs(header.tables.font(), font));
  // Tables that point outside themselves are refused, not drawn from.
  struct Case {
    const char* what;
    std::string from, to;
  };
  // Asserted because the first edit below searches for this very number in the text. It is also
  // the count of code points in `test_font_ranges`.
  ASSERT_EQ(encoded.info.glyph_count, 13);
  const std::string range_count =
      ".range_count = " + std::to_string(encoded.info.range_count) + ",";
  // Each case is a plain text edit of the valid header. The one for `offset_bits` puts a 4 in
  // front of the digits already there, so 8 would become 48, without having to know the value. An
  // empty replacement removes the field altogether.
  const Case broken[] = {
      {"more glyphs than headers", ".glyph_count = 13,", ".glyph_count = 200,"},
      {"fewer ranges than the table holds", range_count, ".range_count = 1,"},
      {"a field too wide", ".offset_bits = ", ".offset_bits = 4"},
      {"run fields of no bits", ".clear_run_bits = 1,", ".clear_run_bits = 0,"},
      {"no field", ".ascent = 7,", ""},
  };
  for (const Case& c : broken) {
    SCOPED_TRACE(c.what);
    std::string changed = text;
    const std::size_t at = changed.find(c.from);
    // If the writer's layout changes and the text is no longer found, the test stops here;
    // otherwise it would go on with an unchanged header.
    ASSERT_NE(at, std::string::npos) << text;
    changed.replace(at, c.from.size(), c.to);
    EXPECT_NE(convert::parse_header(changed, header), "");
  }
  // Bitmaps cut short: each glyph's bitmap lies inside them.
  std::string cut = text;
  // Looks backwards from the ranges table for the last hex value before it, which is the final
  // byte of the bitmaps. This relies on the header listing the bitmaps directly before the ranges.
  const std::size_t last = cut.rfind(", 0x", cut.find("_ranges[]"));
  ASSERT_NE(last, std::string::npos);
  // Six characters are the comma, the space and a byte written as 0xNN. The array stays well
  // formed and is merely one byte short, so the fault can be found only by comparing the glyphs'
  // extents with the table's size.
  cut.erase(last, 6);
  EXPECT_EQ(
      convert::parse_header(cut, header).find("reaches past the bitmaps") != std::string::npos,
      true)
      << convert::parse_header(cut, header);
}

}  // namespace
