// Reads an animated GIF back with giflib: its frames as RGBA and their delays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gif_decode {

struct Animation {
  int width = 0;
  int height = 0;
  std::vector<std::vector<std::uint8_t>> frames;  // RGBA, alpha 255
  std::vector<int> delays;                        // hundredths of a second
  bool loops = false;                             // repeats forever
  std::string error;                              // empty when the file was read
};

Animation decode(const std::string& path);

}  // namespace gif_decode
