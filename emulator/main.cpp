// The emulator's entry point: reads the command line, then either draws the
// frames headless, which needs nothing of the window system, or loads the
// window (emulator/window_module_main.cpp, a module of its own) and runs it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "emulator/frame.h"
#include "emulator/options.h"
#include "emulator/picture.h"
#include "emulator/process_guard.h"
#include "emulator/terminal.h"
#include "emulator/window_module.h"
#include "preview/frames/headless.h"
#include "preview/scene/scene_host.h"
#include "renderer/low_level_renderer.h"

namespace {

// Exit status 2 when the options ask for frames too large to make of a
// display of this size, with one line saying so.
bool frames_too_large(const emulator::Options& options, int width, int height) {
  const std::string problem = emulator::frame_scale_problem(options, width, height);
  if (problem.empty()) return false;
  std::fprintf(stderr, "mono-preview: %s\n", problem.c_str());
  return true;
}

// Loads the scene for a headless run; false, with one line, when it
// cannot be loaded.
bool load_scene(const emulator::Options& options, preview::SceneHost& scene) {
  // The window waits for a scene file to appear; a headless run cannot.
  if (access(options.scene.c_str(), F_OK) != 0) {
    std::fprintf(stderr, "mono-preview: tick 1: scene %s: %s\n", options.scene.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::string message;
  if (!scene.load_now(message)) {
    std::fprintf(stderr, "mono-preview: tick 1: %s\n", message.c_str());
    return false;
  }
  return true;
}

preview::SceneHost::Mode scene_mode(const emulator::Options& options) {
  return options.in_process ? preview::SceneHost::Mode::in_process
                            : preview::SceneHost::Mode::child;
}

// The scene on its e-paper panel.
int run_headless_on_panel(const emulator::Options& options, const preview::HeadlessRun& run) {
  namespace panel = preview::panel;
  preview::SceneHost scene(options.scene, scene_mode(options));
  if (!load_scene(options, scene)) return 1;
  const panel::Profile& profile = *options.panel;
  const std::string problem = emulator::panel_size_problem(options, scene.width(), scene.height());
  if (!problem.empty()) {
    std::fprintf(stderr, "mono-preview: scene %s: %s\n", options.scene.c_str(), problem.c_str());
    return 1;
  }
  preview::PanelShow show(profile, options.panel_speed, options.full_every, options.rotation,
                          *options.theme);
  const panel::Size shown = show.display_size();
  if (frames_too_large(options, shown.width, shown.height)) return 2;
  panel::Schedule& schedule = show.schedule();
  scene.set_panel_calls({profile.has_accent(), [&schedule](std::span<const std::uint8_t> frame,
                                                           std::span<const std::uint8_t> accent) {
                           return schedule.offer({frame, accent});
                         }});
  return preview::run_headless(
      run, show, options.panel_log,
      [&scene](int tick, preview::PanelTick& out, std::string& error) {
        if (!scene.draw_now(tick, error)) return false;
        out.black = scene.frame();
        out.accent = scene.accent();
        if (const auto& answer = scene.refresh_answer()) {
          out.answer = panel::SceneAnswer{answer->kind, answer->what};
        }
        return true;
      },
      stderr);
}

int run_headless(const emulator::Options& options) {
  using namespace emulator;
  preview::HeadlessRun run;
  run.ticks = options.ticks;
  run.frames_dir = options.frames_dir;
  run.record_path = options.record;
  run.look = {options.theme, options.scale, options.grid};
  run.stop = [] { return stop_requested() != 0; };

  if (options.scene.empty()) {
    // The built-in picture, tick by tick as the window draws it.
    run.tick_ms = tick_period_ms;
    if (frames_too_large(options, display_width, display_height)) return 2;
    LowLevelRenderer renderer(bit_buffer, display_width, display_height);
    int cycle_count = 0;
    bool invert_phase = false;
    return preview::run_headless(
        run, display_width, display_height,
        [&](int, std::uint8_t* bits, std::string&) {
          advance_phase(cycle_count, invert_phase);
          draw_frame(renderer, invert_phase);
          std::memcpy(bits, bit_buffer, sizeof bit_buffer);
          return true;
        },
        stderr);
  }

  run.tick_ms = options.tick_ms;
  if (options.panel) return run_headless_on_panel(options, run);
  preview::SceneHost scene(options.scene, scene_mode(options));
  if (!load_scene(options, scene)) return 1;
  if (frames_too_large(options, scene.width(), scene.height())) return 2;
  return preview::run_headless(
      run, scene.width(), scene.height(),
      [&scene](int tick, std::uint8_t* bits, std::string& error) {
        if (!scene.draw_now(tick, error)) return false;
        std::memcpy(bits, scene.frame().data(), scene.frame().size());
        return true;
      },
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace emulator;

  guard_standard_streams();
  const ParsedCommandLine command_line = parse_command_line(argc, argv);
  switch (command_line.action) {
    case Action::help:
      std::fputs(usage_text().c_str(), stdout);
      return 0;
    case Action::version:
      std::fputs(version_text().c_str(), stdout);
      return 0;
    case Action::list_panels:
      std::fputs(preview::panel::profile_listing().c_str(), stdout);
      return 0;
    case Action::usage_error:
      std::fprintf(stderr, "mono-preview: %s\n%s", command_line.error.c_str(),
                   usage_text().c_str());
      return 2;
    case Action::run:
      break;
  }
  if (command_line.options.headless) {
    catch_stop_requests();
    const int status = run_headless(command_line.options);
    end_if_stop_requested();
    return status;
  }
  // The module catches them; one that comes while it loads waits for it.
  hold_stop_requests();
  const int status = run_window_module(command_line.options);
  // Back only when the module did not load, or ran without a stop request.
  catch_stop_requests();
  end_if_stop_requested();
  return status;
}
