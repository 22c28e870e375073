// The host's tick schedule and its expansion of bits into window pixels.
#include <gtest/gtest.h>

#include <vector>

#include "emulator/frame.h"

namespace {

TEST(Tick, is_due_from_a_whole_period_on) {
  EXPECT_FALSE(emulator::tick_due(0));
  EXPECT_FALSE(emulator::tick_due(499));
  EXPECT_TRUE(emulator::tick_due(500));
  EXPECT_TRUE(emulator::tick_due(5000));
}

TEST(Tick, phase_is_inverted_for_ticks_8_to_15_of_every_16) {
  int cycle_count = 0;
  bool invert_phase = false;
  for (int tick = 1; tick <= 40; ++tick) {
    emulator::advance_phase(cycle_count, invert_phase);
    EXPECT_EQ(cycle_count, tick);
    bool inverted = (tick / 8) % 2 == 1;
    EXPECT_EQ(invert_phase, inverted) << "tick " << tick;
  }
}

TEST(Expand, set_bits_become_white_and_clear_bits_black) {
  // Pixel p comes from byte p / 8 under 0x80 >> (p % 8).
  const std::uint8_t bits[2] = {0x81, 0x40};
  std::vector<std::uint8_t> rgba(16 * 4, 7);
  emulator::expand_to_rgba(bits, rgba.data(), 16);
  for (int p = 0; p < 16; ++p) {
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
  emulator::expand_to_rgba(bits, rgba.data(), 10);
  EXPECT_EQ(rgba[4 * 9], 255);
  EXPECT_EQ(rgba[4 * 10], 7);
}

}  // namespace
