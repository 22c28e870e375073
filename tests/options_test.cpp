// The preview program's command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emulator/options.h"

namespace {

using emulator::Action;

emulator::ParsedCommandLine parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "mono-preview");
  return emulator::parse_command_line(static_cast<int>(arguments.size()), arguments.data());
}

TEST(Options, defaults_are_the_built_in_picture_at_scale_1_in_mono) {
  const auto parsed = parse({});
  EXPECT_EQ(parsed.action, Action::run);
  EXPECT_EQ(parsed.options.scene, "");
  EXPECT_EQ(parsed.options.tick_ms, 500);
  EXPECT_EQ(parsed.options.scale, 1);
  EXPECT_FALSE(parsed.options.scale_given);
  EXPECT_STREQ(parsed.options.theme->name, "mono");
  EXPECT_FALSE(parsed.options.grid);
}

TEST(Options, values_as_next_argument_or_after_equals) {
  const auto parsed =
      parse({"--scene", "my.so", "--tick=40", "--scale", "16", "--theme=lcd-green", "--grid"});
  ASSERT_EQ(parsed.action, Action::run) << parsed.error;
  EXPECT_EQ(parsed.options.scene, "my.so");
  EXPECT_EQ(parsed.options.tick_ms, 40);
  EXPECT_EQ(parsed.options.scale, 16);
  EXPECT_TRUE(parsed.options.scale_given);
  EXPECT_STREQ(parsed.options.theme->name, "lcd-green");
  EXPECT_TRUE(parsed.options.grid);
  EXPECT_EQ(parse({"--scale=1"}).options.scale, 1);
  EXPECT_EQ(parse({"--scene", "s.so", "--tick", "3600000"}).options.tick_ms, 3600000);
  EXPECT_EQ(parse({"--scene=--odd-name.so"}).options.scene, "--odd-name.so");
}

TEST(Options, help_and_version_win_wherever_they_are) {
  EXPECT_EQ(parse({"--help"}).action, Action::help);
  EXPECT_EQ(parse({"-h"}).action, Action::help);
  EXPECT_EQ(parse({"--scale", "2", "--help"}).action, Action::help);
  EXPECT_EQ(parse({"--version"}).action, Action::version);
  EXPECT_EQ(emulator::version_text().rfind("mono-preview ", 0), 0u);
  EXPECT_NE(emulator::usage_text().find("--theme NAME"), std::string::npos);
}

