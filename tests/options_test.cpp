// The preview program's command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emulator/options.h"

namespace {

using emulator::Action;

// Puts a program name in front, since the parser expects the layout of main's argv. The vector is
// taken by value so that the insertion leaves the caller's list, such as a row of a test table,
// unchanged. Strings passed through c_str() must outlive the call.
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
  // Tells the default scale of 1 apart from an explicit one. The difference matters for --grid,
  // which is accepted with a scene when no scale is given but refused with --scale=1.
  EXPECT_FALSE(parsed.options.scale_given);
  // The theme's name is a C string, so it is compared by its text and not by its address.
  EXPECT_STREQ(parsed.options.theme->name, "mono");
  EXPECT_FALSE(parsed.options.grid);
}

// The two spellings are mixed in one command line to show that an option taking its value from the
// next argument does not disturb the ones after it.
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
  // 3600000 is the last period accepted; the table of errors below has 3600001 refused.
  EXPECT_EQ(parse({"--scene", "s.so", "--tick", "3600000"}).options.tick_ms, 3600000);
  // After the equals sign the rest is taken as the value even if it starts with dashes, so a file
  // with such a name can still be given.
  EXPECT_EQ(parse({"--scene=--odd-name.so"}).options.scene, "--odd-name.so");
}

TEST(Options, help_and_version_win_wherever_they_are) {
  EXPECT_EQ(parse({"--help"}).action, Action::help);
  EXPECT_EQ(parse({"-h"}).action, Action::help);
  EXPECT_EQ(parse({"--scale", "2", "--help"}).action, Action::help);
  EXPECT_EQ(parse({"--version"}).action, Action::version);
  // Searching backwards from position 0 can match at the start alone, so a result of 0 means the
  // text begins with the program name and a space.
  EXPECT_EQ(emulator::version_text().rfind("mono-preview ", 0), 0u);
  EXPECT_NE(emulator::usage_text().find("--theme NAME"), std::string::npos);
  EXPECT_NE(emulator::usage_text().find("--panel NAME|FILE"), std::string::npos);
}

