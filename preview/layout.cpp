#include "preview/layout.h"

#include <algorithm>

namespace preview {

namespace {
// Rounds toward minus infinity, so that a negative margin stays centred.
int half(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }
}  // namespace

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
  if (dx < 0 || dy < 0 || dx >= layout.width || dy >= layout.height) return false;
  x = dx / layout.scale;
  y = dy / layout.scale;
  return true;
}

}  // namespace preview
