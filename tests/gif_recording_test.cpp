// Recordings decode, with giflib, to the frames and delays that went in.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "preview/gif_recording.h"

namespace {

constexpr int width = 5;
constexpr int height = 3;

// A frame of one colour with one pixel of another.
std::vector<std::uint8_t> frame(std::uint8_t ground, int dot) {
  std::vector<std::uint8_t> rgb(width * height * 3, ground);
  for (int c = 0; c < 3; ++c)
    rgb[static_cast<std::size_t>(dot * 3 + c)] = static_cast<std::uint8_t>(255 - ground);
  return rgb;
}

struct Decoded {
  std::vector<std::vector<std::uint8_t>> frames;  // RGB
  std::vector<int> delays;                        // hundredths of a second
  bool loops = false;
};

Decoded decode(const std::string& path) {
  Decoded out;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(code);
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot decode " << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    return out;
  }
  EXPECT_EQ(gif->SWidth, width);
  EXPECT_EQ(gif->SHeight, height);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
          e + 1 < image.ExtensionBlockCount) {
        const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
        out.loops =
            data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
      }
    }
    GraphicsControlBlock control;
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
    out.delays.push_back(control.DelayTime);
    const ColorMapObject* map =
        image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    std::vector<std::uint8_t> rgb;
    for (int p = 0; p < width * height; ++p) {
      const GifColorType& c = map->Colors[image.RasterBits[p]];
      rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
    }
    out.frames.push_back(rgb);
  }
  DGifCloseFile(gif, &code);
  return out;
}

class Gif : public testing::Test {
 protected:
  std::string path =
      (std::filesystem::path(testing::TempDir()) /
       (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".gif"))
          .string();
};

TEST_F(Gif, equal_frames_merge_into_one_longer_frame_and_it_loops) {
  const auto a = frame(0, 0), b = frame(255, 7), c = frame(30, 14);
  mono::GifRecording gif;
  std::string error;
  ASSERT_TRUE(gif.open(path, width, height, error)) << error;
  for (const auto* f : {&a, &a, &a, &b, &a, &c, &c}) ASSERT_TRUE(gif.add_frame(f->data(), 500));
  ASSERT_TRUE(gif.finish()) << gif.error();
  const Decoded d = decode(path);
  EXPECT_TRUE(d.loops);
  EXPECT_EQ(d.delays, (std::vector<int>{150, 50, 50, 100}));
  ASSERT_EQ(d.frames.size(), 4u);
  EXPECT_EQ(d.frames[0], a);
  EXPECT_EQ(d.frames[1], b);
  EXPECT_EQ(d.frames[2], a);
  EXPECT_EQ(d.frames[3], c);
}

TEST_F(Gif, delays_follow_the_clock_without_adding_up_rounding) {
  mono::GifRecording gif;
  std::string error;
  ASSERT_TRUE(gif.open(path, width, height, error)) << error;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(gif.add_frame(frame(0, i).data(), 333));
  ASSERT_TRUE(gif.finish());
  EXPECT_EQ(decode(path).delays, (std::vector<int>{33, 34, 33}));
}

TEST_F(Gif, frame_longer_than_the_longest_delay_is_split) {
  mono::GifRecording gif;
  std::string error;
  ASSERT_TRUE(gif.open(path, width, height, error)) << error;
  for (int i = 0; i < 1400; ++i) ASSERT_TRUE(gif.add_frame(frame(0, 0).data(), 500));  // 700 s
  ASSERT_TRUE(gif.finish());
  EXPECT_EQ(decode(path).delays, (std::vector<int>{65535, 70000 - 65535}));
}

TEST_F(Gif, errors_are_reported) {
  mono::GifRecording gif;
  std::string error;
  EXPECT_FALSE(gif.open("/nonexistent-dir/x.gif", width, height, error));
  EXPECT_NE(error.find("/nonexistent-dir/x.gif"), std::string::npos) << error;

  ASSERT_TRUE(gif.open(path, 300, 1, error)) << error;
  std::vector<std::uint8_t> many(300 * 3);
  for (int p = 0; p < 300; ++p)
    many[static_cast<std::size_t>(p * 3)] = static_cast<std::uint8_t>(p),
                                      many[static_cast<std::size_t>(p * 3 + 1)] =
                                          static_cast<std::uint8_t>(p / 256);
  ASSERT_TRUE(gif.add_frame(many.data(), 500));  // written when the next frame comes
  EXPECT_FALSE(gif.finish());
  EXPECT_NE(gif.error().find("more than 256 colours"), std::string::npos) << gif.error();
}

}  // namespace
