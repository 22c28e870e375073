#include "emulator/options.h"

#include <array>
#include <charconv>
#include <string_view>

namespace emulator {

namespace {

// Reads a whole number from `low` to `high`; false for anything else
// (signs, spaces, other characters, out of range).
bool read_number(std::string_view text, int low, int high, int& out) {
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text[0] == '-') return false;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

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

struct OptionSpec {
  std::string_view name;
  bool takes_value;
  Apply apply;
};

const std::array<OptionSpec, 5> option_specs{{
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
    {"--scale", true,
     [](Options& o, std::string_view value) -> std::string {
       if (read_number(value, 1, 16, o.scale)) return {};
       return "--scale: " + quoted(value) + " is not a whole number from 1 to 16";
     }},
    {"--theme", true,
     [](Options& o, std::string_view value) -> std::string {
       const preview::Theme* theme = preview::find_theme(value);
       if (theme == nullptr) {
         return "--theme: " + quoted(value) + " is not a theme (" + theme_names() + ")";
       }
       o.theme = theme;
       return {};
     }},
    {"--grid", false,
     [](Options& o, std::string_view) -> std::string {
       o.grid = true;
       return {};
     }},
}};

ParsedCommandLine usage_error(std::string message) {
  ParsedCommandLine parsed;
  parsed.action = Action::usage_error;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  std::array<bool, option_specs.size()> seen{};
  bool tick_given = false;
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
    if (argument.substr(0, 2) != "--" || argument.size() == 2) {
      return usage_error("unexpected argument " + quoted(argument));
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    std::size_t index = 0;
    while (index < option_specs.size() && option_specs[index].name != name) ++index;
    if (index == option_specs.size()) return usage_error("unknown option " + quoted(name));
    const OptionSpec& spec = option_specs[index];
    if (seen[index]) return usage_error(std::string(name) + " is given more than once");
    seen[index] = true;
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!spec.takes_value) return usage_error(std::string(name) + " takes no value");
      value = argument.substr(equals + 1);
    } else if (spec.takes_value) {
      if (i + 1 >= argc) return usage_error(std::string(name) + " needs a value");
      value = argv[++i];
    }
    std::string error = spec.apply(parsed.options, value);
    if (!error.empty()) return usage_error(std::move(error));
    tick_given = tick_given || name == "--tick";
  }
  if (tick_given && parsed.options.scene.empty()) {
    return usage_error("--tick sets the tick period of a scene and needs --scene");
  }
  return parsed;
}

std::string usage_text() {
  return "usage: emulator [--scene PATH [--tick MS]] [--scale N] [--theme NAME] [--grid]\n"
         "\n"
         "Shows a 400 x 300 one-bit display in a window. Without --scene it shows the\n"
         "built-in picture, inverted for eight ticks of every sixteen; lines typed on the\n"
         "terminal are printed as \"Command entered: <line>\".\n"
         "\n"
         "  --scene PATH   show the scene built as the shared library PATH instead, and\n"
         "                 load it again whenever the file is rebuilt\n"
         "  --tick MS      the scene's tick period in milliseconds (default 500)\n"
         "  --scale N      screen pixels per display pixel, 1 to 16 (default 1)\n"
         "  --theme NAME   colours: " +
         theme_names() +
         "\n"
         "                 (default mono)\n"
         "  --grid         lines between the pixels at scale 4 and above\n"
         "  --help         show this text\n"
         "  --version      show the version\n"
         "\n"
         "In the window, Esc or Ctrl-Q closes it.\n";
}

std::string version_text() { return std::string("emulator ") + MONO_VERSION + "\n"; }

}  // namespace emulator
