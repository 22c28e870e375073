/*
 * Turns argv into an Options value and words the messages about it. parse_command_line looks each
 * option up in one table, whose entry checks the value and stores it; rules that join several
 * options are checked after the loop, so the order of the arguments does not matter to them. The
 * first problem found ends the parse as a usage error. The two size checks, frame_scale_problem
 * and panel_size_problem, need the display's dimensions, so for a scene main calls them once it is
 * loaded. Problems come back as strings, where an empty one means there is none.
 */
#include "emulator/options.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "preview/frames/shown_frame.h"
#include "preview/panel/panel.h"
#include "preview/scene/layout.h"

namespace emulator {

namespace {

// Reads a whole number from `low` to `high`; false for anything else
// (signs, spaces, other characters, out of range).
bool read_number(std::string_view text, int low, int high, int& out) {
  // Nine digits reach 999999999, which fits a 32-bit int, so the parse cannot overflow. The cap
  // counts leading zeros too: 0000000001 is refused.
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end must be checked: 12x stops
  // after 12 and is refused. It turns down a plus sign or a leading space itself but reads a
  // minus, hence the test for one.
  if (error != std::errc() || end != text.data() + text.size() || text[0] == '-') return false;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

// The names joined by commas, for the --theme error and the usage text, so that both follow
// preview::themes().
std::string theme_names() {
  std::string names;
  for (const preview::Theme& theme : preview::themes()) {
    if (!names.empty()) names += ", ";
    names += theme.name;
  }
  return names;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Applies one option's value; returns the error line, empty when it is good.
using Apply = std::string (*)(Options&, std::string_view value);

// One option of the command line. takes_value decides whether the parser wants a value or refuses
// one; without one, apply gets an empty view. The lambdas in the table capture nothing, which lets
// them convert to a plain function pointer.
struct OptionRule {
  std::string_view name;
  bool takes_value;
  Apply apply;
};

// A rule's position is also its index in the parser's seen array. The count is written out: a
// longer list would not compile, while too large a count would leave entries with an empty name
// and a null apply.
const std::array<OptionRule, 15> option_rules{{
    {"--scene", true,
     [](Options& o, std::string_view value) -> std::string {
       if (value.empty()) return "--scene needs the path of a scene file";
       o.scene = value;
       return {};
     }},
    {"--tick", true,
     [](Options& o, std::string_view value) -> std::string {
       if (read_number(value, 1, 3600000, o.tick_ms)) return {};
       return "--tick: " + quoted(value) + " is not a period in milliseconds from 1 to 3600000";
     }},
    {"--in-process", false,
     [](Options& o, std::string_view) -> std::string {
       o.in_process = true;
       return {};
     }},
    {"--scale", true,
     [](Options& o, std::string_view value) -> std::string {
       // Kept apart from the number because the --grid check treats --scale 1 and no --scale
       // differently.
       o.scale_given = true;
       if (read_number(value, 1, 16, o.scale)) return {};
       return "--scale: " + quoted(value) + " is not a whole number from 1 to 16";
     }},
    {"--theme", true,
     [](Options& o, std::string_view value) -> std::string {
       const preview::Theme* theme = preview::find_theme(value);
       if (theme == nullptr) {
         return "--theme: " + quoted(value) + " is not a theme (" + theme_names() + ")";
       }
       // Options holds a pointer, so the theme that find_theme returns must live as long as the
       // options do.
       o.theme = theme;
       o.theme_given = true;
       return {};
     }},
    {"--grid", false,
     [](Options& o, std::string_view) -> std::string {
       o.grid = true;
       return {};
     }},
    {"--headless", false,
     [](Options& o, std::string_view) -> std::string {
       o.headless = true;
       return {};
     }},
    {"--ticks", true,
     [](Options& o, std::string_view value) -> std::string {
       // The low bound of 1 leaves 0 free to mean that --ticks was not given, which the checks
       // after the loop rely on.
       if (read_number(value, 1, 100000000, o.ticks)) return {};
       return "--ticks: " + quoted(value) + " is not a whole number from 1 to 100000000";
     }},
    {"--frames", true,
     [](Options& o, std::string_view value) -> std::string {
       if (value.empty()) return "--frames needs a directory";
       o.frames_dir = value;
       return {};
     }},
    {"--record", true,
     [](Options& o, std::string_view value) -> std::string {
       if (value.empty()) return "--record needs the path of a GIF file";
       o.record = value;
       return {};
     }},
    {"--panel", true,
     [](Options& o, std::string_view value) -> std::string {
       // Filled in a local and moved into the options only on success, so o.panel has a value only
       // when a profile loaded. The later checks and main use that to tell whether --panel was
       // given.
       preview::panel::Profile profile;
       std::string error;
       if (!preview::panel::load_profile(std::string(value), profile, error)) {
         return "--panel: " + error;
       }
       o.panel = std::move(profile);
       return {};
     }},
    {"--panel-speed", true,
     [](Options& o, std::string_view value) -> std::string {
       std::string error;
       // parse_speed words the cause itself and only the option's name is put in front, as for
       // --full-every and --rotate below.
       if (preview::panel::parse_speed(value, o.panel_speed, error)) return {};
       return "--panel-speed: " + error;
     }},
    {"--full-every", true,
     [](Options& o, std::string_view value) -> std::string {
       std::string error;
       if (preview::panel::parse_full_every(value, o.full_every, error)) return {};
       return "--full-every: " + error;
     }},
    {"--rotate", true,
     [](Options& o, std::string_view value) -> std::string {
       std::string error;
       if (preview::panel::parse_rotation(value, o.rotation, error)) return {};
       return "--rotate: " + error;
     }},
    {"--panel-log", true,
     [](Options& o, std::string_view value) -> std::string {
       if (value.empty()) return "--panel-log needs the path of a file";
       o.panel_log = value;
       return {};
     }},
}};

// Starts from a fresh result, so options applied before the error do not reach the caller. The
// message carries no program name or newline: main adds both, prints the usage text after it and
// exits with 2.
ParsedCommandLine usage_error(std::string message) {
  ParsedCommandLine parsed;
  parsed.action = Action::usage_error;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

// --help, --version and --list-panels end the parse where they stand: what follows them is not
// looked at, while an error before them wins. So --grid --grid --help is a usage error, and --help
// --grid --grid shows the help.
ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  std::array<bool, option_rules.size()> seen{};
  bool tick_given = false;
  std::string_view panel_option;  // one of the options that need --panel, when given
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      parsed.action = Action::help;
      return parsed;
    }
    if (argument == "--version") {
      parsed.action = Action::version;
      return parsed;
    }
    if (argument == "--list-panels") {
      parsed.action = Action::list_panels;
      return parsed;
    }
    // Plain words, single-dash forms and a bare -- all end here, as there are no positional
    // arguments.
    if (argument.substr(0, 2) != "--" || argument.size() == 2) {
      return usage_error("unexpected argument " + quoted(argument));
    }
    const std::size_t equals = argument.find('=');
    // Without an equals sign the position is npos and substr takes the whole argument. Only the
    // first one splits: --scene=a=b gives the name --scene and the value a=b.
    const std::string_view name = argument.substr(0, equals);
    std::size_t index = 0;
    while (index < option_rules.size() && option_rules[index].name != name) ++index;
    if (index == option_rules.size()) return usage_error("unknown option " + quoted(name));
    const OptionRule& rule = option_rules[index];
    if (seen[index]) return usage_error(std::string(name) + " is given more than once");
    seen[index] = true;
    std::string_view value;
    if (equals != std::string_view::npos) {
      // --grid= is refused as well, since the test is for the equals sign and not for text after
      // it.
      if (!rule.takes_value) return usage_error(std::string(name) + " takes no value");
      value = argument.substr(equals + 1);
    } else if (rule.takes_value) {
      if (i + 1 >= argc) return usage_error(std::string(name) + " needs a value");
      // Takes the next argument whatever it looks like and steps i past it: --scene --grid makes
      // --grid the path.
      value = argv[++i];
    }
    std::string error = rule.apply(parsed.options, value);
    if (!error.empty()) return usage_error(std::move(error));
    tick_given = tick_given || name == "--tick";
    if (name == "--panel-speed" || name == "--full-every" || name == "--rotate" ||
        name == "--panel-log") {
      // With several of them given, the error names the last. The view points into argv, so it
      // stays valid after the loop.
      panel_option = name;
    }
  }
  if (tick_given && parsed.options.scene.empty()) {
    return usage_error("--tick sets the tick period of a scene and needs --scene");
  }
  Options& o = parsed.options;
  if (o.in_process && o.scene.empty()) {
    return usage_error("--in-process runs a scene and needs --scene");
  }
  if (!panel_option.empty() && !o.panel) {
    return usage_error(std::string(panel_option) + " needs --panel");
  }
  if (o.panel && o.scene.empty()) {
    return usage_error("--panel shows a scene on a panel and needs --scene");
  }
  // Done after the loop, so that --theme wins whether it stands before or after --panel.
  if (o.panel && !o.theme_given) o.theme = preview::find_theme("paper");
  if (o.headless && o.ticks == 0) return usage_error("--headless needs --ticks N");
  // One output is enough. A panel log here implies a panel, since --panel-log without --panel was
  // refused above, so the message offers it only when there is one.
  if (o.headless && o.frames_dir.empty() && o.record.empty() && o.panel_log.empty()) {
    return usage_error(o.panel
                           ? "--headless needs --frames DIR, --record FILE.gif or --panel-log FILE"
                           : "--headless needs --frames DIR or --record FILE.gif");
  }
  // --record is not tested because a window can record too. With both --ticks and --frames given,
  // the message names --ticks.
  if (!o.headless && (o.ticks != 0 || !o.frames_dir.empty())) {
    return usage_error(std::string(o.ticks != 0 ? "--ticks" : "--frames") + " needs --headless");
  }
  // A scene's window without --scale opens at the scale that fits, and the
  // scale keys change it there: its grid shows from scale 4 on.
  if (o.grid && o.scale < preview::grid_min_scale && (o.scale_given || o.headless)) {
    // --grid --scale 3 gets the wording that repeats the 3; a headless --grid without --scale is
    // told to give one.
    return usage_error(o.scale_given ? "--grid draws lines from scale 4 on, not at --scale " +
                                           std::to_string(o.scale)
                                     : "--grid draws lines from scale 4 on: a headless run needs "
                                       "--scale 4 or more");
  }
  // Looked at last, so a wrong combination of options is reported before a bad path.
  if (!o.scene.empty()) {
    std::string problem = scene_path_problem(o.scene);
    if (!problem.empty()) return usage_error(std::move(problem));
  }
  return parsed;
}

// A missing file is accepted as long as its folder exists, because the window waits for the file
// to appear.
std::string scene_path_problem(const std::string& path) {
  // The word struct is needed, since stat alone names the function.
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return "--scene " + quoted(path) + " is a directory, not a file";
    return {};
  }
  const std::size_t slash = path.rfind('/');
  // scene.so gives the folder ., /scene.so gives / and build/scene.so gives build. Without the
  // middle case /scene.so would give an empty name, for which stat fails.
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  if (stat(folder.c_str(), &status) != 0) {
    // Copied at once, because building the strings below may change errno.
    const int cause = errno;
    if (cause == ENOENT) return "--scene " + quoted(path) + ": no folder " + quoted(folder);
    return "--scene " + quoted(path) + ": folder " + quoted(folder) + ": " + std::strerror(cause);
  }
  // Reached for a path such as notes.txt/scene.so, where the parent exists but is a plain file.
  if (!S_ISDIR(status.st_mode)) {
    return "--scene " + quoted(path) + ": " + quoted(folder) + " is not a folder";
  }
  return {};
}

std::string frame_scale_problem(const Options& options, int width, int height) {
  // A run that writes only a panel log makes no pictures, so no scale is too large for it.
  if (options.frames_dir.empty() && options.record.empty()) return {};
  // Only a GIF limits the side here; PNG frames alone are held by the pixel total. When both are
  // written they share one scale, so the GIF's limit counts for both.
  const int max_side =
      options.record.empty() ? std::numeric_limits<int>::max() : preview::max_gif_side;
  std::string problem =
      preview::frame_scale_limit(options.scale, width, height, preview::max_shown_pixels, max_side);
  if (problem.empty()) return {};
  // Takes the same limits as the check above, so that the hint suits the same outputs.
  const int largest =
      preview::largest_frame_scale(width, height, preview::max_shown_pixels, max_side);
  if (largest > 0) problem += "; --scale " + std::to_string(largest) + " is the largest that fits";
  return problem;
}

std::string panel_size_problem(const Options& options, int width, int height) {
  if (!options.panel) return {};
  const preview::panel::Profile& panel = *options.panel;
  // Rotation plays no part, because the scene draws in the panel's own rows: on a 400 x 300 panel
  // a 300 x 400 scene is refused even with --rotate 90.
  if (width == panel.width && height == panel.height) return {};
  return "the scene's display is " + std::to_string(width) + " x " + std::to_string(height) +
         ", the panel " + panel.name + " is " + std::to_string(panel.width) + " x " +
         std::to_string(panel.height) + ": give mono_scene_size the panel's size";
}

// The theme list is built at the call, but ranges and defaults are plain text and must be changed
// together with the rules above, such as 1 to 16 for --scale.
std::string usage_text() {
  return "usage: mono-preview [--scene PATH [--tick MS]] [--scale N] [--theme NAME] [--grid]\n"
         "                    [--record FILE.gif] [--panel NAME|FILE [panel options]]\n"
         "       mono-preview --headless --ticks N --frames DIR [--record FILE.gif] [options]\n"
         "       mono-preview --list-panels\n"
         "\n"
         "Shows a 400 x 300 one-bit display in a window. Without --scene it shows the\n"
         "built-in picture, inverted for eight ticks of every sixteen; lines typed on the\n"
         "terminal are printed as \"Command entered: <line>\".\n"
         "\n"
         "  --scene PATH   show the scene built as the shared library PATH instead, and\n"
         "                 load it again whenever the file is rebuilt\n"
         "  --tick MS      the scene's tick period in milliseconds (default 500)\n"
         "  --in-process   run the scene in this process, not in a child of its own, to\n"
         "                 debug it: gdb --args mono-preview --in-process --scene PATH\n"
         "                 stops where it crashes. A crash then ends the preview, a hang\n"
         "                 stops it, and a rebuilt scene is not loaded again\n"
         "  --scale N      screen pixels per display pixel, 1 to 16, as far as the window\n"
         "                 fits on the screen and in 16384 pixels a side; by default a\n"
         "                 scene's window takes the largest that fits in 80 % of the\n"
         "                 screen; the built-in picture, headless runs and recordings\n"
         "                 are at scale 1. Frames written hold 268435456 pixels at most\n"
         "  --theme NAME   colours: " +
         theme_names() +
         "\n"
         "                 (default mono)\n"
         "  --grid         lines between the pixels at scale 4 and above (with --scale,\n"
         "                 or headless, a usage error below scale 4)\n"
         "  --record FILE  record the frames as an animated GIF, one tick period each\n"
         "  --headless     no window: draw ticks 1 to N as fast as possible and write\n"
         "                 each frame as shown; exit 1 when the scene fails\n"
         "  --ticks N      with --headless: the number of ticks\n"
         "  --frames DIR   with --headless: write DIR/tick-0001.png and on\n"
         "\n"
         "  --panel NAME|FILE  show the scene as an e-paper panel shows it: NAME a\n"
         "                 built-in panel (see --list-panels), FILE a profile file. A\n"
         "                 frame shows once the panel has refreshed (flashing, or with\n"
         "                 ghosts), and the next tick waits while the panel is busy.\n"
         "                 The theme is paper unless --theme gives another. Headless,\n"
         "                 frames are the panel's look at the end of each tick and a\n"
         "                 recording its look in real time\n"
         "  --panel-speed X  with --panel: refreshes take 1/X of their time, X from\n"
         "                 0.001 to 1000000 (default 1)\n"
         "  --full-every N   with --panel: the preview's own choice makes every refresh\n"
         "                 after N partial ones full (default: the panel's figure)\n"
         "  --rotate DEG   with --panel: the panel mounted turned by 0, 90, 180 or 270\n"
         "                 degrees; the scene draws in the panel's own rows\n"
         "  --panel-log FILE  with --panel: write each refresh as a line of CSV\n"
         "  --list-panels  list the built-in panels\n"
         "\n"
         "  --help         show this text\n"
         "  --version      show the version\n"
         "\n"
         "In the window, Esc or Ctrl-Q closes it; F12 or Ctrl-S saves the frame as shown\n"
         "to screenshot-YYYYMMDD-HHMMSS.png in the current directory; + (or =, or the\n"
         "keypad's +) and - (or the keypad's -) make the scale one larger or smaller, and\n"
         "0 goes back to the scale it opened at. The window keeps these keys; a scene\n"
         "gets the others. A failed scene is marked in the title and by a red band\n"
         "around the display where the window has a border.\n";
}

// Ends with a newline because main writes it with fputs, which adds none.
std::string version_text() { return std::string("mono-preview ") + MONO_VERSION + "\n"; }

}  // namespace emulator