TEST(Options, every_bad_option_and_value_is_one_line_naming_it) {
  // The error is the complete expected text, so a change of wording, range, theme list or panel
  // list in the parser has to be repeated in this table.
  struct Case {
    std::vector<const char*> arguments;
    const char* error;
  };
  // Unknown names with two dashes are reported without their =value part, while -x, a bare word
  // and a lone -- count as unexpected arguments. Numbers are plain digits: a sign, a space, a
  // trailing letter or a value too big for 32 bits gets the same message as one out of range.
  // Later rows check options against each other, such as --tick without --scene or --panel-speed
  // without --panel. A flag given a value differs by option: --grid says it takes none,
  // --list-panels is reported as unknown.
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
      {{"--scene", "a.so", "--panel", "epd-9"},
       "--panel: panel 'epd-9' is neither a built-in panel (epd-4.2, epd-4.2-bwr, epd-2.9, "
       "epd-2.9-bwr, epd-2.13, epd-1.54, epd-7.5) nor a profile file"},
      {{"--scene", "a.so", "--panel", "epd-4.2", "--panel", "epd-2.9"},
       "--panel is given more than once"},
      {{"--scene", "a.so", "--panel", "epd-4.2", "--panel-speed", "0"},
       "--panel-speed: '0' is not a speed factor from 0.001 to 1000000"},
      {{"--scene", "a.so", "--panel", "epd-4.2", "--panel-speed=-2"},
       "--panel-speed: '-2' is not a speed factor from 0.001 to 1000000"},
      {{"--scene", "a.so", "--panel", "epd-4.2", "--full-every", "0"},
       "--full-every: '0' is not a number of partial refreshes from 1 to 1000000"},
      {{"--scene", "a.so", "--panel", "epd-4.2", "--rotate", "45"},
       "--rotate: '45' is not a rotation of 0, 90, 180 or 270 degrees"},
      {{"--scene", "a.so", "--panel", "epd-4.2", "--panel-log="},
       "--panel-log needs the path of a file"},
      {{"--list-panels=all"}, "unknown option '--list-panels'"},
      {{"--scene", "a.so", "--rotate", "90"}, "--rotate needs --panel"},
      {{"--scene", "a.so", "--panel-speed", "2"}, "--panel-speed needs --panel"},
      {{"--scene", "a.so", "--full-every", "2"}, "--full-every needs --panel"},
      {{"--headless", "--ticks", "2", "--panel-log", "a.csv"}, "--panel-log needs --panel"},
      {{"--panel", "epd-4.2"}, "--panel shows a scene on a panel and needs --scene"},
      {{"--headless", "--ticks", "2", "--scene", "a.so", "--panel", "epd-4.2"},
       "--headless needs --frames DIR, --record FILE.gif or --panel-log FILE"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse(c.arguments);
    // These checks do not stop the test, so one wrong row does not hide the others; the expected
    // message identifies the row.
    EXPECT_EQ(parsed.action, Action::usage_error) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(Options, a_panel_by_name_or_profile_file_with_its_options_and_the_paper_theme) {
  const auto parsed = parse({"--scene", "a.so", "--panel", "epd-2.9", "--panel-speed", "2.5",
                             "--full-every", "3", "--rotate=270", "--panel-log", "refreshes.csv"});
  ASSERT_EQ(parsed.action, Action::run) << parsed.error;
  const emulator::Options& o = parsed.options;
  // The panel is optional and is dereferenced below, so the test has to stop here if it is
  // missing.
  ASSERT_TRUE(o.panel);
  EXPECT_EQ(o.panel->name, "epd-2.9");
  EXPECT_EQ(o.panel->width, 128);
  // 2.5 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(o.panel_speed, 2.5);
  EXPECT_EQ(o.full_every, 3);
  EXPECT_EQ(o.rotation, preview::panel::Rotation::r270);
  EXPECT_EQ(o.panel_log, "refreshes.csv");
  EXPECT_STREQ(o.theme->name, "paper") << "e-paper's dark ink on light ground";
  // The paper theme is a default that comes with --panel, and a theme named on the command line
  // takes precedence over it.
  EXPECT_STREQ(
      parse({"--scene", "a.so", "--panel", "epd-4.2", "--theme", "mono"}).options.theme->name,
      "mono");
  // Without --panel nothing of it: the defaults.
  const emulator::Options plain = parse({"--scene", "a.so"}).options;
  EXPECT_FALSE(plain.panel);
  EXPECT_EQ(plain.panel_speed, 1);
  // The option itself accepts 1 to 1000000, so 0 cannot come from the command line and marks that
  // no number was given.
  EXPECT_EQ(plain.full_every, 0);
  EXPECT_EQ(plain.rotation, preview::panel::Rotation::r0);
  EXPECT_STREQ(plain.theme->name, "mono");
  // A log is output enough for a headless run.
  EXPECT_EQ(parse({"--headless", "--ticks", "2", "--scene", "a.so", "--panel", "epd-4.2",
                   "--panel-log", "a.csv"})
                .action,
            Action::run);
  // --list-panels wins wherever it is, as --help does.
  EXPECT_EQ(parse({"--list-panels"}).action, Action::list_panels);
  EXPECT_EQ(parse({"--scale", "2", "--list-panels"}).action, Action::list_panels);
  // The scale of 0 would be an error by itself, yet listing the panels still wins.
  EXPECT_EQ(parse({"--list-panels", "--scale", "0"}).action, Action::list_panels);

  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / "options_panel_file";
  fs::create_directories(dir);
  const std::string good = (dir / "mine.panel").string();
  const std::string bad = (dir / "bad.panel").string();
  // The stream is a temporary that is destroyed at the end of the statement, which flushes and
  // closes the file before parse reads it.
  std::ofstream(good) << "base = epd-2.9\nfull_ms = 900\n";
  std::ofstream(bad) << "width = 0\n";
  const auto from_file = parse({"--scene", "a.so", "--panel", good.c_str()});
  ASSERT_EQ(from_file.action, Action::run) << from_file.error;
  // The name comes from the file's name without its extension. The height of 296 is inherited from
  // the base panel, and full_ms is the value that the file itself sets.
  EXPECT_EQ(from_file.options.panel->name, "mine");
  EXPECT_EQ(from_file.options.panel->height, 296);
  EXPECT_EQ(from_file.options.panel->full_ms, 900);
  const auto refused = parse({"--scene", "a.so", "--panel", bad.c_str()});
  EXPECT_EQ(refused.action, Action::usage_error);
  // The message leads with the option, then the file, the line number 1 and the key. Just this
  // prefix is compared, which leaves the explanation after it free to change.
  EXPECT_EQ(refused.error.rfind("--panel: " + bad + ":1: width: ", 0), 0u) << refused.error;
  // The error must stay on one line even when it is passed on from the profile reader.
  EXPECT_EQ(refused.error.find('\n'), std::string::npos);
  fs::remove_all(dir);

  // The scene draws in the panel's own pixels, whatever the rotation.
  EXPECT_EQ(emulator::panel_size_problem(o, 128, 296), "");
  // The options in o carry a rotation of 270 degrees, and still the sides may not be swapped: 296
  // x 128 is refused for a panel of 128 x 296.
  EXPECT_EQ(emulator::panel_size_problem(o, 296, 128),
            "the scene's display is 296 x 128, the panel epd-2.9 is 128 x 296: give "
            "mono_scene_size the panel's size");
  // Without a panel there is no size to match, so even 1 x 1 is accepted.
  EXPECT_EQ(emulator::panel_size_problem(plain, 1, 1), "");
}

TEST(Options, the_grid_is_good_wherever_the_scale_can_reach_4) {
  // The first two rows give no scale, and the grid is accepted because the scale can still grow
  // while the window is open. A headless run has no such chance, so the last row has to name a
  // scale of at least 4; the same run without one is in the table of errors.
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
  // Removes what an interrupted run may have left behind. The cases rely on some paths being
  // absent, and a leftover folder named missing would change their result.
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  { std::ofstream(dir / "built.so") << "x"; }
  { std::ofstream(dir / "file") << "x"; }
  const std::string d = dir.string();
  // An empty problem means that the path is accepted.
  struct Case {
    std::string path;
    std::string problem;
  };
  // A path that does not exist is accepted as long as its folder does, because the scene may be
  // built later. The failures differ by what is in the way: the path is itself a folder, with or
  // without a trailing slash; its folder is absent; its folder is a regular file; or a regular
  // file sits higher up in the path, where the message ends with the system's own error text.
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
  // The named string folder keeps the characters alive while parse reads them through the pointer.
  const auto parsed = parse({"--scene", folder.c_str()});
  EXPECT_EQ(parsed.action, Action::usage_error);
  EXPECT_EQ(parsed.error, "--scene '" + folder + "' is a directory, not a file");
  fs::remove_all(dir);
}

// The size of the display is not known from the command line, so parsing succeeds for all these
// rows and the frame size is checked in a second step against a given width and height.
TEST(Options, frames_too_large_for_the_scale_name_the_largest_that_fits) {
  struct Case {
    std::vector<const char*> arguments;
    int width, height;
    std::string problem;
  };
  // 32768 x 32768 is 1073741824 pixels, four times the limit. At scale 8 the frames are 16384 x
  // 16384 = 268435456 pixels, exactly the limit, which is still allowed.
  const std::string at_16 =
      "frames of a 2048 x 2048 display at scale 16 would be 32768 x 32768 pixels, more than "
      "268435456 in all; --scale 8 is the largest that fits";
  // The limit concerns frames that are written, so the same scale and display pass in a plain
  // window but fail with --frames or --record. The 400 x 300 display at scale 16 gives 6400 x 4800
  // = 30720000 pixels, well below the limit.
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
    // Stops at a row that does not parse, since its options would say nothing about the frame
    // size.
    ASSERT_EQ(parsed.action, Action::run) << parsed.error;
    EXPECT_EQ(emulator::frame_scale_problem(parsed.options, c.width, c.height), c.problem)
        << c.width << " x " << c.height << " with " << c.arguments.size() << " arguments";
  }
}

}  // namespace
