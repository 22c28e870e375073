// What the emulator's window must show in each phase, derived from the
// built-in picture: its ink white on black normally, its ground white when
// inverted.
#pragma once

#include <cstdint>
#include <vector>

#include "preview/scene/display_size.h"

namespace picture_frames {

inline constexpr int width = preview::default_display_width;
inline constexpr int height = preview::default_display_height;

// The built-in picture's width * height / 8 packed bytes (bit 1 ground, bit 0
// ink).
const std::uint8_t* builtin_picture();

// Grey window pixels, row-major: 255 white, 0 black.
std::vector<std::uint8_t> expected_window(bool inverted);

}  // namespace picture_frames
