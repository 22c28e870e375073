// The preview window: shows a packed one-bit frame at a whole-number scale in
// a theme's colours, keeps it square-pixelled and centred when the window is
// resized, changes the scale for the scale keys, marks a failed scene in
// the border, repaints only when the picture changed or the window needs
// it, and turns keys and clicks into the scene's terms.
#pragma once

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "preview/frames/shown_frame.h"
#include "preview/scene/display_size.h"
#include "preview/scene/layout.h"
#include "preview/scene/theme.h"

struct _XDisplay;

namespace preview {

struct WindowSettings {
  int display_width = default_display_width;
  int display_height = default_display_height;
  // The theme, the grid and the scale asked for: 1 to 16, or 0 for
  // automatic_scale (see preview/scene/layout.h). The window opens at
  // opening_scale of it, and its owner makes it so.
  Look look;
  std::string title;
  int screen_width = 0;  // the screen the window is on; 0: unknown
  int screen_height = 0;
};

// One key or click for the scene.
struct WindowInput {
  enum class Kind { key, click } kind = Kind::key;
  int key = 0;  // the scene's key code
  bool pressed = false;
  int x = 0;  // display pixel of a click
  int y = 0;
  int button = 0;
};

class PreviewWindow {
 public:
  // Draws in the existing top-level window `handle` (0: none, the preview
  // stays closed), sized for the display at the settings' scale: makes the
  // texture and sprite; the display starts all clear (every bit 0).
  PreviewWindow(const WindowSettings& settings, sf::WindowHandle handle);
  PreviewWindow(const PreviewWindow&) = delete;
  PreviewWindow& operator=(const PreviewWindow&) = delete;
  ~PreviewWindow();

  bool is_open() const { return window.isOpen(); }
  void close() { window.close(); }

  // Takes every pending window event: closes the window for the close
  // button, Escape and Ctrl-Q; resizes it for the scale keys (see
  // scale_step in preview/window/input.h); notes what needs a repaint; appends the
  // other keys and the clicks for the scene to `input`. Asking the window library costs
  // more than all else an idle pass does, so it is asked only when our own
  // connection heard something and on every poll_interval-th pass; returns
  // whether it was asked (the owner of the window can then look at its own
  // connection too).
  bool handle_events(std::vector<WindowInput>& input);

  // Shows a packed frame of the display's size from the next repaint on;
  // the same frame again changes nothing.
  void show_frame(const std::uint8_t* bits);
  // The same for a picture already in colour, the display's size in RGBA
  // pixels (an e-paper panel's look), shown as it is, whatever the theme;
  // the grid and the border are the theme's.
  void show_pixels(const std::uint8_t* rgba);
  // Changes the display's size (a scene of another size was loaded): the
  // window takes the new size at the current scale (with an automatic
  // scale, at the automatic scale of the new size; never more than
  // largest_scale allows, and then one line on standard error says so),
  // and the display is clear until the next frame.
  void set_display_size(int width, int height);
  // Also shown at once (with a repaint, which flushes the request).
  void set_title(const std::string& title);
  // Marks the scene as failed, or no longer: a band in the border around
  // the display, where the window has a border.
  void set_failed(bool failed);

  // The scale the display is shown at now.
  int scale() const { return layout.scale; }

  // The most pixels a side a window may have here: see window_side_limit
  // in preview/scene/layout.h. Needs the window system (the graphics driver is
  // asked); the same all along.
  static int largest_window_side();

  // Saves the frame as shown (theme, the scale of the moment, grid) as a
  // screenshot in the current directory and prints its path; F12 and
  // Ctrl-S do this.
  void save_screenshot();

  // Repaints when the frame changed or the window was exposed, resized or
  // focused since the last repaint.
  void repaint_if_needed();

 private:
  void relayout(unsigned window_width, unsigned window_height);
  // Sizes the window for the display at `scale`, keeping it on the screen.
  void resize_to_scale(int scale);
  // The scale key `step`; a larger scale than the window can have is not
  // taken, and one line on standard error says so.
  void step_scale(ScaleStep step);
  int largest_scale() const;
  void watch_exposure();
  void create_texture();
  void update_textures();

  WindowSettings settings;
  sf::RenderWindow window;
  std::vector<std::uint8_t> shown;   // the frame on show
  std::vector<std::uint8_t> pixels;  // the frame on show, RGBA
  bool showing_pixels = false;       // shown by show_pixels: `shown` is not it
  // The display is drawn through textures of at most 1024 pixels a side
  // (texture_piece_side in window.cpp; texture_tiles in preview/scene/layout.h):
  // one for most, pieces of it for larger ones.
  struct Piece {
    Rect area;  // in display pixels
    sf::Texture texture;
    sf::Sprite sprite;
  };
  std::vector<Piece> pieces;
  std::vector<std::uint8_t> piece_pixels;  // one piece's rows, when there are several
  sf::VertexArray grid_lines{sf::Quads};
  sf::VertexArray band{sf::Quads};  // marks a failed scene
  Layout layout;
  int home_scale = 1;  // where 0 goes back to
  bool failed = false;
  bool needs_repaint = true;
  // A connection of our own that hears when the window must be repainted
  // (the window library reports no exposure) and when there is input.
  _XDisplay* exposure_display = nullptr;
  static constexpr int poll_interval = 10;
  int quiet_passes = 0;
};

}  // namespace preview
