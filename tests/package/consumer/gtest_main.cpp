// A test of the consumer's screen with the GoogleTest helper.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "preview/golden_gtest.h"
#include "renderer/low_level_renderer.h"

TEST(ConsumerScreen, matches_its_golden_image) {
  // One bit a pixel, so 24 x 10 pixels fill exactly 30 bytes.
  std::uint8_t frame[24 * 10 / 8] = {};
  LowLevelRenderer renderer(frame, 24, 10);
  renderer.draw_rectangle(1, 1, 22, 8, true);
  const std::string reference = std::string(std::getenv("CONSUMER_WORK_DIR")) + "/screen.png";
  // While this is set the check writes the reference; the second check, made once it is unset,
  // compares the same frame with that file.
  setenv("MONO_UPDATE_GOLDEN", "1", 1);
  EXPECT_FRAME_MATCHES(frame, 24, 10, reference);
  unsetenv("MONO_UPDATE_GOLDEN");
  EXPECT_FRAME_MATCHES(frame, 24, 10, reference);
}
