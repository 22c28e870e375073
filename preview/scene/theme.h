// How the display's pixels are shown: the colours of set and clear bits, and
// the expansion of a packed one-bit frame into RGBA pixels at a whole-number
// scale, with an optional grid between the pixels. Nothing here needs a
// window, so screenshots and recordings use the same expansion as the window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace preview {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

struct Theme {
  const char* name;
  Rgb set;     // a bit that is 1
  Rgb clear;   // a bit that is 0
  Rgb grid;    // the lines between pixels (scale 4 and above, when asked for)
  Rgb border;  // the window around the display
};

// The band in the border that marks a failed scene, the same in every theme
// (none of their borders is red).
inline constexpr Rgb failure_colour{220, 50, 40};

// The themes, the default (mono: set bits white, clear bits black) first.
// The table is here, not in theme.cpp, so that code which only needs the
// colours (the golden-image library) reads them without linking the rest.
inline constexpr std::array<Theme, 6> theme_table{{
    {"mono", {255, 255, 255}, {0, 0, 0}, {96, 96, 96}, {40, 40, 40}},
    {"paper", {44, 44, 48}, {226, 221, 210}, {190, 185, 175}, {120, 116, 108}},
    {"oled-white", {240, 244, 255}, {8, 8, 10}, {44, 44, 50}, {28, 28, 32}},
    {"oled-blue", {80, 170, 255}, {4, 8, 20}, {24, 40, 64}, {28, 28, 32}},
    {"oled-yellow", {255, 206, 48}, {10, 8, 2}, {56, 46, 16}, {28, 28, 32}},
    {"lcd-green", {36, 48, 30}, {156, 176, 120}, {132, 150, 100}, {70, 78, 60}},
}};
constexpr std::span<const Theme> themes() { return theme_table; }
constexpr const Theme& default_theme() { return theme_table[0]; }
// The theme called `name`, or nullptr.
const Theme* find_theme(std::string_view name);

// The bytes of a packed width x height frame.
constexpr std::size_t packed_frame_bytes(int width, int height) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 7) / 8;
}

// Grid lines are drawn from this scale on.
inline constexpr int grid_min_scale = 4;

// True when screen pixel (sx, sy) of a frame shown at `scale` lies on a grid
// line: the first column and row of every display pixel but those of the
// first display column and row.
constexpr bool on_grid_line(int sx, int sy, int scale) {
  return scale >= grid_min_scale && ((sx % scale == 0 && sx > 0) || (sy % scale == 0 && sy > 0));
}

// Expands the packed `width` x `height` frame `bits` into opaque RGBA pixels
// (red, green, blue, alpha; row-major) at scale 1: `rgba` holds
// width * height * 4 bytes.
void expand_frame(const std::uint8_t* bits, int width, int height, const Theme& theme,
                  std::uint8_t* rgba);

// The same at `scale` (1 to 16): each display pixel becomes a scale x scale
// block and `rgba` holds (width * scale) * (height * scale) * 4 bytes. With
// `grid` and a scale of grid_min_scale or more, the grid lines take the
// theme's grid colour.
void expand_frame_scaled(const std::uint8_t* bits, int width, int height, const Theme& theme,
                         int scale, bool grid, std::uint8_t* rgba);

}  // namespace preview
