// The scene's frames checked against golden images. After a change that is
// meant to change the pictures, write them again with
//
//   MONO_UPDATE_GOLDEN=1 ctest --test-dir build
//
// and look at them before committing them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "preview/golden_gtest.h"
#include "preview/scene.h"

namespace {

const std::string golden = GOLDEN_DIR;

// Frame `tick` as the preview draws it: into a cleared buffer of the
// scene's size.
struct Frame {
  int width = 400;
  int height = 300;
  std::vector<std::uint8_t> bits;

  explicit Frame(int tick) {
    mono_scene_size(&width, &height);
    bits.assign((static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 7) / 8, 0);
    LowLevelRenderer renderer(bits.data(), width, height);
    mono_scene_draw(renderer, tick);
  }
};

TEST(ExampleScene, first_tick) {
  const Frame frame(1);
  EXPECT_FRAME_MATCHES(frame.bits.data(), frame.width, frame.height, golden + "/tick-1.png");
}

TEST(ExampleScene, ball_has_moved_by_tick_25_and_the_counter_and_the_clock_show_it) {
  const Frame frame(25);
  EXPECT_FRAME_MATCHES(frame.bits.data(), frame.width, frame.height, golden + "/tick-25.png");
}

TEST(ExampleScene, commands_change_the_text_and_invert_the_frame) {
  mono_scene_command("text Battery 75%");
  mono_scene_command("invert");
  const Frame frame(1);
  mono_scene_command("invert");
  mono_scene_command("text Hello from your scene");
  EXPECT_FRAME_MATCHES(frame.bits.data(), frame.width, frame.height,
                       golden + "/battery-inverted.png");
}

}  // namespace
