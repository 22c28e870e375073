/*
 * Does the whole-number geometry of a display inside a window and of a window on a screen. One
 * group of functions picks a scale, either for a given window or from the screen and the user's
 * request, and keeps it at 1 or more. Another places rectangles: the display centred in its
 * window, the window on its screen, and a band around the display. The functions hold no state,
 * and their results depend on the arguments alone.
 */
#include "preview/layout.h"

#include <algorithm>

namespace preview {

namespace {
// Rounds toward minus infinity, so that a negative margin stays centred.
int half(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// One side of `window` on a screen `screen` long: within it where it fits,
// else at its start.
int onto(int screen, int position, int length) {
  // A window as long as the screen or longer starts at 0, which also keeps the upper bound of the
  // clamp above zero. On a screen of 1000, a window of 300 at 900 moves to 700.
  if (length >= screen) return 0;
  return std::clamp(position, 0, screen - length);
}

// The part of `r` inside the window.
Rect clipped(Rect r, int window_width, int window_height) {
  const int left = std::max(r.x, 0);
  const int top = std::max(r.y, 0);
  const int right = std::min(r.x + r.width, window_width);
  const int bottom = std::min(r.y + r.height, window_height);
  // A rectangle wholly outside gets a width or height of 0, not a negative one.
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}
}  // namespace

// The display's sides must not be 0, as they are divisors. A 128 x 64 display in a 700 x 400
// window has room for 5 across and 6 down, so the scale is 5 and the display is 640 x 320 at (30,
// 40). In a window 100 wide the scale stays 1 and x is -14.
Layout fit_display(int window_width, int window_height, int display_width, int display_height) {
  Layout layout;
  layout.scale =
      std::max(1, std::min(window_width / display_width, window_height / display_height));
  layout.width = display_width * layout.scale;
  layout.height = display_height * layout.scale;
  layout.x = half(window_width - layout.width);
  layout.y = half(window_height - layout.height);
  return layout;
}

bool display_pixel_at(const Layout& layout, int wx, int wy, int& x, int& y) {
  const int dx = wx - layout.x;
  const int dy = wy - layout.y;
  // Tested before dividing: -1 / 5 is 0 in C++, which would count border points as the first
  // pixel. When the point is outside, x and y are left as they were.
  if (dx < 0 || dy < 0 || dx >= layout.width || dy >= layout.height) return false;
  x = dx / layout.scale;
  y = dy / layout.scale;
  return true;
}

int scale_within(int room_width, int room_height, int display_width, int display_height) {
  if (display_width <= 0 || display_height <= 0) return 1;
  return std::clamp(std::min(room_width / display_width, room_height / display_height), 1,
                    max_scale);
}

int automatic_scale(int screen_width, int screen_height, int display_width, int display_height) {
  // A whole number of pixels fits in 80 % of the screen when it fits in
  // that share rounded down.
  auto four_fifths = [](int length) {
    // Multiplied in 64 bits, since four times a large int could overflow. 1920 gives 1536.
    return static_cast<int>(static_cast<long long>(length) * 4 / 5);
  };
  return scale_within(four_fifths(screen_width), four_fifths(screen_height), display_width,
                      display_height);
}

int opening_scale(int requested, int screen_width, int screen_height, int display_width,
                  int display_height) {
  const bool known = screen_width > 0 && screen_height > 0;
  // A request of 0 or less means automatic; with an unknown screen size that is 1. An explicit
  // request is cut to what the full screen holds, not to four fifths of it.
  if (requested <= 0) {
    return known ? automatic_scale(screen_width, screen_height, display_width, display_height) : 1;
  }
  const int largest =
      known ? scale_within(screen_width, screen_height, display_width, display_height) : max_scale;
  return std::clamp(requested, 1, largest);
}

int stepped_scale(ScaleStep step, int current, int home, int largest) {
  int scale = current;
  switch (step) {
    case ScaleStep::none:
      break;
    case ScaleStep::larger:
      scale = current + 1;
      break;
    case ScaleStep::smaller:
      scale = current - 1;
      break;
    case ScaleStep::back:
      scale = home;
      break;
  }
  // The inner clamp keeps the upper bound at 1 or more, as the outer one needs. Even without a
  // step, a current scale above largest is brought down.
  return std::clamp(scale, 1, std::clamp(largest, 1, max_scale));
}

Rect on_screen(int screen_width, int screen_height, Rect window) {
  window.x = onto(screen_width, window.x, window.width);
  window.y = onto(screen_height, window.y, window.height);
  return window;
}

Rect centred_on_screen(int screen_width, int screen_height, int width, int height) {
  // A window larger than the screen gets a negative start from half, which on_screen turns into 0.
  return on_screen(screen_width, screen_height,
                   {half(screen_width - width), half(screen_height - height), width, height});
}

std::vector<Rect> failure_band(int window_width, int window_height, const Layout& layout,
                               int thickness) {
  const Layout& d = layout;
  const int t = std::max(0, thickness);
  // The top and bottom strips take the corners, so the side strips span just the display's height
  // and no two overlap. For a display of 640 x 320 at (30, 40) and thickness 4, the top is 648 x 4
  // at (26, 36).
  const Rect sides[] = {
      {d.x - t, d.y - t, d.width + 2 * t, t},  // top, with the corners
      {d.x - t, d.y + d.height, d.width + 2 * t, t},
      {d.x - t, d.y, t, d.height},  // left
      {d.x + d.width, d.y, t, d.height},
  };
  std::vector<Rect> band;
  for (const Rect& side : sides) {
    const Rect part = clipped(side, window_width, window_height);
    // Strips with nothing inside the window are dropped, so a display that fills its window gives
    // an empty band.
    if (part.width > 0 && part.height > 0) band.push_back(part);
  }
  return band;
}

}  // namespace preview
