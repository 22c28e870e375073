// The window module's entry point and loop (mono-preview-window, which
// mono-preview loads): shows the frame buffer in a window of the display's
// size, redraws it every 500 ms and inverts it for eight ticks out of
// sixteen; or, with --scene, shows what the user's scene draws and reloads
// it when it is rebuilt; with --panel too, shows it as an e-paper panel
// shows it (see preview/frames/panel_frames.h and preview/panel/schedule.h).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emulator/frame.h"
#include "emulator/options.h"
#include "emulator/picture.h"
#include "emulator/terminal.h"
#include "emulator/window_module.h"
#include "emulator/x11_window.h"
#include "preview/frames/frame_recorder.h"
#include "preview/frames/panel_frames.h"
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

// The recording under way, or the panel's recording and log, finished by
// the window system's error handler when the connection is lost and the
// process ends there.
preview::FrameRecorder* open_recording = nullptr;
preview::PanelShow* open_panel = nullptr;
std::chrono::steady_clock::time_point panel_origin;

// The panel's time: ms since the window's loop began.
std::int64_t panel_ms(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t - panel_origin).count();
}

void finish_open_recording() {
  if (open_recording != nullptr) open_recording->finish(stderr);
  open_recording = nullptr;
  if (open_panel != nullptr) open_panel->finish(panel_ms(std::chrono::steady_clock::now()), stderr);
  open_panel = nullptr;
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

// "scene.so - mono preview", marked when it failed or is awaited; on a
// panel, then " - " and the panel's state (`panel_status`).
std::string scene_title(const preview::SceneHost& scene, const std::string& panel_status = {},
                        bool size_refused = false) {
  const std::string& path = scene.scene_path();
  std::string title = path.substr(path.rfind('/') + 1) + " - mono preview";
  if (scene.state() == preview::SceneHost::State::failed) title += " (scene failed)";
  if (scene.state() == preview::SceneHost::State::waiting) title += " (waiting for the scene)";
  if (size_refused) title += " (not the panel's size)";
  if (!panel_status.empty()) title += " - " + panel_status;
  return title;
}

void say(const std::string& line) {
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
}

// The scene's size against the panel's: a line when they differ; true
// when they do.
bool refuse_size(const emulator::Options& options, const preview::SceneHost& scene) {
  const std::string problem = emulator::panel_size_problem(options, scene.width(), scene.height());
  if (problem.empty()) return false;
  std::fprintf(stderr, "mono-preview: scene %s: %s\n", scene.scene_path().c_str(), problem.c_str());
  return true;
}

// The user's scene, reloaded whenever its file is rebuilt; on its panel
// when the options give one.
int run_scene(const emulator::Options& options, preview::FrameRecorder& recording) {
  using Clock = preview::SceneHost::Clock;
  namespace panel = preview::panel;
  preview::SceneHost scene(options.scene, options.in_process ? preview::SceneHost::Mode::in_process
                                                             : preview::SceneHost::Mode::child);
  std::optional<preview::PanelShow> on_panel;
  if (options.panel) {
    on_panel.emplace(*options.panel, options.panel_speed, options.full_every, options.rotation,
                     *options.theme);
    panel::Schedule& schedule = on_panel->schedule();
    scene.set_panel_calls(
        {options.panel->has_accent(),
         [&schedule](std::span<const std::uint8_t> frame, std::span<const std::uint8_t> accent) {
           return schedule.offer({frame, accent});
         }});
  }
  std::string message;
  const bool loaded = scene.load_now(message);
  say(message);
  // On a panel the window shows the panel as mounted, whatever the scene.
  const panel::Size panel_size{options.panel ? options.panel->width : 0,
                               options.panel ? options.panel->height : 0};
  const panel::Size shown =
      on_panel ? on_panel->display_size() : panel::Size{scene.width(), scene.height()};
  bool size_refused = loaded && refuse_size(options, scene);
  if (on_panel) {
    const std::string problem = emulator::frame_scale_problem(options, shown.width, shown.height);
    if (!problem.empty()) {
      std::fprintf(stderr, "mono-preview: %s\n", problem.c_str());
      return 2;
    }
    panel_origin = Clock::now();
    if (!on_panel->start(options.record, options.panel_log,
                         {options.theme, options.scale, options.grid}, 0, message)) {
      std::fprintf(stderr, "mono-preview: %s\n", message.c_str());
      return 1;
    }
    open_panel = &*on_panel;
  } else if (const int status = start_recording(recording, options, scene.width(), scene.height());
             status != 0) {
    return status;
  }
  int recorded_tick = 0;
  const auto title = [&](Clock::time_point now) {
    return scene_title(scene, on_panel ? on_panel->schedule().panel().status(panel_ms(now)) : "",
                       size_refused);
  };

  MainWindow window(options, options.scale_given ? options.scale : 0, shown.width, shown.height,
                    title(Clock::now()));
  if (refused(window)) return 1;
  window.preview->set_failed(scene.state() == preview::SceneHost::State::failed || size_refused);
  emulator::TerminalPoll terminal;
  terminal.on_line = [&scene](const char* line) { scene.command(line); };

  const auto period = std::chrono::milliseconds(options.tick_ms);
  int tick = 0;
  Clock::time_point last_tick = Clock::now();
  const auto start_tick = [&](Clock::time_point now) {
    last_tick = now;
    if (on_panel) on_panel->schedule().tick_started(panel_ms(now));
    scene.request_frame(++tick);
  };
  if (loaded) start_tick(last_tick);
  std::vector<preview::WindowInput> input;
  std::vector<std::string> said;

  while (running(window)) {
    input.clear();
    window.handle_events(input);
    for (const preview::WindowInput& in : input) {
      if (in.kind == preview::WindowInput::Kind::key) {
        scene.key(in.key, in.pressed);
      } else if (on_panel) {
        // The scene draws in the panel's own pixels.
        const panel::Point at = panel::display_to_panel({in.x, in.y}, panel_size, options.rotation);
        scene.click(at.x, at.y, in.button);
      } else {
        scene.click(in.x, in.y, in.button);
      }
    }

    terminal.poll();

    const Clock::time_point now = Clock::now();
    const preview::SceneHost::Update update = scene.poll(now);
    say(update.message);
    if (update.loaded) {
      if (on_panel) {
        size_refused = refuse_size(options, scene);
      } else {
        window.preview->set_display_size(scene.width(), scene.height());
      }
      if (tick == 0) {
        start_tick(now);
      } else {
        scene.request_frame(tick);
      }
    }
    if (update.loaded || update.failed) {
      window.preview->set_failed(scene.state() == preview::SceneHost::State::failed ||
                                 size_refused);
    }
    const bool ticking = scene.state() == preview::SceneHost::State::running && !size_refused;
    if (on_panel) {
      panel::Schedule& schedule = on_panel->schedule();
      if (update.frame && !size_refused) {
        std::optional<panel::SceneAnswer> answer;
        if (const auto& given = scene.refresh_answer()) {
          answer = panel::SceneAnswer{given->kind, given->what};
        }
        schedule.take_frame(scene.frame_tick(), {scene.frame(), scene.accent()}, answer);
      }
      const std::int64_t now_ms = panel_ms(now);
      said.clear();
      if (!on_panel->pass(now_ms, said, message)) {
        std::fprintf(stderr, "mono-preview: recording stopped: %s\n", message.c_str());
      }
      for (const std::string& line : said) {
        std::fprintf(stderr, "mono-preview: tick %d: %s\n", tick, line.c_str());
      }
      if (const std::vector<std::uint8_t>* look = on_panel->render_if_changed(now_ms)) {
        window.preview->show_pixels(look->data());
      }
      // The next tick waits for the frame of this one and for the panel.
      if (ticking && scene.frame_tick() == tick && schedule.tick_due(now_ms, options.tick_ms)) {
        start_tick(now);
      }
    } else {
      if (update.frame) {
        window.preview->show_frame(scene.frame().data());
        if (scene.frame_tick() != recorded_tick) {
          recorded_tick = scene.frame_tick();
          record(recording, scene.frame().data(), scene.width(), scene.height(), options.tick_ms);
        }
      }
      if (ticking && now - last_tick >= period) start_tick(now);
    }
    // On a panel its state changes as it refreshes.
    if (on_panel || update.loaded || update.failed) window.preview->set_title(title(now));

    window.preview->repaint_if_needed();
  }
  emulator::terminal_restore();
  if (on_panel) {
    open_panel = nullptr;
    if (!on_panel->finish(panel_ms(Clock::now()), stderr)) return 1;
  }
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
