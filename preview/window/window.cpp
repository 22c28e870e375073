/*
 * Draws a packed one-bit frame or an RGBA picture in an existing X window. A picture goes from
 * show_frame or show_pixels into `pixels`, then into the texture pieces, and reaches the screen in
 * repaint_if_needed once needs_repaint is set. relayout derives the sprites' places, the grid and
 * the failure band, so it must follow a change of the window's size, the display's size or
 * `failed`. handle_events uses two X connections: the library's, which delivers the input, and a
 * second one, which hears exposures and tells when the library is worth asking.
 */
#include "preview/window/window.h"

// After the window library, whose names the X headers' macros would clash with.
#include <X11/Xlib.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "preview/frames/screenshot.h"
#include "preview/window/input.h"

namespace preview {

namespace {

sf::Color colour(Rgb c) { return sf::Color(c.r, c.g, c.b, 255); }

// Corners go clockwise from the top left. An sf::Quads array takes every four vertices as one
// rectangle, so the four must be appended together.
void add_quad(sf::VertexArray& quads, float x, float y, float w, float h, sf::Color c) {
  quads.append(sf::Vertex({x, y}, c));
  quads.append(sf::Vertex({x + w, y}, c));
  quads.append(sf::Vertex({x + w, y + h}, c));
  quads.append(sf::Vertex({x, y + h}, c));
}

// Making a window, the window library turns vertical sync off, and where
// the driver cannot (Xvfb and others) it says so on every start; the preview
// needs no vertical sync. That line is dropped, anything else it says while
// the window is made is passed on.
void create_window(sf::RenderWindow& window, sf::WindowHandle handle) {
  std::ostringstream said;
  std::streambuf* const previous = sf::err().rdbuf(said.rdbuf());
  window.create(handle);
  // Put back before `said` is destroyed and before the kept lines are passed on, which would
  // otherwise land in `said` again.
  sf::err().rdbuf(previous);
  std::istringstream lines(said.str());
  std::string line;
  while (std::getline(lines, line)) {
    if (line != "Setting vertical sync not supported") sf::err() << line << '\n';
  }
}

// Every OpenGL 3 driver takes textures of 1024 pixels a side; a larger
// display is drawn in pieces, so that it shows with a driver that takes
// less than the display, and the pieces are drawn the same way with any.
constexpr int texture_piece_side = 1024;

}  // namespace

PreviewWindow::PreviewWindow(const WindowSettings& window_settings, sf::WindowHandle handle)
    : settings(window_settings),
      home_scale(opening_scale(window_settings.look.scale, window_settings.screen_width,
                               window_settings.screen_height, window_settings.display_width,
                               window_settings.display_height, largest_window_side())) {
  // Without a handle there are no pieces and no second connection; the window stays closed and
  // repaint_if_needed returns at once.
  if (handle == 0) return;
  create_window(window, handle);
  // Comes before relayout, which places the sprites made here.
  create_texture();
  relayout(window.getSize().x, window.getSize().y);
  watch_exposure();
}

PreviewWindow::~PreviewWindow() {
  if (exposure_display != nullptr) XCloseDisplay(exposure_display);
}

int PreviewWindow::largest_window_side() {
  return window_side_limit(static_cast<int>(sf::Texture::getMaximumSize()));
}

// Rebuilds what depends on the display's size: the RGBA buffer, the pieces and a clear frame. It
// places no sprite, so a relayout must follow.
void PreviewWindow::create_texture() {
  const int width = settings.display_width;
  const int height = settings.display_height;
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  const int driver_side = static_cast<int>(sf::Texture::getMaximumSize());
  // The smaller limit wins: a driver limit of 512 gives pieces of at most 512. A reported 0 falls
  // back to 1024.
  const int side = driver_side > 0 ? std::min(driver_side, texture_piece_side) : texture_piece_side;
  const std::vector<Rect> areas = texture_tiles(width, height, side);
  pieces.clear();
  pieces.resize(areas.size());  // not moved from here on: each sprite points at its texture
  for (std::size_t i = 0; i < areas.size(); ++i) {
    Piece& piece = pieces[i];
    piece.area = areas[i];
    piece.texture.create(static_cast<unsigned>(piece.area.width),
                         static_cast<unsigned>(piece.area.height));
    // Smoothing would blur the edges of the display's pixels when the sprites are scaled up.
    piece.texture.setSmooth(false);
    piece.sprite.setTexture(piece.texture, true);
  }
  // An empty `shown` cannot match the new frame's size, so show_frame below does not skip the
  // upload to the new textures.
  shown.clear();
  const std::vector<std::uint8_t> clear(packed_frame_bytes(width, height), 0);
  show_frame(clear.data());
}

// Texture::update expects rows without gaps. A single piece covers the whole display and can take
// `pixels` as it is; with several, each piece's rows are first gathered in piece_pixels.
void PreviewWindow::update_textures() {
  if (pieces.size() == 1) {
    pieces[0].texture.update(pixels.data());
    return;
  }
  const auto row_bytes = static_cast<std::size_t>(settings.display_width) * 4;
  for (Piece& piece : pieces) {
    const Rect& a = piece.area;
    const auto piece_row = static_cast<std::size_t>(a.width) * 4;
    piece_pixels.resize(piece_row * static_cast<std::size_t>(a.height));
    for (int y = 0; y < a.height; ++y) {
      // For a display 1500 wide and a piece at x 1024, y 0, row 2 starts at byte 2 * 6000 + 1024 *
      // 4 = 16096.
      const std::uint8_t* from = pixels.data() + static_cast<std::size_t>(a.y + y) * row_bytes +
                                 static_cast<std::size_t>(a.x) * 4;
      std::memcpy(piece_pixels.data() + static_cast<std::size_t>(y) * piece_row, from, piece_row);
    }
    piece.texture.update(piece_pixels.data());
  }
}

// X keeps event selections per client, so this takes nothing from the library's connection. Button
// presses are left out because X lets only one client select them on a window; the release is
// heard instead. If no connection opens, handle_events asks the library on every pass.
void PreviewWindow::watch_exposure() {
  exposure_display = XOpenDisplay(nullptr);
  if (exposure_display == nullptr) return;
  XSelectInput(exposure_display, static_cast<::Window>(window.getSystemHandle()),
               ExposureMask | StructureNotifyMask | VisibilityChangeMask | FocusChangeMask |
                   KeyPressMask | KeyReleaseMask | ButtonReleaseMask);
  // handle_events looks at the socket before it makes a call that would flush, so a request left
  // in the buffer might never be sent.
  XFlush(exposure_display);
}

void PreviewWindow::relayout(unsigned window_width, unsigned window_height) {
  const int width = static_cast<int>(window_width);
  const int height = static_cast<int>(window_height);
  // One view unit is one window pixel; with the old view the library would stretch the picture to
  // the new size.
  window.setView(
      sf::View(sf::FloatRect(0, 0, static_cast<float>(width), static_cast<float>(height))));
  layout = fit_display(width, height, settings.display_width, settings.display_height);
  for (Piece& piece : pieces) {
    // With layout.x 20 and scale 2, a piece at display x 1024 starts at window x 20 + 1024 * 2 =
    // 2068.
    piece.sprite.setPosition(static_cast<float>(layout.x + piece.area.x * layout.scale),
                             static_cast<float>(layout.y + piece.area.y * layout.scale));
    piece.sprite.setScale(static_cast<float>(layout.scale), static_cast<float>(layout.scale));
  }
  grid_lines.clear();
  if (settings.look.grid && layout.scale >= grid_min_scale) {
    const sf::Color line = colour(settings.look.theme->grid);
    const auto s = static_cast<float>(layout.scale);
    const auto x0 = static_cast<float>(layout.x);
    const auto y0 = static_cast<float>(layout.y);
    // Starting at 1 leaves the outer edge without a line: 400 columns get 399 lines, each one
    // window pixel wide on the left edge of column i.
    for (int i = 1; i < settings.display_width; ++i) {
      add_quad(grid_lines, x0 + s * static_cast<float>(i), y0, 1, static_cast<float>(layout.height),
               line);
    }
    for (int i = 1; i < settings.display_height; ++i) {
      add_quad(grid_lines, x0, y0 + s * static_cast<float>(i), static_cast<float>(layout.width), 1,
               line);
    }
  }
  band.clear();
  if (failed) {
    for (const Rect& r : failure_band(width, height, layout)) {
      add_quad(band, static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
               static_cast<float>(r.height), colour(failure_colour));
    }
  }
  needs_repaint = true;
}

int PreviewWindow::largest_scale() const {
  // The qualifier is needed: inside the class the plain name finds this member, which takes no
  // arguments.
  return preview::largest_scale(settings.screen_width, settings.screen_height,
                                settings.display_width, settings.display_height,
                                largest_window_side());
}

void PreviewWindow::step_scale(ScaleStep step) {
  const int largest = largest_scale();
  const int scale = stepped_scale(step, layout.scale, home_scale, largest);
  // Reports a larger step that gained nothing, except at max_scale, where the key passes silently.
  // The limit is asked for the scale that was refused: 6 when the window is at 5.
  if (step == ScaleStep::larger && scale <= layout.scale && layout.scale < max_scale) {
    const std::string limit =
        scale_limit(layout.scale + 1, settings.screen_width, settings.screen_height,
                    settings.display_width, settings.display_height, largest_window_side());
    std::fprintf(stderr, "mono-preview: %s; scale %d is the largest\n", limit.c_str(), largest);
  }
  resize_to_scale(scale);
}

void PreviewWindow::resize_to_scale(int scale) {
  const int width = settings.display_width * scale;
  const int height = settings.display_height * scale;
  // With an unknown screen size the window keeps its position.
  if (settings.screen_width > 0 && settings.screen_height > 0) {
    const sf::Vector2i now = window.getPosition();
    const Rect placed =
        on_screen(settings.screen_width, settings.screen_height, {now.x, now.y, width, height});
    if (placed.x != now.x || placed.y != now.y) window.setPosition({placed.x, placed.y});
  }
  const sf::Vector2u size(static_cast<unsigned>(width), static_cast<unsigned>(height));
  window.setSize(size);
  // Lays out at once for the size asked for; a later Resized event does it again for the size the
  // window got.
  relayout(size.x, size.y);
}

bool PreviewWindow::handle_events(std::vector<WindowInput>& input) {
  // Without the second connection every pass counts as heard.
  bool heard = exposure_display == nullptr;
  // Whether anything came is asked of the socket first: cheaper than asking
  // the connection, on every pass.
  int waiting = 0;
  // Events Xlib has already read are no longer in the socket, so its queue is checked too. A
  // failing ioctl counts as something waiting.
  if (exposure_display != nullptr &&
      (XEventsQueued(exposure_display, QueuedAlready) > 0 ||
       ioctl(ConnectionNumber(exposure_display), FIONREAD, &waiting) != 0 || waiting > 0)) {
    while (XPending(exposure_display) > 0) {
      XEvent x_event;
      XNextEvent(exposure_display, &x_event);
      heard = true;
      if (x_event.type == Expose || x_event.type == MapNotify || x_event.type == VisibilityNotify) {
        needs_repaint = true;
      }
    }
  }
  // With an interval of 10, nine quiet passes return here and the tenth asks the library.
  if (!heard && ++quiet_passes < poll_interval) return false;
  quiet_passes = 0;
  sf::Event event;
  while (window.pollEvent(event)) {
    switch (event.type) {
      case sf::Event::Closed:
        window.close();
        break;
      case sf::Event::Resized:
        relayout(event.size.width, event.size.height);
        break;
      case sf::Event::GainedFocus:
        needs_repaint = true;
        break;
      case sf::Event::KeyPressed:
      case sf::Event::KeyReleased: {
        const bool pressed = event.type == sf::Event::KeyPressed;
        if (pressed && closes_window(event.key.code, event.key.control)) {
          window.close();
          break;
        }
        // Releases are tested too, so that letting go of F12, which has a scene code, does not
        // reach the scene.
        if (takes_screenshot(event.key.code, event.key.control)) {
          if (pressed) save_screenshot();
          break;
        }
        // Must come before scene_key_code, which has codes for =, - and 0 as well.
        if (const ScaleStep step = scale_step(event.key.code); step != ScaleStep::none) {
          if (pressed) step_scale(step);
          break;
        }
        const int code = scene_key_code(event.key.code);
        if (code != 0) input.push_back({WindowInput::Kind::key, code, pressed, 0, 0, 0});
        break;
      }
      case sf::Event::MouseButtonPressed: {
        int x = 0;
        int y = 0;
        if (display_pixel_at(layout, event.mouseButton.x, event.mouseButton.y, x, y)) {
          input.push_back({WindowInput::Kind::click, 0, true, x, y,
                           static_cast<int>(event.mouseButton.button)});
        }
        break;
      }
      default:
        break;
    }
  }
  return true;
}

void PreviewWindow::show_frame(const std::uint8_t* bits) {
  const std::size_t bytes = packed_frame_bytes(settings.display_width, settings.display_height);
  // `shown` can be compared only while it is the picture on show. After show_pixels even an equal
  // frame must be expanded again, because `pixels` holds the other picture.
  if (!showing_pixels && shown.size() == bytes && std::memcmp(shown.data(), bits, bytes) == 0) {
    return;
  }
  shown.assign(bits, bits + bytes);
  showing_pixels = false;
  expand_frame(bits, settings.display_width, settings.display_height, *settings.look.theme,
               pixels.data());
  update_textures();
  needs_repaint = true;
}

void PreviewWindow::show_pixels(const std::uint8_t* rgba) {
  // `rgba` must hold as many bytes as `pixels`: 480000 for a display of 400 x 300.
  if (showing_pixels && std::memcmp(pixels.data(), rgba, pixels.size()) == 0) return;
  showing_pixels = true;
  std::memcpy(pixels.data(), rgba, pixels.size());
  update_textures();
  needs_repaint = true;
}

void PreviewWindow::save_screenshot() {
  ShownFrame frame(settings.display_width, settings.display_height,
                   {settings.look.theme, layout.scale, settings.look.grid});
  // The flag picks the source, since `shown` may still hold an earlier frame while a colour
  // picture is on show.
  if (showing_pixels) {
    frame.set_pixels(pixels.data());
  } else {
    frame.set(shown.data());
  }
  std::string error;
  const std::string path = frame.fits(error) ? preview::save_screenshot(frame, error) : "";
  if (path.empty()) {
    std::fprintf(stderr, "mono-preview: %s\n", error.c_str());
  } else {
    std::printf("Screenshot saved: %s\n", path.c_str());
    // Standard output may be a pipe or a file, where the line would otherwise wait in the buffer.
    std::fflush(stdout);
  }
}

void PreviewWindow::set_display_size(int width, int height) {
  if (width == settings.display_width && height == settings.display_height) return;
  // Stored first, because create_texture, largest_scale and resize_to_scale read the size from the
  // settings.
  settings.display_width = width;
  settings.display_height = height;
  create_texture();
  const int max_side = largest_window_side();
  home_scale = opening_scale(settings.look.scale, settings.screen_width, settings.screen_height,
                             width, height, max_side);
  if (settings.look.scale == 0) {
    resize_to_scale(home_scale);
    return;
  }
  // `layout` still has the old scale until resize_to_scale runs, so the comparison below tells
  // whether the new size forces a smaller one.
  const int scale = stepped_scale(ScaleStep::none, layout.scale, home_scale, largest_scale());
  if (scale < layout.scale) {
    const std::string limit = scale_limit(layout.scale, settings.screen_width,
                                          settings.screen_height, width, height, max_side);
    std::fprintf(stderr,
                 "mono-preview: the display is now %d x %d: %s; the window is at scale %d\n", width,
                 height, limit.c_str(), scale);
  }
  resize_to_scale(scale);
}

void PreviewWindow::set_failed(bool scene_failed) {
  if (scene_failed == failed) return;
  failed = scene_failed;
  // The window's size is unchanged; relayout is what adds or removes the band.
  relayout(window.getSize().x, window.getSize().y);
}

void PreviewWindow::set_title(const std::string& title) {
  if (title == settings.title) return;
  settings.title = title;
  window.setTitle(title);
  needs_repaint = true;
}

void PreviewWindow::repaint_if_needed() {
  // A closed window leaves needs_repaint as it is.
  if (!needs_repaint || !window.isOpen()) return;
  needs_repaint = false;
  // Painted back to front: the border colour fills the window, the pieces cover the display's
  // area, the grid lies over them and the band comes last.
  window.clear(colour(settings.look.theme->border));
  for (const Piece& piece : pieces) window.draw(piece.sprite);
  if (grid_lines.getVertexCount() > 0) window.draw(grid_lines);
  if (band.getVertexCount() > 0) window.draw(band);
  window.display();
}

}  // namespace preview
