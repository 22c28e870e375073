// The display preview's window: shows the frame buffer in a 400 x 300
// window, redraws it every 500 ms and inverts it for eight ticks out of
// sixteen; or, with --scene, shows what the user's scene draws and reloads it
// when it is rebuilt.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emulator/display.h"
#include "emulator/frame.h"
#include "emulator/options.h"
#include "emulator/picture.h"
#include "emulator/terminal.h"
#include "emulator/window_module.h"
#include "preview/frame_recorder.h"
#include "preview/scene_host.h"
#include "preview/window.h"
#include "renderer/low_level_renderer.h"

namespace {

using emulator::bit_buffer;
using emulator::draw_frame;

// --record in the window: one frame per tick, as the options show it.
bool start_recording(preview::FrameRecorder& recording, const emulator::Options& options, int width,
                     int height) {
  if (options.record.empty()) return true;
  std::string error;
  if (recording.start(options.record, width, height, {options.theme, options.scale, options.grid},
                      error)) {
    return true;
  }
  std::fprintf(stderr, "emulator: %s\n", error.c_str());
  return false;
}

void record(preview::FrameRecorder& recording, const std::uint8_t* bits, int width, int height,
            int duration_ms) {
  if (recording.recording() && !recording.add(bits, width, height, duration_ms)) {
    std::fprintf(stderr, "emulator: recording stopped: %s\n", recording.error().c_str());
  }
}

preview::WindowSettings window_settings(const emulator::Options& options, int width, int height,
                                        std::string title) {
  return {width, height, options.scale, options.theme, options.grid, std::move(title)};
}

// The built-in picture on its 500 ms tick.
void run_picture(const emulator::Options& options, preview::FrameRecorder& recording) {
  using namespace emulator;
  preview::PreviewWindow window(
      window_settings(options, display_width, display_height, "0.5Hz Update Emulator"));
  LowLevelRenderer renderer(bit_buffer, display_width, display_height);

  sf::Clock clock;
  TerminalPoll terminal;
  static int cycle_count = 0;
  bool invert_phase = false;
  std::vector<preview::WindowInput> input;

  while (window.is_open()) {
    input.clear();
    window.handle_events(input);  // keys and clicks have no one to go to

    terminal.poll();

    if (tick_due(clock.getElapsedTime().asMilliseconds())) {
      clock.restart();
      advance_phase(cycle_count, invert_phase);
      draw_frame(renderer, invert_phase);
      window.show_frame(bit_buffer);
      record(recording, bit_buffer, display_width, display_height, tick_period_ms);
    }

    window.repaint_if_needed();
  }
  emulator::terminal_restore();
}

std::string scene_title(const preview::SceneHost& scene) {
  const std::string& path = scene.scene_path();
  std::string title = path.substr(path.rfind('/') + 1) + " - mono preview";
  if (scene.state() == preview::SceneHost::State::failed) title += " (scene failed)";
  if (scene.state() == preview::SceneHost::State::waiting) title += " (waiting for the scene)";
  return title;
}

void say(const std::string& line) {
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
}

// The user's scene, reloaded whenever its file is rebuilt.
bool run_scene(const emulator::Options& options, preview::FrameRecorder& recording) {
  using Clock = preview::SceneHost::Clock;
  preview::SceneHost scene(options.scene);
  std::string message;
  const bool loaded = scene.load_now(message);
  say(message);
  if (!start_recording(recording, options, scene.width(), scene.height())) return false;
  int recorded_tick = 0;

  preview::PreviewWindow window(
      window_settings(options, scene.width(), scene.height(), scene_title(scene)));
  emulator::TerminalPoll terminal;
  terminal.on_line = [&scene](const char* line) { scene.command(line); };

  const auto period = std::chrono::milliseconds(options.tick_ms);
  int tick = 0;
  Clock::time_point last_tick = Clock::now();
  if (loaded) {
    tick = 1;
    scene.request_frame(tick);
  }
  std::vector<preview::WindowInput> input;

  while (window.is_open()) {
    input.clear();
    window.handle_events(input);
    for (const preview::WindowInput& in : input) {
      if (in.kind == preview::WindowInput::Kind::key) {
        scene.key(in.key, in.pressed);
      } else {
        scene.click(in.x, in.y, in.button);
      }
    }

    terminal.poll();

    const Clock::time_point now = Clock::now();
    const preview::SceneHost::Update update = scene.poll(now);
    say(update.message);
    if (update.loaded) {
      window.set_display_size(scene.width(), scene.height());
      if (tick == 0) {
        tick = 1;
        last_tick = now;
      }
      scene.request_frame(tick);
    }
    if (update.loaded || update.failed) window.set_title(scene_title(scene));
    if (update.frame) {
      window.show_frame(scene.frame().data());
      if (scene.frame_tick() != recorded_tick) {
        recorded_tick = scene.frame_tick();
        record(recording, scene.frame().data(), scene.width(), scene.height(), options.tick_ms);
      }
    }
    if (scene.state() == preview::SceneHost::State::running && now - last_tick >= period) {
      last_tick = now;
      scene.request_frame(++tick);
    }

    window.repaint_if_needed();
  }
  emulator::terminal_restore();
  return true;
}

}  // namespace

// Loaded by the emulator (emulator/start.cpp) when a window is wanted.
extern "C" int MONO_WINDOW_ENTRY(const emulator::Options& options) {
  using namespace emulator;

  termios saved_termios{};
  terminal_set_up(0, saved_termios);

  if (!window_system_reachable()) {
    terminal_restore();
    std::fputs("emulator: no window system reachable (is DISPLAY set to a running X server?)\n",
               stderr);
    return 1;
  }

  preview::FrameRecorder recording;
  bool ran = true;
  if (options.scene.empty()) {
    ran = start_recording(recording, options, display_width, display_height);
    if (ran) run_picture(options, recording);
  } else {
    ran = run_scene(options, recording);
  }
  const bool still_recording = recording.recording();
  const bool recorded = recording.finish();
  if (!recorded && still_recording) {
    std::fprintf(stderr, "emulator: %s\n", recording.error().c_str());
  }

  terminal_restore();
  return ran && recorded ? 0 : 1;
}
