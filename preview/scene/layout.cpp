/*
 * Computes scales, positions and rectangles with integer arithmetic; no function keeps state.
 * fit_display turns a window size into a Layout, which display_pixel_at reads to map a point back
 * to a display pixel and failure_band reads to place its strips. Window scales rest on
 * scale_within: largest_scale takes the smaller of its answers for the screen and for the side,
 * and opening_scale and scale_limit both go by that bound. The two frame functions likewise share
 * frame_fits, so limit and message agree.
 */
#include "preview/scene/layout.h"

#include <algorithm>

namespace preview {

namespace {
// Rounds toward minus infinity, so that a negative margin stays centred.
int half(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// One side of `window` on a screen `screen` long: within it where it fits,
// else at its start.
int onto(int screen, int position, int length) {
  // Returning here also keeps the clamp below valid: from this point its upper bound, screen -
  // length, is positive.
  if (length >= screen) return 0;
  return std::clamp(position, 0, screen - length);
}

// The part of `r` inside the window.
Rect clipped(Rect r, int window_width, int window_height) {
  const int left = std::max(r.x, 0);
  const int top = std::max(r.y, 0);
  const int right = std::min(r.x + r.width, window_width);
  const int bottom = std::min(r.y + r.height, window_height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}
}  // namespace

Layout fit_display(int window_width, int window_height, int display_width, int display_height) {
  Layout layout;
  // Whole division rounds down, so a 1000 x 700 window and a 400 x 300 display give scale 2: 800 x
  // 600 at (100, 50). Both display sides must be above zero.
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
  // The border is ruled out before dividing, since -1 / 2 is 0 and would pass for a display pixel.
  // On false, x and y are left as they were.
  if (dx < 0 || dy < 0 || dx >= layout.width || dy >= layout.height) return false;
  x = dx / layout.scale;
  y = dy / layout.scale;
  return true;
}

int window_side_limit(int texture_maximum) {
  return texture_maximum > 0 ? std::min(texture_maximum, max_window_side) : max_window_side;
}

int scale_within(int room_width, int room_height, int display_width, int display_height) {
  if (display_width <= 0 || display_height <= 0) return 1;
  return std::clamp(std::min(room_width / display_width, room_height / display_height), 1,
                    max_scale);
}

namespace {
bool screen_known(int screen_width, int screen_height) {
  return screen_width > 0 && screen_height > 0;
}

// The largest scale within max_side alone, and within the screen alone.
int side_bound(int display_width, int display_height, int max_side) {
  return scale_within(max_side, max_side, display_width, display_height);
}
int screen_bound(int screen_width, int screen_height, int display_width, int display_height) {
  // Given a size of 0, scale_within would answer 1; max_scale instead leaves the side limit to
  // decide in largest_scale.
  if (!screen_known(screen_width, screen_height)) return max_scale;
  return scale_within(screen_width, screen_height, display_width, display_height);
}

std::string size_text(long long width, long long height) {
  return std::to_string(width) + " x " + std::to_string(height);
}
}  // namespace

int largest_scale(int screen_width, int screen_height, int display_width, int display_height,
                  int max_side) {
  return std::min(screen_bound(screen_width, screen_height, display_width, display_height),
                  side_bound(display_width, display_height, max_side));
}

int automatic_scale(int screen_width, int screen_height, int display_width, int display_height,
                    int max_side) {
  // A whole number of pixels fits in 80 % of the screen when it fits in
  // that share rounded down.
  auto four_fifths = [](int length) {
    // Widened first because length * 4 can overflow an int. 1920 x 1200 becomes 1536 x 960, where
    // a 400 x 300 display gets scale 3, not 4.
    return static_cast<int>(static_cast<long long>(length) * 4 / 5);
  };
  return std::min(scale_within(four_fifths(screen_width), four_fifths(screen_height), display_width,
                               display_height),
                  side_bound(display_width, display_height, max_side));
}

int opening_scale(int requested, int screen_width, int screen_height, int display_width,
                  int display_height, int max_side) {
  if (requested <= 0) {
    return screen_known(screen_width, screen_height)
               ? automatic_scale(screen_width, screen_height, display_width, display_height,
                                 max_side)
               : 1;
  }
  return std::clamp(
      requested, 1,
      largest_scale(screen_width, screen_height, display_width, display_height, max_side));
}

std::string scale_limit(int scale, int screen_width, int screen_height, int display_width,
                        int display_height, int max_side) {
  if (scale <=
      largest_scale(screen_width, screen_height, display_width, display_height, max_side)) {
    return {};
  }
  const std::string start = "scale " + std::to_string(scale);
  if (side_bound(display_width, display_height, max_side) <
      screen_bound(screen_width, screen_height, display_width, display_height)) {
    return start + " would make the window " +
           size_text(static_cast<long long>(display_width) * scale,
                     static_cast<long long>(display_height) * scale) +
           " pixels, more than the " + std::to_string(max_side) + " a side it can have";
  }
  return start + " does not fit on the " + size_text(screen_width, screen_height) + " screen";
}

namespace {
bool frame_fits(long long width, long long height, long long max_pixels, int max_side) {
  // The sides are tested first, so the product is formed only for sides within max_side and fits a
  // long long.
  return width <= max_side && height <= max_side && width * height <= max_pixels;
}
}  // namespace

int largest_frame_scale(int display_width, int display_height, long long max_pixels, int max_side) {
  int scale = max_scale;
  // Counts down to the first scale that fits: 2048 x 2048 with 268435456 pixels and sides of 65535
  // allowed stops at 8, since 16384 x 16384 is exactly that many.
  while (scale > 0 &&
         !frame_fits(static_cast<long long>(display_width) * scale,
                     static_cast<long long>(display_height) * scale, max_pixels, max_side)) {
    --scale;
  }
  return scale;
}

std::string frame_scale_limit(int scale, int display_width, int display_height,
                              long long max_pixels, int max_side) {
  const long long width = static_cast<long long>(display_width) * scale;
  const long long height = static_cast<long long>(display_height) * scale;
  if (frame_fits(width, height, max_pixels, max_side)) return {};
  return "frames of a " + size_text(display_width, display_height) + " display at scale " +
         std::to_string(scale) + " would be " + size_text(width, height) + " pixels, more than " +
         (width > max_side || height > max_side ? std::to_string(max_side) + " a side"
                                                : std::to_string(max_pixels) + " in all");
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
  // The inner clamp keeps the upper bound at 1 or more, which std::clamp needs. Even
  // ScaleStep::none can lower the scale: current 5 with largest 3 gives 3.
  return std::clamp(scale, 1, std::clamp(largest, 1, max_scale));
}

Rect on_screen(int screen_width, int screen_height, Rect window) {
  window.x = onto(screen_width, window.x, window.width);
  window.y = onto(screen_height, window.y, window.height);
  return window;
}

Rect centred_on_screen(int screen_width, int screen_height, int width, int height) {
  // A window larger than the screen gets a negative start here (2000 on 1920 gives -40), which
  // on_screen moves to 0.
  return on_screen(screen_width, screen_height,
                   {half(screen_width - width), half(screen_height - height), width, height});
}

std::vector<Rect> texture_tiles(int width, int height, int max_side) {
  std::vector<Rect> tiles;
  // A limit of 0 or less would make steps that never reach the far edge.
  if (max_side < 1) return tiles;
  // Steps that end at the far edge, so that no sum passes it.
  for (int y = 0, h = 0; y < height; y += h) {
    h = std::min(max_side, height - y);
    for (int x = 0, w = 0; x < width; x += w) {
      // The last tile takes what is left: width 5000 with max_side 2048 gives 2048, 2048 and 904.
      w = std::min(max_side, width - x);
      tiles.push_back({x, y, w, h});
    }
  }
  return tiles;
}

std::vector<Rect> failure_band(int window_width, int window_height, const Layout& layout,
                               int thickness) {
  const Layout& d = layout;
  const int t = std::max(0, thickness);
  // The left and right strips span only the display's height because top and bottom already hold
  // the corners, so no strips overlap.
  const Rect sides[] = {
      {d.x - t, d.y - t, d.width + 2 * t, t},  // top, with the corners
      {d.x - t, d.y + d.height, d.width + 2 * t, t},
      {d.x - t, d.y, t, d.height},  // left
      {d.x + d.width, d.y, t, d.height},
  };
  std::vector<Rect> band;
  for (const Rect& side : sides) {
    // With the display 2 pixels from the window's left edge and a thickness of 4, the left strip
    // starts at -2 and is cut to 2 pixels wide.
    const Rect part = clipped(side, window_width, window_height);
    if (part.width > 0 && part.height > 0) band.push_back(part);
  }
  return band;
}

}  // namespace preview
