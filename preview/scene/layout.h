// Where the display sits in a window of any size: the largest whole-number
// scale that fits (1 at least), centred, the rest of the window a border.
// Never stretched, so every display pixel is a square of the same size.
// Also the window's own size and place on the screen, and the band that
// marks a failed scene in the border.
#pragma once

#include <string>
#include <vector>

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

inline constexpr int max_scale = 16;

// The most pixels a side of a window the window system takes.
inline constexpr int max_window_side = 16384;

// The most pixels a side a window may have: what the window system takes,
// and no more than the graphics driver's largest texture
// (`texture_maximum`; 0 or less: unknown), the most it draws on a side.
int window_side_limit(int texture_maximum);

// The largest scale from 1 to max_scale at which the display fits in
// room_width x room_height; 1 when not even scale 1 does.
int scale_within(int room_width, int room_height, int display_width, int display_height);

// The largest scale from 1 to max_scale at which a window showing the
// display fits on the screen and has at most `max_side` pixels a side; 1
// when not even scale 1 does. A screen of size 0 is unknown and sets no
// bound.
int largest_scale(int screen_width, int screen_height, int display_width, int display_height,
                  int max_side = max_window_side);

// The scale a window opens at when none is asked for: the largest at which
// it fits in 80 % of the screen's width and height (and within max_side).
int automatic_scale(int screen_width, int screen_height, int display_width, int display_height,
                    int max_side = max_window_side);

// The scale a window opens at: `requested` (0: automatic_scale), but never
// more than largest_scale.
int opening_scale(int requested, int screen_width, int screen_height, int display_width,
                  int display_height, int max_side = max_window_side);

// Why a window cannot show the display at `scale`, naming what bounds the
// largest scale, the screen or the side: "scale 16 does not fit on the 1920
// x 1200 screen", "scale 16 would make the window 32768 x 32768 pixels, more
// than the 16384 a side it can have". Empty when it can (`scale` is at most
// largest_scale).
std::string scale_limit(int scale, int screen_width, int screen_height, int display_width,
                        int display_height, int max_side = max_window_side);

// A GIF's sizes are 16-bit numbers.
inline constexpr int max_gif_side = 65535;

// The largest scale from 1 to max_scale at which frames of the display as
// shown have at most `max_pixels` pixels and `max_side` pixels a side; 0
// when not even scale 1 does.
int largest_frame_scale(int display_width, int display_height, long long max_pixels, int max_side);

// Why frames of the display cannot be shown at `scale`: "frames of a 2048 x
// 2048 display at scale 16 would be 32768 x 32768 pixels, more than
// 268435456 in all" (or "more than 65535 a side"). Empty when they can.
std::string frame_scale_limit(int scale, int display_width, int display_height,
                              long long max_pixels, int max_side);

// A change of scale asked for while the window runs.
enum class ScaleStep {
  none,
  larger,
  smaller,
  back  // to the scale the window opened at
};

// The scale after `step` from `current`: one larger or smaller, or `home`;
// always within 1 and `largest` (largest_scale).
int stepped_scale(ScaleStep step, int current, int home, int largest);

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// `window` (on a screen of the given size) moved as little as it takes to
// lie wholly on the screen; where it is wider or taller than the screen,
// its left or top edge is at the screen's.
Rect on_screen(int screen_width, int screen_height, Rect window);

// A window of the given size in the middle of the screen, as far as it fits.
Rect centred_on_screen(int screen_width, int screen_height, int width, int height);

// The pieces, at most `max_side` pixels a side, that a display of the given
// size is drawn from, one texture each: rows of them from the top, each
// from the left; one, the whole display, when it fits. None when
// `max_side` is below 1.
std::vector<Rect> texture_tiles(int width, int height, int max_side);

inline constexpr int failure_band_width = 4;

// The band that marks a failed scene: the parts of a frame `thickness`
// pixels wide around the display that lie in the border of a window of
// the given size; never over the display, and none when the window has no
// border around it. Top, bottom, left, right, the empty ones left out.
std::vector<Rect> failure_band(int window_width, int window_height, const Layout& layout,
                               int thickness = failure_band_width);

}  // namespace preview