TEST(Options, every_bad_option_and_value_is_one_line_naming_it) {
  struct Case {
    std::vector<const char*> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frobnicate=3"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unexpected argument '-x'"},
      {{"scene.so"}, "unexpected argument 'scene.so'"},
      {{"--"}, "unexpected argument '--'"},
      {{"--scale"}, "--scale needs a value"},
      {{"--scale", "0"}, "--scale: '0' is not a whole number from 1 to 16"},
      {{"--scale", "17"}, "--scale: '17' is not a whole number from 1 to 16"},
      {{"--scale", "-2"}, "--scale: '-2' is not a whole number from 1 to 16"},
      {{"--scale", "+2"}, "--scale: '+2' is not a whole number from 1 to 16"},
      {{"--scale", "2x"}, "--scale: '2x' is not a whole number from 1 to 16"},
      {{"--scale", " 2"}, "--scale: ' 2' is not a whole number from 1 to 16"},
      {{"--scale="}, "--scale: '' is not a whole number from 1 to 16"},
      {{"--scale", "99999999999"}, "--scale: '99999999999' is not a whole number from 1 to 16"},
      {{"--scale", "2", "--scale", "3"}, "--scale is given more than once"},
      {{"--theme"}, "--theme needs a value"},
      {{"--theme", "Mono"},
       "--theme: 'Mono' is not a theme (mono, paper, oled-white, oled-blue, oled-yellow, "
       "lcd-green)"},
      {{"--grid=yes"}, "--grid takes no value"},
      {{"--scene"}, "--scene needs a value"},
      {{"--scene="}, "--scene needs the path of a scene file"},
      {{"--scene", "a.so", "--tick", "0"},
       "--tick: '0' is not a period in milliseconds from 1 to 3600000"},
      {{"--scene", "a.so", "--tick", "3600001"},
       "--tick: '3600001' is not a period in milliseconds from 1 to 3600000"},
      {{"--scene", "a.so", "--tick", "1.5"},
       "--tick: '1.5' is not a period in milliseconds from 1 to 3600000"},
      {{"--tick", "100"}, "--tick sets the tick period of a scene and needs --scene"},
      {{"--grid", "--scale", "3"}, "--grid draws lines from scale 4 on, not at --scale 3"},
      {{"--scene", "a.so", "--scale=1", "--grid"},
       "--grid draws lines from scale 4 on, not at --scale 1"},
      {{"--headless", "--ticks", "2", "--frames", "out", "--grid"},
       "--grid draws lines from scale 4 on: a headless run needs --scale 4 or more"},
      {{"--scene", "/no-such-folder/a.so"},
       "--scene '/no-such-folder/a.so': no folder '/no-such-folder'"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse(c.arguments);
    EXPECT_EQ(parsed.action, Action::usage_error) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(Options, the_grid_is_good_wherever_the_scale_can_reach_4) {
  for (const std::vector<const char*>& arguments : std::vector<std::vector<const char*>>{
           {"--grid"},                     // the built-in picture: + reaches 4
           {"--scene", "a.so", "--grid"},  // the automatic scale
           {"--scale", "4", "--grid"},
           {"--headless", "--ticks", "1", "--frames", "out", "--scale", "4", "--grid"},
       }) {
    const auto parsed = parse(arguments);
    EXPECT_EQ(parsed.action, Action::run) << parsed.error;
  }
}

TEST(Options, a_scene_path_is_a_file_or_one_not_built_yet_in_an_existing_folder) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / "options_scene_path";
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  { std::ofstream(dir / "built.so") << "x"; }
  { std::ofstream(dir / "file") << "x"; }
  const std::string d = dir.string();
  struct Case {
    std::string path;
    std::string problem;
  };
  const Case cases[] = {
      {d + "/built.so", ""},
      {d + "/not-built-yet.so", ""},
      {"relative-not-built-yet.so", ""},  // in the current folder
      {d + "/folder", "--scene '" + d + "/folder' is a directory, not a file"},
      {d + "/folder/", "--scene '" + d + "/folder/' is a directory, not a file"},
      {d + "/missing/scene.so",
       "--scene '" + d + "/missing/scene.so': no folder '" + d + "/missing'"},
      {d + "/file/scene.so", "--scene '" + d + "/file/scene.so': '" + d + "/file' is not a folder"},
      {d + "/file/sub/scene.so",
       "--scene '" + d + "/file/sub/scene.so': folder '" + d + "/file/sub': Not a directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(emulator::scene_path_problem(c.path), c.problem) << c.path;
  }
  // As the command line sees it.
  const std::string folder = d + "/folder";
  const auto parsed = parse({"--scene", folder.c_str()});
  EXPECT_EQ(parsed.action, Action::usage_error);
  EXPECT_EQ(parsed.error, "--scene '" + folder + "' is a directory, not a file");
  fs::remove_all(dir);
}

TEST(Options, frames_too_large_for_the_scale_name_the_largest_that_fits) {
  struct Case {
    std::vector<const char*> arguments;
    int width, height;
    std::string problem;
  };
  const std::string at_16 =
      "frames of a 2048 x 2048 display at scale 16 would be 32768 x 32768 pixels, more than "
      "268435456 in all; --scale 8 is the largest that fits";
  const Case cases[] = {
      {{"--headless", "--ticks", "1", "--frames", "out", "--scale", "16"}, 2048, 2048, at_16},
      {{"--headless", "--ticks", "1", "--record", "a.gif", "--scale", "16"}, 2048, 2048, at_16},
      {{"--record", "a.gif", "--scale", "16"}, 2048, 2048, at_16},  // in the window
      {{"--headless", "--ticks", "1", "--frames", "out", "--scale", "8"}, 2048, 2048, ""},
      {{"--headless", "--ticks", "1", "--frames", "out", "--scale", "16"}, 400, 300, ""},
      {{"--scale", "16"}, 2048, 2048, ""},  // a window without a recording writes no frames
  };
  for (const Case& c : cases) {
    const auto parsed = parse(c.arguments);
    ASSERT_EQ(parsed.action, Action::run) << parsed.error;
    EXPECT_EQ(emulator::frame_scale_problem(parsed.options, c.width, c.height), c.problem)
        << c.width << " x " << c.height << " with " << c.arguments.size() << " arguments";
  }
}

}  // namespace
