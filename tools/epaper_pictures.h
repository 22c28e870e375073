// The animated pictures of docs/epaper.md, made by the e-paper panel model
// itself (preview/panel/): no window and no scene process. The tool that
// writes them and the test that checks them share these functions.
//
// Each animation is the panel sampled every few milliseconds of model time,
// equal samples in a row merged into one frame, so that the frames play at
// the panel's own speed. Every frame lasts a whole number of hundredths of a
// second, the unit of GIF delays, and no two frames in a row are equal: the
// GIF holds exactly these frames with these delays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace epaper_pictures {

struct Frame {
  std::vector<std::uint8_t> rgba;  // width x height pixels, alpha 255
  int duration_ms = 0;             // a multiple of 10
};

struct Animation {
  const char* file = "";  // below docs/
  int width = 0;
  int height = 0;
  std::vector<Frame> frames;
};

// A full refresh on epd-4.2, from the built-in picture to a dashboard drawn
// by the renderer: the old picture, the four phases of the waveform, the new
// picture; a caption below the panel names each step.
Animation full_refresh();

// Ten partial refreshes on epd-4.2 of a counter and a moving block (a crop of
// the panel shown at twice its size), the ghosts they leave growing as grey,
// then the full refresh that clears them.
Animation ghosts();

// Both, in the order above, and their files.
std::vector<Animation> animations();
inline constexpr const char* files[] = {"epaper-full-refresh.gif", "epaper-ghosts.gif"};

// Writes `animation` as a looping GIF at `path`, whole or not at all; false
// with `error` one line.
bool write_gif(const std::string& path, const Animation& animation, std::string& error);

}  // namespace epaper_pictures
