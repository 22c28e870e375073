// The shell commands that the README's "Preview your own drawing code",
// docs/scenes.md and the README's headless commands give a newcomer, run
// verbatim and in order from one empty folder, as a person would type them: those that open a
// window under a private X server, the others to completion.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/x11_session.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string source_dir = MONO_SOURCE_DIR;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Step {
  std::string line;
  std::string where;  // file and line, for the failure message
};

// The lines of the ```sh blocks of `text` from `from` up to `to` (npos: the
// end), without blank lines.
void sh_lines(const std::string& text, const std::string& file, std::size_t from, std::size_t to,
              std::vector<Step>& steps) {
  std::istringstream lines(text.substr(from, to == std::string::npos ? to : to - from));
  int number =
      static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(from), '\n'));
  bool in_block = false;
  std::string line;
  while (std::getline(lines, line)) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block && line == "```sh";
      continue;
    }
    if (in_block && line.find_first_not_of(' ') != std::string::npos) {
      steps.push_back({line, file + ":" + std::to_string(number)});
    }
  }
}

std::vector<Step> documented_steps() {
  std::vector<Step> steps;
  const std::string readme = read_text(source_dir + "/README.md");
  const std::size_t section = readme.find("\n## Preview your own drawing code\n");
  if (section == std::string::npos) return steps;
  sh_lines(readme, "README.md", section, readme.find("\n## ", section + 1), steps);
  const std::string scenes = read_text(source_dir + "/docs/scenes.md");
  sh_lines(scenes, "docs/scenes.md", 0, std::string::npos, steps);
  // The README's headless commands, with the preview on PATH as installed.
  const std::size_t frames = readme.find("\n## Frames and golden tests\n");
  if (frames != std::string::npos) {
    sh_lines(readme, "README.md", frames, readme.find("\n## ", frames + 1), steps);
  }
  return steps;
}

// What a step that opens a window shows: its title and, where the line
// gives a scale, its size.
struct WindowWanted {
  std::string title;
  bool title_prefix = false;  // on a panel, its state follows the title
  int width = 0;              // 0: any
  int height = 0;
};

bool opens_window(const std::string& line, WindowWanted& wanted) {
  const bool preview = line.find("mono-preview") != std::string::npos &&
                       line.find("--headless") == std::string::npos;
  const bool target = line.find("_preview") != std::string::npos;
  if (!preview && !target) return false;
  const bool scene = target || line.find("--scene") != std::string::npos;
  wanted.title = scene ? "example_scene.so - mono preview" : "0.5Hz Update Emulator";
  wanted.title_prefix = line.find("--panel") != std::string::npos;
  const std::size_t scale = line.find("--scale");
  if (scene && scale != std::string::npos) {
    const int n = std::atoi(line.c_str() + scale + 8);
    wanted.width = 400 * n;
    wanted.height = 300 * n;
  }
  return true;
}

// `text` for the inside of a single-quoted shell word.
std::string single_quoted(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out;
}

// A window that goes away while it is looked at is an error to the server.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// What every step runs with: $MONO, the preview on PATH as an installed one
// would be, and a make that runs the tests handing down no job slots.
const std::string environment = "unset MAKEFLAGS MFLAGS MAKELEVEL; export MONO='" + source_dir +
                                "' CMAKE_BUILD_PARALLEL_LEVEL=4 ASAN_OPTIONS=detect_leaks=0; "
                                "export PATH=\"$MONO/build/release:$PATH\"; ";

TEST(DocumentedSteps, the_readme_and_scene_page_steps_work_verbatim_from_an_empty_folder) {
  const std::vector<Step> steps = documented_steps();
  ASSERT_GE(steps.size(), 5u) << "the README's five steps at least";
  EXPECT_NE(steps[1].line.find("cp -r"), std::string::npos) << "step 2 copies the whole example";

  const fs::path dir =
      fs::path(testing::TempDir()) / ("documented_steps_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  x11_session::VirtualServer server;
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  Display* display = XOpenDisplay(server.display_name().c_str());
  ASSERT_NE(display, nullptr);
  XSetErrorHandler(ignore_x_error);

  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.where + ": " + step.line);
    const std::string log = (dir / ("step-" + std::to_string(++index) + ".log")).string();
    WindowWanted wanted;
    if (!opens_window(step.line, wanted)) {
      const std::string command = environment + "cd '" + dir.string() + "' && bash -e -c '" +
                                  single_quoted(step.line) + "' > '" + log + "' 2>&1 < /dev/null";
      const int status = std::system(command.c_str());
      ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_text(log);
      continue;
    }
    // A debugger is told to run the program; everything else reads nothing.
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    if (step.line.rfind("gdb ", 0) == 0) {
      ASSERT_EQ(write(input[1], "run\n", 4), 4);
    }
    close(input[1]);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t child =
        x11_session::spawn("/bin/bash", server.display_name(), {}, input[0], out, out,
                           {"-c", environment + "cd '" + dir.string() + "' && exec " + step.line});
    close(input[0]);
    close(out);
    ASSERT_GT(child, 0);
    // Looked for while the step runs, for two minutes at most.
    Window window = 0;
    int status = -1;
    for (int second = 0; window == 0 && status == -1 && second < 120; ++second) {
      window = x11_session::find_window(display, wanted.title, 1s, wanted.title_prefix);
      int raw = 0;
      if (window == 0 && waitpid(child, &raw, WNOHANG) == child) status = raw;
    }
    EXPECT_NE(window, 0u) << "no window titled \"" << wanted.title << "\"; " << read_text(log);
    if (window != 0 && wanted.width != 0) {
      XWindowAttributes attributes;
      ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
      EXPECT_EQ(attributes.width, wanted.width);
      EXPECT_EQ(attributes.height, wanted.height);
    }
    if (window != 0) x11_session::request_close(display, window);
    if (status == -1) status = x11_session::wait_for_exit(child, 20s);
    if (status == -1) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "raw status " << status << "; " << read_text(log);
    // The next window may have the same title: wait until this one is gone.
    XWindowAttributes attributes;
    for (int i = 0; window != 0 && i < 250 && XGetWindowAttributes(display, window, &attributes);
         ++i) {
      usleep(20000);
    }
  }
  XCloseDisplay(display);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
