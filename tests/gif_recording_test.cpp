// Recordings decode, with giflib, to the frames and delays that went in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "preview/frames/gif_recording.h"
#include "tests/gif_decode.h"

namespace {

constexpr int width = 5;
constexpr int height = 3;

// A frame of one colour with one pixel of another.
std::vector<std::uint8_t> frame(std::uint8_t ground, int dot) {
  std::vector<std::uint8_t> rgba;
  for (int p = 0; p < width * height; ++p) rgba.insert(rgba.end(), {ground, ground, ground, 255});
  // Alpha stays at 255. With dot 7 the bytes changed are 28 to 30, and a ground of 30 gives a dot
  // of 225.
  for (int c = 0; c < 3; ++c)
    rgba[static_cast<std::size_t>(dot * 4 + c)] = static_cast<std::uint8_t>(255 - ground);
  return rgba;
}

// The path is made from the running test's name, so the tests here do not write over each other's
// file.
class Gif : public testing::Test {
 protected:
  std::string path =
      (std::filesystem::path(testing::TempDir()) /
       (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".gif"))
          .string();
};

// Each frame lasts 500 ms, or 50 hundredths. Three of a give 150, b gives 50, the later a 50 and
// two of c 100. The later a stays a frame of its own, as merging joins neighbours only.
TEST_F(Gif, equal_frames_merge_into_one_longer_frame_and_it_loops) {
  const auto a = frame(0, 0), b = frame(255, 7), c = frame(30, 14);
  preview::GifRecording gif;
  std::string error;
  ASSERT_TRUE(gif.open(path, width, height, error)) << error;
  for (const auto* f : {&a, &a, &a, &b, &a, &c, &c}) ASSERT_TRUE(gif.add_frame(f->data(), 500));
  ASSERT_TRUE(gif.finish()) << gif.error();
  const gif_decode::Animation d = gif_decode::decode(path);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.width, width);
  EXPECT_EQ(d.height, height);
  EXPECT_TRUE(d.loops);
  EXPECT_EQ(d.delays, (std::vector<int>{150, 50, 50, 100}));
  ASSERT_EQ(d.frames.size(), 4u);
  EXPECT_EQ(d.frames[0], a);
  EXPECT_EQ(d.frames[1], b);
  EXPECT_EQ(d.frames[2], a);
  EXPECT_EQ(d.frames[3], c);
}

// The ends of the frames are at 333, 666 and 999 ms, which round to 33, 67 and 100 hundredths, and
// the delays are the differences. Rounding each 333 ms by itself would give 33 three times and
// lose a hundredth. The dot moves so that the frames do not merge.
TEST_F(Gif, delays_follow_the_clock_without_adding_up_rounding) {
  preview::GifRecording gif;
  std::string error;
  ASSERT_TRUE(gif.open(path, width, height, error)) << error;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(gif.add_frame(frame(0, i).data(), 333));
  ASSERT_TRUE(gif.finish());
  EXPECT_EQ(gif_decode::decode(path).delays, (std::vector<int>{33, 34, 33}));
}

// A GIF stores the delay in 16 bits, so 65535 is the most one frame can hold. The 1400 equal
// frames make 70000 hundredths, leaving 4465 for a second frame.
TEST_F(Gif, frame_longer_than_the_longest_delay_is_split) {
  preview::GifRecording gif;
  std::string error;
  ASSERT_TRUE(gif.open(path, width, height, error)) << error;
  for (int i = 0; i < 1400; ++i) ASSERT_TRUE(gif.add_frame(frame(0, 0).data(), 500));  // 700 s
  ASSERT_TRUE(gif.finish());
  EXPECT_EQ(gif_decode::decode(path).delays, (std::vector<int>{65535, 70000 - 65535}));
}

TEST_F(Gif, errors_are_reported) {
  preview::GifRecording gif;
  std::string error;
  EXPECT_FALSE(gif.open("/nonexistent-dir/x.gif", width, height, error));
  EXPECT_NE(error.find("/nonexistent-dir/x.gif"), std::string::npos) << error;

  // One row of 300 pixels, each of its own colour: the second channel tells pixel 256, (0, 1, 0),
  // from pixel 0, (0, 0, 0). A GIF colour map holds 256.
  ASSERT_TRUE(gif.open(path, 300, 1, error)) << error;
  std::vector<std::uint8_t> many;
  for (int p = 0; p < 300; ++p)
    many.insert(many.end(),
                {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p / 256), 0, 255});
  ASSERT_TRUE(gif.add_frame(many.data(), 500));  // written when the next frame comes
  // finish writes the frame still held back, so the failure shows here and not in add_frame.
  EXPECT_FALSE(gif.finish());
  EXPECT_NE(gif.error().find("more than 256 colours"), std::string::npos) << gif.error();
}

TEST_F(Gif, the_file_has_its_name_once_finished_and_an_unfinished_one_spoils_nothing) {
  const std::string older = "an older recording";
  std::ofstream(path) << older;
  const auto contents = [this] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string temporary = preview::temporary_name(path, getpid());
  // The unfinished recording goes first, while the older contents are still there to be compared;
  // the finished one then replaces them.
  for (bool finished : {false, true}) {
    SCOPED_TRACE(finished ? "finished" : "left unfinished");
    {
      preview::GifRecording gif;
      std::string error;
      ASSERT_TRUE(gif.open(path, width, height, error)) << error;
      ASSERT_TRUE(gif.add_frame(frame(0, 0).data(), 500));
      ASSERT_TRUE(gif.add_frame(frame(255, 1).data(), 500));  // the first one is written
      // While recording, the data is in the temporary file and the older one is untouched.
      EXPECT_TRUE(std::filesystem::exists(temporary));
      EXPECT_EQ(contents(), older);
      if (finished) {
        ASSERT_TRUE(gif.finish()) << gif.error();
      }
    }
    // The recording was destroyed at the end of the block above, so an unfinished one has to take
    // its temporary file with it.
    EXPECT_FALSE(std::filesystem::exists(temporary));
    if (finished) {
      const gif_decode::Animation d = gif_decode::decode(path);
      ASSERT_EQ(d.error, "");
      EXPECT_EQ(d.frames.size(), 2u);
    } else {
      EXPECT_EQ(contents(), older);
    }
  }
}

}  // namespace
