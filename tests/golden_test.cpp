// The golden-image library: comparing frames with reference PNGs, the files
// it leaves on a mismatch, the update mode, and the GoogleTest helper.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "preview/golden.h"
#include "preview/golden_gtest.h"
#include "preview/png_file.h"

namespace {

namespace fs = std::filesystem;
constexpr int width = 13;  // rows that do not end on a byte boundary
constexpr int height = 7;

// A small frame: a diagonal and a bar.
std::vector<std::uint8_t> frame() {
  std::vector<std::uint8_t> bits((width * height + 7) / 8);
  auto set = [&bits](int x, int y) {
    const int p = y * width + x;
    bits[static_cast<std::size_t>(p / 8)] |= static_cast<std::uint8_t>(0x80 >> (p % 8));
  };
  for (int i = 0; i < height; ++i) set(i, i);
  for (int x = 8; x < width; ++x) set(x, 2);
  return bits;
}

void flip(std::vector<std::uint8_t>& bits, int x, int y) {
  const int p = y * width + x;
  bits[static_cast<std::size_t>(p / 8)] ^= static_cast<std::uint8_t>(0x80 >> (p % 8));
}

bool bit(const std::vector<std::uint8_t>& bits, int p) {
  return (bits[static_cast<std::size_t>(p / 8)] >> (7 - p % 8)) & 1;
}

class Golden : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("MONO_UPDATE_GOLDEN");
    dir = fs::path(testing::TempDir()) /
          ("golden-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    reference = (dir / "screen.png").string();
  }
  void TearDown() override { unsetenv("MONO_UPDATE_GOLDEN"); }

  void write_reference(const std::vector<std::uint8_t>& bits) {
    std::string error;
    ASSERT_TRUE(preview::png::write_bits(reference, bits.data(), width, height, false, error))
        << error;
  }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }

  fs::path dir;
  std::string reference;
};

TEST_F(Golden, equal_frame_matches_and_leaves_no_files) {
  write_reference(frame());
  std::ofstream(dir / "screen.diff.png") << "left over from an earlier failure";
  const mono::golden::Result r = mono::golden::compare(frame().data(), width, height, reference);
  EXPECT_TRUE(r.matches) << r.message;
  EXPECT_EQ(r.differing, 0);
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.bottom, -1);
  EXPECT_FALSE(exists("screen.actual.png"));
  EXPECT_FALSE(exists("screen.diff.png"));
}

TEST_F(Golden, one_pixel_mismatch_is_counted_boxed_and_written_out) {
  write_reference(frame());
  std::vector<std::uint8_t> changed = frame();
  flip(changed, 11, 5);  // only in the frame
  const mono::golden::Result r = mono::golden::compare(changed.data(), width, height, reference);
  EXPECT_FALSE(r.matches);
  EXPECT_EQ(r.differing, 1);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{11, 5, 11, 5}));
  EXPECT_NE(r.message.find(reference + ": 1 pixel differs in the box (11, 5) to (11, 5)"),
            std::string::npos)
      << r.message;
  EXPECT_EQ(r.message.find('\n'), std::string::npos);
  EXPECT_NE(r.message.find("screen.actual.png"), std::string::npos);
  EXPECT_NE(r.message.find("screen.diff.png"), std::string::npos);

  // The actual picture is the frame written as a reference would be.
  preview::png::Size size;
  std::vector<std::uint8_t> dark;
  std::string error;
  ASSERT_TRUE(preview::png::read_dark((dir / "screen.actual.png").string(), {width, height}, size,
                                      dark, error))
      << error;
  ASSERT_EQ(dark.size(), static_cast<std::size_t>(width * height));
  for (int p = 0; p < width * height; ++p)
    EXPECT_EQ(dark[static_cast<std::size_t>(p)], bit(changed, p)) << p;

  // The diff: the extra pixel in a strong colour, agreeing pixels faded.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "screen.diff.png").c_str()), 0);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  auto pixel = [&rgb](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y * width + x) * 3;
    return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  EXPECT_EQ(pixel(11, 5), (std::vector<int>{230, 0, 0}));
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{200, 200, 200}));
  EXPECT_EQ(pixel(1, 0), (std::vector<int>{255, 255, 255}));

  // A pixel only in the reference has the other colour.
  std::vector<std::uint8_t> missing = frame();
  flip(missing, 3, 3);
  EXPECT_FALSE(mono::golden::compare(missing.data(), width, height, reference).matches);
  ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "screen.diff.png").c_str()), 0);
  image.format = PNG_FORMAT_RGB;
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  EXPECT_EQ(pixel(3, 3), (std::vector<int>{0, 80, 255}));
}

TEST_F(Golden, box_spans_every_difference) {
  write_reference(frame());
  std::vector<std::uint8_t> changed = frame();
  for (auto [x, y] : {std::pair{9, 1}, {2, 4}, {12, 6}, {5, 6}}) flip(changed, x, y);
  const mono::golden::Result r = mono::golden::compare(changed.data(), width, height, reference);
  EXPECT_EQ(r.differing, 4);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{2, 1, 12, 6}));
  EXPECT_NE(r.message.find("4 pixels differ"), std::string::npos) << r.message;
}

TEST_F(Golden, inverted_match_is_named) {
  std::vector<std::uint8_t> inverted = frame();
  for (int p = 0; p < width * height; ++p) flip(inverted, p % width, p / width);
  write_reference(inverted);
  const mono::golden::Result r = mono::golden::compare(frame().data(), width, height, reference);
  EXPECT_FALSE(r.matches);
  EXPECT_EQ(r.differing, width * height);
  EXPECT_NE(r.message.find("matches the frame inverted"), std::string::npos) << r.message;
}

