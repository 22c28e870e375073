// Frames as shown, written as PNG files, and screenshot names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "preview/frames/png_file.h"
#include "preview/frames/screenshot.h"
#include "preview/frames/shown_frame.h"

namespace {

namespace fs = std::filesystem;

// Bit depth and colour type from a PNG's header.
std::pair<int, int> png_format(const fs::path& path) {
  // A PNG opens with an 8-byte signature, the first chunk's length and type (4 bytes each), then
  // width and height (4 each), so the bit depth is byte 24 and the colour type byte 25. A file
  // that cannot be read leaves the zeros, and {0, 0} matches no case below.
  std::ifstream in(path, std::ios::binary);
  std::string head(26, '\0');
  in.read(head.data(), 26);
  return {head[24], head[25]};
}

// 10 x 3 with the pixels (0, 0) and (9, 2) set.
const std::vector<std::uint8_t> bits = {0x80, 0x00, 0x00, 0x04};

// The frame as shown, its pixels and the colour that is ink read back.
TEST(ShownFrame, png_is_one_bit_only_for_plain_black_and_white_at_scale_1) {
  struct Case {
    const char* theme;
    int scale;
    bool grid;
    std::pair<int, int> format;  // bit depth, colour type
  };
  const Case cases[] = {
      {"mono", 1, false, {1, 0}}, {"mono", 1, true, {1, 0}},  // no grid below scale 4
      {"mono", 2, false, {8, 2}}, {"paper", 1, false, {8, 2}}, {"oled-blue", 3, false, {8, 2}},
  };
  const fs::path path = fs::path(testing::TempDir()) / "shown.png";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.theme) + " at scale " + std::to_string(c.scale));
    const preview::Theme* theme = preview::find_theme(c.theme);
    preview::ShownFrame shown(10, 3, {theme, c.scale, c.grid});
    shown.set(bits.data());
    std::string error;
    ASSERT_TRUE(shown.write_png(path.string(), error)) << error;
    EXPECT_EQ(png_format(path), c.format);
    preview::png::RgbImage image;
    ASSERT_TRUE(preview::png::read_rgb(path.string(), image));
    ASSERT_EQ(image.width, 10 * c.scale);
    ASSERT_EQ(image.height, 3 * c.scale);
    // The image holds three bytes per pixel, row after row without padding.
    auto colour = [&image](int x, int y) {
      const std::uint8_t* p = &image.pixels[static_cast<std::size_t>(y * image.width + x) * 3];
      return preview::Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(colour(0, 0), theme->set);
    EXPECT_EQ(colour(c.scale, 0), theme->clear);
    // The last image pixel belongs to frame pixel (9, 2), the other one that is set.
    EXPECT_EQ(colour(10 * c.scale - 1, 3 * c.scale - 1), theme->set);

    preview::png::Size size;
    std::vector<std::uint8_t> ink;
    ASSERT_TRUE(
        preview::png::read_ink(path.string(), {10 * c.scale, 3 * c.scale}, size, ink, error))
        << error;
    ASSERT_EQ(ink.size(), static_cast<std::size_t>(image.width * image.height));
    for (int sy = 0; sy < image.height; ++sy) {
      for (int sx = 0; sx < image.width; ++sx) {
        // Maps an image pixel back to its frame pixel. At scale 3, (29, 8) gives p = 2 * 10 + 9 =
        // 29: byte 3, shifted right by 7 - 5 = 2, and 0x04 yields 1. The bits run on across rows,
        // so row 1 starts in the middle of byte 1.
        const int p = (sy / c.scale) * 10 + sx / c.scale;
        const bool set = (bits[static_cast<std::size_t>(p / 8)] >> (7 - p % 8)) & 1;
        EXPECT_EQ(ink[static_cast<std::size_t>(sy * image.width + sx)], set) << sx << ", " << sy;
      }
    }
  }
}

TEST(Screenshot, names_carry_the_local_time_and_a_count_within_one_second) {
  const char* saved = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer from getenv; afterwards `saved` is only
  // compared with null.
  const std::string old_tz = saved != nullptr ? saved : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(preview::screenshot_name(1767173105), "screenshot-20251231-092505.png");
  EXPECT_EQ(preview::screenshot_name(1767173105, 2), "screenshot-20251231-092505-2.png");
  if (saved != nullptr) {
    setenv("TZ", old_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(Screenshot, never_replaces_a_file_and_gives_the_absolute_path) {
  const fs::path dir = fs::path(testing::TempDir()) / "screenshots";
  // Files left by an earlier run would upset the count of two at the end.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path before = fs::current_path();
  // save_screenshot is given no directory, so the test moves the working directory to see where
  // the files land.
  fs::current_path(dir);
  preview::ShownFrame shown(10, 3, {});
  shown.set(bits.data());
  std::string error;
  const std::string first = preview::save_screenshot(shown, error);
  const std::string second = preview::save_screenshot(shown, error);
  // Moved back before the assertions, because a failing ASSERT leaves the test at once and later
  // tests would run in the wrong directory.
  fs::current_path(before);
  ASSERT_FALSE(first.empty()) << error;
  ASSERT_FALSE(second.empty()) << error;
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), dir);
  EXPECT_EQ(fs::path(first).filename().string().rfind("screenshot-", 0), 0u);
  // Two files on disk show that the second call did not overwrite the first, even within the same
  // second.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

}  // namespace
