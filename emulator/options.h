// The emulator's command line.
#pragma once

#include <optional>
#include <string>

#include "preview/panel/profile.h"
#include "preview/panel/rotation.h"
#include "preview/scene/theme.h"

namespace emulator {

struct Options {
  std::string scene;  // the scene's shared library; empty: the built-in picture
  int tick_ms = 500;  // tick period of a scene
  int scale = 1;      // screen pixels per display pixel, 1 to 16
  // Whether --scale gave it; if not, a scene's window takes the largest
  // scale that fits the screen (see automatic_scale in preview/scene/layout.h).
  bool scale_given = false;
  // mono, or paper on an e-paper panel, unless --theme gave it.
  const preview::Theme* theme = &preview::default_theme();
  bool theme_given = false;
  bool grid = false;  // lines between the pixels at scale 4 and above
  // The scene in this process rather than a child of its own, for a debugger.
  bool in_process = false;
  // Frames out.
  bool headless = false;   // no window: draw ticks 1 to `ticks` as fast as possible
  int ticks = 0;           // with headless
  std::string frames_dir;  // with headless: DIR/tick-0001.png and on
  std::string record;      // an animated GIF of the frames, window or headless
  // An e-paper panel (--panel, with a scene): the window and the frames show
  // what the panel shows, refreshed as the panel model says
  // (preview/panel/panel.h). Without it the other panel options are usage
  // errors and the frame buffer is shown as it is drawn.
  std::optional<preview::panel::Profile> panel;
  double panel_speed = 1;  // the refreshes take 1 / panel_speed of their time
  int full_every = 0;      // partial refreshes between full ones; 0: the profile's
  preview::panel::Rotation rotation = preview::panel::Rotation::r0;  // the panel as mounted
  std::string panel_log;                                             // the refreshes as CSV
};

enum class Action {
  run,          // open the window with `options`
  help,         // print usage_text() to standard output, exit 0
  version,      // print version_text() to standard output, exit 0
  list_panels,  // print the built-in panels (profile_listing()) to standard output, exit 0
  usage_error   // print `error` and usage_text() to standard error, exit 2
};

struct ParsedCommandLine {
  Action action = Action::run;
  Options options;
  std::string error;  // one line without its line end, for usage_error
};

// Reads argv[1] to argv[argc - 1]. Options take their value as the next
// argument or after '=' (--scale 3, --scale=3); each may be given once.
ParsedCommandLine parse_command_line(int argc, const char* const* argv);

// Why `path` cannot be a scene file, as a usage error line; empty when it
// can. A directory cannot, nor a file in a folder that is missing or is no
// folder; a file not yet built in an existing folder can (the window waits
// for it).
std::string scene_path_problem(const std::string& path);

// Why the frames that `options` write (--frames, --record) cannot be made
// at its scale for a width x height display: one line naming the largest
// --scale that can; empty when they can. Frames as shown are held whole
// (max_shown_pixels in preview/frames/shown_frame.h) and a GIF has at most
// max_gif_side pixels a side (preview/scene/layout.h).
std::string frame_scale_problem(const Options& options, int width, int height);

// Why a scene of width x height cannot be shown on the panel of `options`:
// one line naming both sizes; empty when it can (or there is no panel). The
// scene draws in the panel's own pixels, so its display is the panel's
// native size, whatever the rotation.
std::string panel_size_problem(const Options& options, int width, int height);

std::string usage_text();
std::string version_text();

}  // namespace emulator