TEST_F(Golden, other_size_fails_naming_both_sizes) {
  std::vector<std::uint8_t> wide(((width + 1) * height + 7) / 8);
  std::string error;
  ASSERT_TRUE(preview::png::write_bits(reference, wide.data(), width + 1, height, false, error));
  const mono::golden::Result r = mono::golden::compare(frame().data(), width, height, reference);
  EXPECT_FALSE(r.matches);
  EXPECT_NE(r.message.find("the reference is 14 x 7, the frame 13 x 7"), std::string::npos)
      << r.message;
  EXPECT_TRUE(exists("screen.actual.png"));
}

TEST_F(Golden, missing_or_unreadable_reference_fails_naming_it) {
  struct Case {
    const char* what;
    std::string contents;  // empty: no file at all
    const char* says;
  };
  std::string png_start;
  {
    write_reference(frame());
    std::ifstream in(reference, std::ios::binary);
    png_start.assign(std::istreambuf_iterator<char>(in), {});
    png_start.resize(png_start.size() / 2);  // cut in the middle of the image data
  }
  const Case cases[] = {
      {"missing", "", "cannot open"},
      {"not a PNG", "just some text\n", "cannot read"},
      {"truncated PNG", png_start, "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(reference);
    if (!c.contents.empty()) std::ofstream(reference, std::ios::binary) << c.contents;
    const mono::golden::Result r = mono::golden::compare(frame().data(), width, height, reference);
    EXPECT_FALSE(r.matches);
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(reference), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("MONO_UPDATE_GOLDEN=1"), std::string::npos) << r.message;
  }
  const mono::golden::Result none = mono::golden::compare(nullptr, width, height, reference);
  EXPECT_FALSE(none.matches);
}

TEST_F(Golden, update_mode_writes_a_one_bit_reference) {
  setenv("MONO_UPDATE_GOLDEN", "1", 1);
  const std::string nested = (dir / "new" / "screen.png").string();
  const mono::golden::Result r = mono::golden::compare(frame().data(), width, height, nested);
  EXPECT_TRUE(r.matches);
  EXPECT_EQ(r.message, "updated " + nested + " (MONO_UPDATE_GOLDEN=1)");
  // Bit depth and colour type from the header: 1-bit grey.
  std::ifstream in(nested, std::ios::binary);
  std::string head(26, '\0');
  in.read(head.data(), 26);
  EXPECT_EQ(head[24], 1);
  EXPECT_EQ(head[25], 0);

  setenv("MONO_UPDATE_GOLDEN", "0", 1);  // only 1 updates
  std::vector<std::uint8_t> changed = frame();
  flip(changed, 0, 0);
  EXPECT_FALSE(mono::golden::compare(changed.data(), width, height, nested).matches);
  unsetenv("MONO_UPDATE_GOLDEN");
  EXPECT_TRUE(mono::golden::compare(frame().data(), width, height, nested).matches);
}

TEST_F(Golden, any_png_format_is_read_dark_as_set) {
  struct Format {
    const char* name;
    png_uint_32 format;
  };
  const Format formats[] = {{"grey", PNG_FORMAT_GRAY},
                            {"grey and alpha", PNG_FORMAT_GA},
                            {"RGB", PNG_FORMAT_RGB},
                            {"RGBA", PNG_FORMAT_RGBA},
                            {"palette", PNG_FORMAT_RGB_COLORMAP}};
  const std::vector<std::uint8_t> bits = frame();
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = f.format;
    const int channels = static_cast<int>(PNG_IMAGE_PIXEL_CHANNELS(f.format));
    const bool has_alpha = (f.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const bool palette = (f.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> colours = {40, 30, 20, 250, 240, 230};  // dark ink, light paper
    if (palette) image.colormap_entries = 2;
    for (int p = 0; p < width * height; ++p) {
      const bool set = bit(bits, p);
      if (palette) {
        pixels.push_back(set ? 0 : 1);
      } else if (has_alpha && !set) {
        for (int c = 0; c < channels; ++c) pixels.push_back(0);  // transparent: paper
      } else {
        for (int c = 0; c < channels; ++c) pixels.push_back(set ? 30 : 240);
        if (has_alpha) pixels.back() = 255;
      }
    }
    ASSERT_NE(png_image_write_to_file(&image, reference.c_str(), 0, pixels.data(), 0,
                                      palette ? colours.data() : nullptr),
              0)
        << image.message;
    const mono::golden::Result r = mono::golden::compare(bits.data(), width, height, reference);
    EXPECT_TRUE(r.matches) << r.message;
  }
}

TEST_F(Golden, gtest_helper_passes_and_fails_with_the_message) {
  write_reference(frame());
  EXPECT_FRAME_MATCHES(frame().data(), width, height, reference);
  std::vector<std::uint8_t> changed = frame();
  flip(changed, 4, 0);
  EXPECT_NONFATAL_FAILURE(EXPECT_FRAME_MATCHES(changed.data(), width, height, reference),
                          "1 pixel differs in the box (4, 0) to (4, 0)");
  EXPECT_FATAL_FAILURE(ASSERT_FRAME_MATCHES(nullptr, 1, 1, "/nonexistent/x.png"), "no frame");
}

}  // namespace
