// The host's tick schedule.
#include <gtest/gtest.h>

#include "emulator/frame.h"

namespace {

// Checks that tick_due turns true at 500 and stays so above it, and steps the phase through 40
// ticks on one counter and flag.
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
    // Tick 8 gives 1, odd, so inverted; tick 16 gives 2, so normal.
    bool inverted = (tick / 8) % 2 == 1;
    EXPECT_EQ(invert_phase, inverted) << "tick " << tick;
  }
}

}  // namespace
