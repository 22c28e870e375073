// The built-in picture's frames: the picture, inverted for eight ticks of
// every sixteen.
#pragma once

#include <cstdint>

#include "emulator/frame.h"
#include "renderer/low_level_renderer.h"

namespace emulator {

// The frame buffer, display_width x display_height packed bits, bit 1 shown
// white.
extern std::uint8_t bit_buffer[frame_bytes];

// Draws the frame of one tick into bit_buffer with `renderer`, which is
// bound to it.
void draw_frame(LowLevelRenderer& renderer, bool invert_phase);

}  // namespace emulator
