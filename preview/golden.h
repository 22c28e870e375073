// Golden-image checks for tests of drawing code: compares a packed one-bit
// frame with a reference PNG and explains any difference.
//
//   mono::golden::Result r = mono::golden::compare(frame, 128, 64, "golden/battery.png");
//   if (!r.matches) std::puts(r.message.c_str());
//
// A set bit is ink. Any PNG that libpng reads will do as a reference: a
// frame written by the preview (`--headless --frames`, a screenshot) in any
// theme at scale 1 as it stands, since it records its ink colour or shows
// exactly a theme's two colours; any other picture is read as ink on paper,
// a dark pixel set.
//
// On a mismatch `<name>.actual.png` (the frame, written as a reference) and
// `<name>.diff.png` are written beside the reference, its folder created if
// need be; the message names those that were written and says why of any
// that were not. With MONO_UPDATE_GOLDEN=1 in the environment the frame is
// written as the reference instead. Both are written in the paper look:
// 1-bit palette PNGs of dark ink on a light ground.
//
// Every file is written whole under a temporary name and renamed: an update
// that cannot be written (a full disk) leaves the reference as it was and
// says so; of updaters at once, threads or processes, the last to finish
// leaves its reference, whole. A comparison reads the reference whole into
// memory through one descriptor, so a reference being replaced is read old or
// new. A reference that is not a regular file (a FIFO, a folder, a device) is
// refused at once, in both modes, and nothing is written for it.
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
