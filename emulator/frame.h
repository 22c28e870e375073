// The host's display and frame schedule, kept apart from the window so that
// they can be tested.
#pragma once

#include <cstdint>

#include "preview/scene/display_size.h"

namespace emulator {

inline constexpr int display_width = preview::default_display_width;
inline constexpr int display_height = preview::default_display_height;
inline constexpr int frame_pixels = display_width * display_height;
inline constexpr int frame_bytes = frame_pixels / 8;
inline constexpr int rgba_bytes = frame_pixels * 4;
inline constexpr int tick_period_ms = 500;
inline constexpr int ticks_per_phase = 8;

// A tick is due once the clock shows a whole tick period.
constexpr bool tick_due(std::int32_t elapsed_ms) { return elapsed_ms >= tick_period_ms; }

// Counts one tick and flips the phase on every multiple of ticks_per_phase:
// ticks 1-7 are normal, 8-15 inverted, 16-23 normal, and so on.
constexpr void advance_phase(int& cycle_count, bool& invert_phase) {
  ++cycle_count;
  if (cycle_count % ticks_per_phase == 0) invert_phase = !invert_phase;
}

}  // namespace emulator
