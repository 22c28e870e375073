// The display preview: shows the frame buffer in a 400 x 300 window, redraws
// it every 500 ms and inverts it for eight ticks out of sixteen.
#include <SFML/Graphics.hpp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "emulator/display.h"
#include "emulator/frame.h"
#include "emulator/process_guard.h"
#include "emulator/terminal.h"
#include "emulator/user_scene.h"
#include "renderer/low_level_renderer.h"

namespace {

// The built-in picture, generated from assets/epd_bitmap.pbm by the build.
// Bit 1 is the light ground, bit 0 ink.
const unsigned char epd_bitmap[emulator::frame_bytes] = {
#include "epd_bitmap.inc"
};

std::uint8_t bit_buffer[emulator::frame_bytes];

// Draws the frame of one tick into bit_buffer.
void draw_frame(LowLevelRenderer& renderer, bool invert_phase) {
  std::memset(bit_buffer, 0, sizeof bit_buffer);
  renderer.draw_bitmap(epd_bitmap, 0, 0, emulator::display_width, emulator::display_height, true);
  emulator::draw_user_scene(renderer);
  if (invert_phase) renderer.invert_buffer();
}

}  // namespace

int main() {
  using namespace emulator;

  guard_standard_streams();
  termios saved_termios{};
  terminal_set_up(0, saved_termios);
  guard_window_system();

  NativeWindow native(display_width, display_height, "0.5Hz Update Emulator");
  if (!native.ok()) {
    terminal_restore();
    std::fprintf(stderr, "emulator: %s\n", native.error());
    return 1;
  }
  sf::RenderWindow window(native.handle());
  std::vector<std::uint8_t> pixels(rgba_bytes);
  sf::Texture texture;
  texture.create(display_width, display_height);
  texture.setSmooth(false);
  sf::Sprite sprite(texture);
  sprite.setScale(1.0f, 1.0f);

  LowLevelRenderer renderer(bit_buffer, display_width, display_height);

  sf::Clock clock;
  TerminalPoll terminal;
  static int cycle_count = 0;
  bool invert_phase = false;

  while (window.isOpen()) {
    sf::Event event;
    while (window.pollEvent(event)) {
      if (event.type == sf::Event::Closed) window.close();
    }
    if (native.closed()) window.close();

    terminal.poll();

    if (tick_due(clock.getElapsedTime().asMilliseconds())) {
      clock.restart();
      advance_phase(cycle_count, invert_phase);
      draw_frame(renderer, invert_phase);
      expand_to_rgba(bit_buffer, pixels.data(), frame_pixels);
      texture.update(pixels.data());
    }

    window.clear(sf::Color(0, 0, 0, 255));
    window.draw(sprite);
    window.display();
  }

  terminal_restore();
  return 0;
}
