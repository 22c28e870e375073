// Golden-image checks for tests of drawing code: compares a packed one-bit
// frame with a reference PNG and explains any difference.
//
//   mono::golden::Result r = mono::golden::compare(frame, 128, 64, "golden/battery.png");
//   if (!r.matches) std::puts(r.message.c_str());
//
// In a reference a pixel is set where it is dark, as ink on paper; any PNG
// that libpng reads will do. On a mismatch `<name>.actual.png` (the frame,
// written as a reference) and `<name>.diff.png` are written beside the
// reference. With MONO_UPDATE_GOLDEN=1 in the environment the frame is
// written as the reference instead.
#pragma once

#include <cstdint>
#include <string>

namespace mono::golden {

struct Result {
  bool matches = false;
  long differing = 0;  // pixels that differ
  // The box of the differing pixels, inclusive; all -1 when none differ.
  int left = -1, top = -1, right = -1, bottom = -1;
  std::string message;  // one line
};

// `buffer` holds width x height pixels packed as the renderer draws them.
Result compare(const std::uint8_t* buffer, int width, int height, const std::string& png_path);

}  // namespace mono::golden
