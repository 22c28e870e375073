// The window module's entry point and loop (mono-preview-window, which
// mono-preview loads): shows the frame buffer in a window of the display's
// size, redraws it every 500 ms and inverts it for eight ticks out of
// sixteen; or, with --scene, shows what the user's scene draws and reloads
// it when it is rebuilt.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "emulator/frame.h"
#include "emulator/options.h"
#include "emulator/picture.h"
#include "emulator/terminal.h"
#include "emulator/window_module.h"
#include "emulator/x11_window.h"
#include "preview/frames/frame_recorder.h"
#include "preview/scene/scene_host.h"
#include "preview/window/window.h"
#include "renderer/low_level_renderer.h"

namespace {

using emulator::bit_buffer;
using emulator::draw_frame;

// --record in the window: one frame per tick, as the options show it. The
// exit status when it cannot start: 2 for a scale too large for the
// display's frames, else 1; 0 when it started or none was asked for.
int start_recording(preview::FrameRecorder& recording, const emulator::Options& options, int width,
                    int height) {
  if (options.record.empty()) return 0;
  std::string error = emulator::frame_scale_problem(options, width, height);
  if (!error.empty()) {
    std::fprintf(stderr, "mono-preview: %s\n", error.c_str());
    return 2;
  }
  if (recording.start(options.record, width, height, {options.theme, options.scale, options.grid},
                      error)) {
    return 0;
  }
  std::fprintf(stderr, "mono-preview: %s\n", error.c_str());
  return 1;
}

void record(preview::FrameRecorder& recording, const std::uint8_t* bits, int width, int height,
            int duration_ms) {
  if (recording.recording() && !recording.add(bits, width, height, duration_ms)) {
    std::fprintf(stderr, "mono-preview: recording stopped: %s\n", recording.error().c_str());
  }
}

// The recording under way, finished by the window system's error handler
// when the connection is lost and the process ends there.
preview::FrameRecorder* open_recording = nullptr;

void finish_open_recording() {
  if (open_recording != nullptr) open_recording->finish(stderr);
  open_recording = nullptr;
}

// The window: made natively (see NativeWindow), drawn in by the preview,
// which is made only when there is a window to draw in. `scale` is the
// one asked for, 0 for the automatic one.
struct MainWindow {
  emulator::NativeWindow native;
  std::optional<preview::PreviewWindow> preview;

  MainWindow(const emulator::Options& options, int scale, int width, int height,
             const std::string& title) {
    const int screen_width = native.screen_width();
    const int screen_height = native.screen_height();
    // The graphics driver is asked only where there is a window system.
    const int max_side =
        screen_width > 0 ? preview::PreviewWindow::largest_window_side() : preview::max_window_side;
    const int opening =
        preview::opening_scale(scale, screen_width, screen_height, width, height, max_side);
    if (scale > opening) {
      std::fprintf(
          stderr, "mono-preview: %s; the window opens at scale %d\n",
          preview::scale_limit(scale, screen_width, screen_height, width, height, max_side).c_str(),
          opening);
    }
    if (native.open(width * opening, height * opening, title.c_str())) {
      const preview::Look look{options.theme, scale, options.grid};
      preview.emplace(
          preview::WindowSettings{width, height, look, title, screen_width, screen_height},
          native.handle());
    }
  }

  bool is_open() const { return preview && preview->is_open(); }
  void handle_events(std::vector<preview::WindowInput>& input) {
    if (preview->handle_events(input) && native.closed()) preview->close();
  }
};

// Says why the window did not open.
bool refused(const MainWindow& window) {
  if (window.native.ok()) return false;
  emulator::terminal_restore();
  std::fprintf(stderr, "mono-preview: %s\n", window.native.error());
  return true;
}

// Whether the loop goes on: the window is open and no signal asked to stop.
bool running(const MainWindow& window) {
  return window.is_open() && emulator::stop_requested() == 0;
}

// The built-in picture on its 500 ms tick.
int run_picture(const emulator::Options& options, preview::FrameRecorder& recording) {
  using namespace emulator;
  MainWindow window(options, options.scale, display_width, display_height, "0.5Hz Update Emulator");
  if (refused(window)) return 1;
  LowLevelRenderer renderer(bit_buffer, display_width, display_height);

  sf::Clock clock;
  TerminalPoll terminal;
  static int cycle_count = 0;
  bool invert_phase = false;
  std::vector<preview::WindowInput> input;

  while (running(window)) {
    input.clear();
    window.handle_events(input);  // keys and clicks have no one to go to

    terminal.poll();

    if (tick_due(clock.getElapsedTime().asMilliseconds())) {
      clock.restart();
      advance_phase(cycle_count, invert_phase);
      draw_frame(renderer, invert_phase);
      window.preview->show_frame(bit_buffer);
      record(recording, bit_buffer, display_width, display_height, tick_period_ms);
    }

    window.preview->repaint_if_needed();
  }
  emulator::terminal_restore();
  return 0;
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
int run_scene(const emulator::Options& options, preview::FrameRecorder& recording) {
  using Clock = preview::SceneHost::Clock;
  preview::SceneHost scene(options.scene, options.in_process ? preview::SceneHost::Mode::in_process
                                                             : preview::SceneHost::Mode::child);
  std::string message;
  const bool loaded = scene.load_now(message);
  say(message);
  if (const int status = start_recording(recording, options, scene.width(), scene.height());
      status != 0) {
    return status;
  }
  int recorded_tick = 0;

  MainWindow window(options, options.scale_given ? options.scale : 0, scene.width(), scene.height(),
                    scene_title(scene));
  if (refused(window)) return 1;
  window.preview->set_failed(scene.state() == preview::SceneHost::State::failed);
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

  while (running(window)) {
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
      window.preview->set_display_size(scene.width(), scene.height());
      if (tick == 0) {
        tick = 1;
        last_tick = now;
      }
      scene.request_frame(tick);
    }
    if (update.loaded || update.failed) {
      window.preview->set_title(scene_title(scene));
      window.preview->set_failed(scene.state() == preview::SceneHost::State::failed);
    }
    if (update.frame) {
      window.preview->show_frame(scene.frame().data());
      if (scene.frame_tick() != recorded_tick) {
        recorded_tick = scene.frame_tick();
        record(recording, scene.frame().data(), scene.width(), scene.height(), options.tick_ms);
      }
    }
    if (scene.state() == preview::SceneHost::State::running && now - last_tick >= period) {
      last_tick = now;
      scene.request_frame(++tick);
    }

    window.preview->repaint_if_needed();
  }
  emulator::terminal_restore();
  return 0;
}

}  // namespace

// Loaded by the emulator (emulator/main.cpp) when a window is wanted.
extern "C" int MONO_WINDOW_ENTRY(const emulator::Options& options) {
  using namespace emulator;

  catch_stop_requests();
  termios saved_termios{};
  terminal_set_up(0, saved_termios);
  guard_window_system(finish_open_recording);

  preview::FrameRecorder recording;
  open_recording = &recording;
  int status = 1;
  if (options.scene.empty()) {
    status = start_recording(recording, options, display_width, display_height);
    if (status == 0) status = run_picture(options, recording);
  } else {
    status = run_scene(options, recording);
  }
  open_recording = nullptr;
  if (!recording.finish(stderr)) status = 1;

  terminal_restore();
  end_if_stop_requested();
  return status;
}
