// Where the display sits in a window of any size: the largest whole-number
// scale that fits (1 at least), centred, the rest of the window a border.
// Never stretched, so every display pixel is a square of the same size.
#pragma once

namespace preview {

struct Layout {
  int scale = 1;
  int x = 0;      // the display's top-left corner in the window; negative when
  int y = 0;      // a window too small for scale 1 shows only the display's middle
  int width = 0;  // the display's size on the screen
  int height = 0;
};

Layout fit_display(int window_width, int window_height, int display_width, int display_height);

// The display pixel under window point (wx, wy); false when the point is on
// the border.
bool display_pixel_at(const Layout& layout, int wx, int wy, int& x, int& y);

}  // namespace preview
