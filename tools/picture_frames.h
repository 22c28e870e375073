// What the emulator's window must show in each phase, derived from the
// built-in picture: its ink white on black normally, its ground white when
// inverted.
#pragma once

#include <cstdint>
#include <vector>

namespace picture_frames {

inline constexpr int width = 400;
inline constexpr int height = 300;

// The built-in picture's 15000 packed bytes (bit 1 ground, bit 0 ink).
const std::uint8_t* builtin_picture();

// Grey window pixels, row-major: 255 white, 0 black.
std::vector<std::uint8_t> expected_window(bool inverted);

}  // namespace picture_frames
