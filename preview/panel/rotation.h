// A panel as it is mounted: turned by 0, 90, 180 or 270 degrees. The scene
// and the panel model work in panel pixels (the panel's native rows); the
// window shows display pixels. These map one to the other, for showing the
// panel and for taking clicks on the display back to panel pixels.
//
// With W x H the display's size (the panel's, with width and height swapped
// at 90 and 270), display pixel (x, y) is panel pixel
//
//   0:    (x, y)
//   90:   (H - 1 - y, x)
//   180:  (W - 1 - x, H - 1 - y)
//   270:  (y, W - 1 - x)
//
// so that at 90 the display's top row is the panel's last column read from
// top to bottom. Points outside the display map by the same formulas (any
// int is safe: a result beyond the range of int is cut to it).
#pragma once

#include <string>
#include <string_view>

namespace preview::panel {

enum class Rotation { r0 = 0, r90 = 90, r180 = 180, r270 = 270 };

struct Point {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend constexpr bool operator==(const Size&, const Size&) = default;
};

// side - 1 - v, without overflow.
constexpr int mirrored(int side, int v) {
  const long long m = static_cast<long long>(side) - 1 - v;
  if (m > 2147483647LL) return 2147483647;
  if (m < -2147483647LL - 1) return -2147483647 - 1;
  return static_cast<int>(m);
}

constexpr bool swaps_sides(Rotation r) { return r == Rotation::r90 || r == Rotation::r270; }

// The display's size for a panel of `panel` native size mounted at `r`.
constexpr Size display_size(Size panel, Rotation r) {
  return swaps_sides(r) ? Size{panel.height, panel.width} : panel;
}

// The panel pixel that display pixel `d` shows, on a panel of native size
// `panel` mounted at `r`.
constexpr Point display_to_panel(Point d, Size panel, Rotation r) {
  const Size display = display_size(panel, r);
  switch (r) {
    case Rotation::r90:
      return {mirrored(display.height, d.y), d.x};
    case Rotation::r180:
      return {mirrored(display.width, d.x), mirrored(display.height, d.y)};
    case Rotation::r270:
      return {d.y, mirrored(display.width, d.x)};
    case Rotation::r0:
      break;
  }
  return d;
}

// The display pixel that shows panel pixel `p`: display_to_panel undone.
constexpr Point panel_to_display(Point p, Size panel, Rotation r) {
  const Size display = display_size(panel, r);
  switch (r) {
    case Rotation::r90:
      return {p.y, mirrored(display.height, p.x)};
    case Rotation::r180:
      return {mirrored(display.width, p.x), mirrored(display.height, p.y)};
    case Rotation::r270:
      return {mirrored(display.width, p.y), p.x};
    case Rotation::r0:
      break;
  }
  return p;
}

// Reads "0", "90", "180" or "270"; false with `error` one line (without an
// option's name, for the caller to put before it) for anything else.
bool parse_rotation(std::string_view text, Rotation& out, std::string& error);

}  // namespace preview::panel
