// Scenes in the real window, under a private X server: the example project
// built out of the tree, pixel-exact frames at several scales and in every
// theme, the border on resize, live reload, failing scenes, input, usage
// errors and the idle cost.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "preview/scene/layout.h"
#include "preview/scene/theme.h"
#include "renderer/low_level_renderer.h"
#include "tests/termios_compare.h"
#include "tools/picture_frames.h"
#include "tools/x11_session.h"

// After the test framework, whose names the X headers' macros would clash with.
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string preview_path = PREVIEW_PATH;

// Runs a shell command line; true when it succeeds. Its output goes to `log`.
bool run(const std::string& command, const std::string& log) {
  const std::string line = command + " > '" + log + "' 2>&1";
  const int status = std::system(line.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh directory for one test.
std::string work_dir(const std::string& name) {
  const fs::path dir =
      fs::path(testing::TempDir()) / ("scene_window_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

// Copies examples/scene to `dir`/scene, configures it against this build
// (as an installed package would be found) and builds it. The path of the
// built scene, or empty (the log says why).
std::string build_example(const std::string& dir) {
  const std::string source = dir + "/scene";
  fs::copy(std::string(MONO_SOURCE_DIR) + "/examples/scene", source,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const std::string cmake = CMAKE_COMMAND_PATH;
  if (!run(cmake + " -S " + source + " -B " + source + "/build -G Ninja -DCMAKE_CXX_COMPILER=" +
               CXX_COMPILER + " -DCMAKE_PREFIX_PATH=" + MONO_BUILD_DIR,
           dir + "/configure.log") ||
      !run(cmake + " --build " + source + "/build", dir + "/build.log")) {
    ADD_FAILURE() << read_text(dir + "/configure.log") << read_text(dir + "/build.log");
    return {};
  }
  return source + "/build/example_scene.so";
}

// The example scene built once for the tests that only show it.
const std::string& example_scene() {
  static const std::string path = build_example(work_dir("example"));
  return path;
}

// A scene loaded into this process, to know what the window must show.
class LocalScene {
 public:
  explicit LocalScene(const std::string& path) {
    // A copy of its own: a rebuilt file under a path loaded before would
    // not be loaded again.
    static int copies = 0;
    copy = testing::TempDir() + "local_scene_" + std::to_string(getpid()) + "_" +
           std::to_string(++copies) + ".so";
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      ADD_FAILURE() << dlerror();
      return;
    }
    draw_function =
        reinterpret_cast<void (*)(LowLevelRenderer&, int)>(dlsym(handle, "mono_scene_draw"));
    auto size = reinterpret_cast<void (*)(int*, int*)>(dlsym(handle, "mono_scene_size"));
    if (size != nullptr) size(&width, &height);
  }
  ~LocalScene() {
    if (handle != nullptr) dlclose(handle);
    std::remove(copy.c_str());
  }

  std::vector<std::uint8_t> draw(int tick) const {
    std::vector<std::uint8_t> frame(preview::packed_frame_bytes(width, height), 0);
    LowLevelRenderer renderer(frame.data(), width, height);
    if (draw_function != nullptr) draw_function(renderer, tick);
    return frame;
  }
  template <typename... Args>
  void call(const char* name, Args... args) const {
    auto function = reinterpret_cast<void (*)(Args...)>(dlsym(handle, name));
    ASSERT_NE(function, nullptr) << name;
    function(args...);
  }

  int width = 400;
  int height = 300;

 private:
  std::string copy;
  void* handle = nullptr;
  void (*draw_function)(LowLevelRenderer&, int) = nullptr;
};

// What the window shows for `frame` at `scale` in `theme`, as 0xRRGGBB.
std::vector<std::uint32_t> expected_pixels(const std::vector<std::uint8_t>& frame, int width,
                                           int height, const preview::Theme& theme, int scale,
                                           bool grid = false) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * scale * height * scale) * 4);
  preview::expand_frame_scaled(frame.data(), width, height, theme, scale, grid, rgba.data());
  std::vector<std::uint32_t> rgb(rgba.size() / 4);
  for (std::size_t p = 0; p < rgb.size(); ++p) {
    rgb[p] = static_cast<std::uint32_t>(rgba[4 * p] << 16 | rgba[4 * p + 1] << 8 | rgba[4 * p + 2]);
  }
  return rgb;
}

std::uint32_t packed(preview::Rgb c) {
  return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
}

// A window that goes away while it is captured is an error to the server;
// the capture then fails and is tried again.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The emulator under a private X server, its standard error read as it
// comes, its standard input a pseudo-terminal.
class SceneWindow : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    display = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(ignore_x_error);
  }
  void TearDown() override {
    stop();
    if (display != nullptr) XCloseDisplay(display);
  }

  // Starts the emulator with `args` and waits for the window titled `title`.
  void start(const std::vector<std::string>& args, const std::string& title) {
    ASSERT_EQ(openpty(&terminal, &terminal_slave, nullptr, nullptr, nullptr), 0);
    tcgetattr(terminal_slave, &terminal_before);
    int err[2];
    int out[2];
    ASSERT_EQ(pipe(err), 0);
    ASSERT_EQ(pipe(out), 0);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    child = x11_session::spawn(preview_path, server.display_name(), {}, terminal_slave, out[1],
                               err[1], args);
    close(err[1]);
    close(out[1]);
    err_fd = err[0];
    out_fd = out[0];
    ASSERT_GT(child, 0);
    window = x11_session::find_window(display, title, 30s);
    ASSERT_NE(window, 0u) << "no window titled \"" << title << "\"; stderr: " << read_errors();
    // Wholly on the screen, or it cannot be captured.
    XMoveWindow(display, window, 0, 0);
    XFlush(display);
  }

  // Closes the window and checks that the emulator ended well.
  void stop() {
    if (child <= 0) return;
    const int status = finish(true);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "raw status " << status << "; stderr: " << errors;
  }

  // Waits for the emulator to end (asking the window to close first when
  // `ask`), tidies up and returns its raw wait status, -1 when it had to be
  // killed.
  int finish(bool ask) {
    if (ask && window != 0) x11_session::request_close(display, window);
    int status = x11_session::wait_for_exit(child, 10s);
    if (status == -1) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    // The next emulator's window has the same title: wait until this one is gone.
    const auto deadline = Clock::now() + 5s;
    XWindowAttributes attributes;
    while (window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    if (terminal_slave >= 0) {
      termios after{};
      tcgetattr(terminal_slave, &after);
      EXPECT_TRUE(same_attributes(after, terminal_before)) << "the terminal was not given back";
    }
    child = -1;
    window = 0;
    read_errors();
    close(err_fd);
    close(out_fd);
    close(terminal);
    close(terminal_slave);
    err_fd = out_fd = terminal = terminal_slave = -1;
    return status;
  }

  // Everything the emulator wrote to standard error so far.
  const std::string& read_errors() {
    char buffer[4096];
    ssize_t n;
    while (err_fd >= 0 && (n = read(err_fd, buffer, sizeof buffer)) > 0) {
      errors.append(buffer, static_cast<std::size_t>(n));
    }
    return errors;
  }

  // Waits until the emulator has printed `want` on standard output.
  bool wait_for_output(const std::string& want, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    do {
      char buffer[4096];
      ssize_t n;
      while ((n = read(out_fd, buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
      }
      if (output.find(want) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    } while (Clock::now() < deadline);
    return false;
  }

  // Waits until standard error holds a line starting with `start` after
  // what has been seen so far; returns that line, or empty.
  std::string wait_for_line(const std::string& start, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    do {
      read_errors();
      std::size_t from = seen;
      while (from < errors.size()) {
        const std::size_t end = errors.find('\n', from);
        if (end == std::string::npos) break;
        const std::string line = errors.substr(from, end - from);
        from = end + 1;
        if (line.rfind(start, 0) == 0) {
          seen = from;
          return line;
        }
      }
      std::this_thread::sleep_for(20ms);
    } while (Clock::now() < deadline);
    return {};
  }

  // Captures the window until it shows `want` (0xRRGGBB, the whole client
  // area); the number of differing pixels of the last capture on time-out.
  long wait_for_pixels(const std::vector<std::uint32_t>& want, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    long differing = -1;
    do {
      x11_session::Capture shot;
      const bool captured = x11_session::capture(display, window, shot);
      if (!captured || shot.rgb.size() != want.size()) {
        last_capture = captured ? std::to_string(shot.width) + " x " + std::to_string(shot.height)
                                : "no capture";
      }
      if (captured && shot.rgb.size() == want.size()) {
        differing = 0;
        for (std::size_t i = 0; i < want.size(); ++i) differing += shot.rgb[i] != want[i];
        if (differing == 0) return 0;
      }
      std::this_thread::sleep_for(20ms);
    } while (Clock::now() < deadline);
    if (differing == -1) ADD_FAILURE() << "last capture: " << last_capture;
    return differing;
  }

  // Waits until the window's title is `want`; the title it has then.
  std::string wait_for_title(const std::string& want, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::string title = x11_session::title(display, window);
    while (title != want && Clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
      title = x11_session::title(display, window);
    }
    return title;
  }

  // Sends the window a key (`detail` a key code) or button (`detail` a
  // button) event of `type`, as the window system would.
  void send_input(int type, unsigned detail, unsigned state = 0, int x = 0, int y = 0) {
    XEvent event{};
    event.xkey.type = type;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.x = x;
    event.xkey.y = y;
    event.xkey.state = state;
    event.xkey.same_screen = True;
    if (type == KeyPress || type == KeyRelease) {
      event.xkey.keycode = detail;
    } else {
      event.xbutton.button = detail;
    }
    const long masks[] = {0, 0, KeyPressMask, KeyReleaseMask, ButtonPressMask, ButtonReleaseMask};
    XSendEvent(display, window, True, masks[type], &event);
    XFlush(display);
  }

  void type(const std::string& text) {
    ASSERT_EQ(write(terminal, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  x11_session::VirtualServer server;
  Display* display = nullptr;
  Window window = 0;
  pid_t child = -1;
  int err_fd = -1;
  int out_fd = -1;
  std::string output;
  int terminal = -1;
  int terminal_slave = -1;
  termios terminal_before{};
  std::string errors;
  std::size_t seen = 0;
  std::string last_capture;
};

std::string title_of(const std::string& scene_path) {
  return fs::path(scene_path).filename().string() + " - mono preview";
}

// The period that keeps a scene at its first tick for the whole test.
const std::string frozen = "3600000";

TEST_F(SceneWindow, example_frames_are_pixel_exact_at_scale_1_and_3_and_with_the_grid) {
  const std::string& scene = example_scene();
  ASSERT_FALSE(scene.empty());
  const LocalScene local(scene);
  const auto frame = local.draw(1);
  struct Case {
    int scale;
    bool grid;
  };
  for (const Case c : {Case{1, false}, Case{3, false}, Case{4, true}}) {
    SCOPED_TRACE("scale " + std::to_string(c.scale) + (c.grid ? " with the grid" : ""));
    std::vector<std::string> args = {"--scene", scene,     "--tick",
                                     frozen,    "--scale", std::to_string(c.scale)};
    if (c.grid) args.push_back("--grid");
    start(args, title_of(scene));
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
    EXPECT_EQ(attributes.width, local.width * c.scale);
    EXPECT_EQ(attributes.height, local.height * c.scale);
    EXPECT_EQ(wait_for_pixels(expected_pixels(frame, local.width, local.height,
                                              preview::default_theme(), c.scale, c.grid),
                              10s),
              0);
    EXPECT_EQ(wait_for_line("scene " + scene + ": loaded, 400 x 300", 1s).empty(), false)
        << read_errors();
    stop();
  }
}

TEST_F(SceneWindow, every_theme_shows_its_two_colours) {
  const std::string& scene = example_scene();
  ASSERT_FALSE(scene.empty());
  const LocalScene local(scene);
  const auto frame = local.draw(1);
  for (const preview::Theme& theme : preview::themes()) {
    SCOPED_TRACE(theme.name);
    start({"--scene", scene, "--tick", frozen, "--theme", theme.name, "--scale", "1"},
          title_of(scene));
    EXPECT_EQ(wait_for_pixels(expected_pixels(frame, local.width, local.height, theme, 1), 10s), 0);
    stop();
  }
}

TEST_F(SceneWindow, a_resized_window_keeps_whole_pixels_centred_in_the_border) {
  const std::string& scene = example_scene();
  ASSERT_FALSE(scene.empty());
  const LocalScene local(scene);
  const auto frame = local.draw(1);
  const preview::Theme& theme = *preview::find_theme("paper");
  start({"--scene", scene, "--tick", frozen, "--theme", "paper"}, title_of(scene));
  struct Size {
    int width, height;
  };
  // 900 x 700 fits scale 2 (2.25 x 2.33); 1300 x 650 fits only scale 2 too
  // (3.25 x 2.17); 1300 x 950 fits scale 3.
  for (const Size size : {Size{900, 700}, Size{1300, 650}, Size{1300, 950}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(size.width),
                      static_cast<unsigned>(size.height));
    XFlush(display);
    const preview::Layout layout =
        preview::fit_display(size.width, size.height, local.width, local.height);
    const auto inside = expected_pixels(frame, local.width, local.height, theme, layout.scale);
    std::vector<std::uint32_t> want(static_cast<std::size_t>(size.width * size.height),
                                    packed(theme.border));
    for (int y = 0; y < layout.height; ++y) {
      for (int x = 0; x < layout.width; ++x) {
        want[static_cast<std::size_t>((layout.y + y) * size.width + layout.x + x)] =
            inside[static_cast<std::size_t>(y * layout.width + x)];
      }
    }
    EXPECT_EQ(wait_for_pixels(want, 10s), 0);
  }
}

TEST_F(SceneWindow, an_uncovered_window_is_repainted_though_its_frame_did_not_change) {
  const std::string& scene = example_scene();
  ASSERT_FALSE(scene.empty());
  const LocalScene local(scene);
  const auto want =
      expected_pixels(local.draw(1), local.width, local.height, preview::default_theme(), 2);
  start({"--scene", scene, "--tick", frozen, "--scale", "2"}, title_of(scene));
  ASSERT_EQ(wait_for_pixels(want, 10s), 0);
  // Another window over it, then away again: the server keeps nothing of
  // what was under it.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x00FF00;
  const Window cover = XCreateWindow(
      display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(2 * local.width),
      static_cast<unsigned>(2 * local.height), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  std::this_thread::sleep_for(200ms);
  XDestroyWindow(display, cover);
  XSync(display, False);
  EXPECT_EQ(wait_for_pixels(want, 2s), 0);
}

TEST_F(SceneWindow, typed_commands_keys_and_clicks_reach_the_scene_at_scale_3) {
  const std::string& scene = example_scene();
  ASSERT_FALSE(scene.empty());
  const LocalScene local(scene);
  const auto& mono = preview::default_theme();
  start({"--scene", scene, "--tick", frozen, "--scale", "3"}, title_of(scene));
  ASSERT_EQ(
      wait_for_pixels(expected_pixels(local.draw(1), local.width, local.height, mono, 3), 10s), 0);

  // A command line: printed first, then the scene draws the new text.
  type("text typed on the terminal\n");
  EXPECT_TRUE(wait_for_output("Command entered: text typed on the terminal\n", 5s)) << output;
  local.call("mono_scene_command", "text typed on the terminal");
  EXPECT_EQ(wait_for_pixels(expected_pixels(local.draw(1), local.width, local.height, mono, 3), 5s),
            0)
      << "after the command";

  // The i key inverts the picture.
  send_input(KeyPress, XKeysymToKeycode(display, XK_i));
  send_input(KeyRelease, XKeysymToKeycode(display, XK_i));
  local.call("mono_scene_key", static_cast<int>('i'), true);
  EXPECT_EQ(wait_for_pixels(expected_pixels(local.draw(1), local.width, local.height, mono, 3), 5s),
            0)
      << "after the key";

  // A click on screen pixel (3 * 50 + 2, 3 * 40 + 1) is display pixel (50, 40).
  send_input(ButtonPress, Button1, 0, 3 * 50 + 2, 3 * 40 + 1);
  send_input(ButtonRelease, Button1, 0, 3 * 50 + 2, 3 * 40 + 1);
  local.call("mono_scene_click", 50, 40, 0);
  EXPECT_EQ(wait_for_pixels(expected_pixels(local.draw(1), local.width, local.height, mono, 3), 5s),
            0)
      << "after the click";
}

// Writes `bytes` to `path` in place, in two parts with a pause between, as a
// slow linker would.
void write_slowly(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  out.flush();
  std::this_thread::sleep_for(150ms);
  out.write(bytes.data() + bytes.size() / 2,
            static_cast<std::streamsize>(bytes.size() - bytes.size() / 2));
}

TEST_F(SceneWindow, a_rebuilt_scene_is_drawing_within_1_s_of_the_build_ending) {
  const std::string dir = work_dir("reload");
  const std::string scene = build_example(dir);
  ASSERT_FALSE(scene.empty());
  const auto& mono = preview::default_theme();
  std::vector<std::uint32_t> before;
  {
    const LocalScene local(scene);
    before = expected_pixels(local.draw(1), local.width, local.height, mono, 1);
  }
  start({"--scene", scene, "--tick", frozen, "--scale", "1"}, title_of(scene));
  ASSERT_EQ(wait_for_pixels(before, 10s), 0);
  ASSERT_FALSE(wait_for_line("scene " + scene + ": loaded", 1s).empty());

  // Change what it says, rebuild it while the window runs.
  const std::string source = dir + "/scene/scene.cpp";
  std::string code = read_text(source);
  const std::string old_text = "Hello from your scene";
  ASSERT_NE(code.find(old_text), std::string::npos);
  code.replace(code.find(old_text), old_text.size(), "Rebuilt while you watched");
  { std::ofstream(source) << code; }
  ASSERT_TRUE(run(std::string(CMAKE_COMMAND_PATH) + " --build " + dir + "/scene/build",
                  dir + "/rebuild.log"))
      << read_text(dir + "/rebuild.log");
  const auto built = Clock::now();
  const LocalScene rebuilt(scene);
  const auto after = expected_pixels(rebuilt.draw(1), rebuilt.width, rebuilt.height, mono, 1);
  ASSERT_NE(after, before);
  EXPECT_EQ(wait_for_pixels(after, 5s), 0);
  const auto reload_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - built).count();
  EXPECT_LT(reload_ms, 1000) << "from the end of the build to the new frame";
  EXPECT_FALSE(wait_for_line("scene " + scene + ": loaded", 1s).empty()) << read_errors();
  RecordProperty("reload_ms", static_cast<int>(reload_ms));
  std::printf("reload: the new frame was in the window %lld ms after the build ended\n",
              static_cast<long long>(reload_ms));
}

TEST_F(SceneWindow, a_failing_scene_leaves_the_last_good_frame_and_the_next_good_build_shows) {
  const std::string path = work_dir("failures") + "/scene.so";
  const std::string good[2] = {read_text(scene_pattern_1_PATH), read_text(scene_pattern_2_PATH)};
  const std::string title = title_of(path);
  const std::string failed_title = title + " (scene failed)";
  const auto& mono = preview::default_theme();
  auto frame_of = [&](const char* library) {
    const LocalScene local(library);
    return expected_pixels(local.draw(1), local.width, local.height, mono, 1);
  };
  const std::string line_start = "scene " + path + ": ";

  // It starts with a scene that crashes on its third tick.
  write_slowly(path, read_text(scene_segfault_PATH));
  start({"--scene", path, "--tick", "100", "--scale", "1"}, title);
  EXPECT_EQ(wait_for_line(line_start, 5s), line_start + "loaded, 400 x 300");
  EXPECT_EQ(wait_for_line(line_start, 5s),
            line_start + "crashed: segmentation fault (SIGSEGV) in mono_scene_draw (tick 3)");
  // The window fits the frame exactly: the title alone says it failed.
  std::vector<std::uint32_t> last_good = frame_of(scene_segfault_PATH);

  struct Case {
    const char* name;
    std::string bytes;
    std::string cause;
    const char* draws;  // the library whose first frames show before it fails, if any
  };
  const std::string library = good[0];
  const Case cases[] = {
      {"abort", read_text(scene_abort_PATH), "crashed: abort (SIGABRT) in mono_scene_draw",
       scene_abort_PATH},
      {"exception", read_text(scene_exception_PATH),
       "crashed: exception std::runtime_error in mono_scene_draw (tick ", scene_exception_PATH},
      {"hang", read_text(scene_hang_PATH), "hung: tick ", scene_hang_PATH},
      {"no draw", read_text(scene_no_draw_PATH), "has no mono_scene_draw", nullptr},
      {"wrong version", read_text(scene_wrong_version_PATH),
       "was built for scene interface version 999", nullptr},
      {"truncated", library.substr(0, library.size() / 2), "truncated (", nullptr},
      {"text file", "just some text\n", "not a shared library (no ELF header)", nullptr},
  };
  int next_good = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window kept the last good frame and says the scene failed.
    EXPECT_EQ(wait_for_pixels(last_good, 5s), 0);
    EXPECT_EQ(wait_for_title(failed_title, 2s), failed_title);

    // The next good build shows.
    write_slowly(path, good[next_good]);
    EXPECT_EQ(wait_for_line(line_start, 5s), line_start + "loaded, 400 x 300");
    last_good = frame_of(next_good == 0 ? scene_pattern_1_PATH : scene_pattern_2_PATH);
    EXPECT_EQ(wait_for_pixels(last_good, 5s), 0);
    EXPECT_EQ(wait_for_title(title, 2s), title);
    next_good = 1 - next_good;

    // Then this one fails.
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes; }
    if (c.draws != nullptr) {
      EXPECT_EQ(wait_for_line(line_start, 5s), line_start + "loaded, 400 x 300");
      last_good = frame_of(c.draws);
    }
    const std::string line = wait_for_line(line_start, 5s);
    EXPECT_EQ(line.rfind(line_start + c.cause, 0), 0u) << line;
  }
  EXPECT_EQ(wait_for_pixels(last_good, 5s), 0);
  EXPECT_EQ(wait_for_title(failed_title, 2s), failed_title);
  EXPECT_EQ(wait_for_line(line_start, 500ms), "") << "no more lines";
  // The terminal is still the emulator's command line.
  termios now{};
  tcgetattr(terminal_slave, &now);
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);
  type("still here\n");
  EXPECT_TRUE(wait_for_output("Command entered: still here\n", 5s)) << output;
}

// What a window of `width` x `height` shows: `inside` (the display as
// laid out) in the border, and the band that marks a failed scene.
std::vector<std::uint32_t> in_window(const std::vector<std::uint32_t>& inside,
                                     const preview::Layout& layout, int width, int height,
                                     const preview::Theme& theme,
                                     const std::vector<preview::Rect>& band = {}) {
  std::vector<std::uint32_t> want(static_cast<std::size_t>(width * height), packed(theme.border));
  for (const preview::Rect& r : band) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        want[static_cast<std::size_t>(y * width + x)] = packed(preview::failure_colour);
      }
    }
  }
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      want[static_cast<std::size_t>((layout.y + y) * width + layout.x + x)] =
          inside[static_cast<std::size_t>(y * layout.width + x)];
    }
  }
  return want;
}

TEST_F(SceneWindow, a_failed_scene_is_marked_by_a_band_in_the_border_but_not_over_the_frame) {
  const std::string path = work_dir("band") + "/scene.so";
  const std::string title = title_of(path);
  const std::string line_start = "scene " + path + ": ";
  const auto& mono = preview::default_theme();
  auto frame_of = [&](const char* library) {
    const LocalScene local(library);
    return expected_pixels(local.draw(1), local.width, local.height, mono, 1);
  };
  write_slowly(path, read_text(scene_segfault_PATH));
  start({"--scene", path, "--tick", "100", "--scale", "1"}, title);
  EXPECT_EQ(wait_for_line(line_start + "crashed", 5s).empty(), false) << read_errors();
  ASSERT_EQ(wait_for_title(title + " (scene failed)", 2s), title + " (scene failed)");

  // A border of 20 pixels around the frame: the band lies in it, the frame
  // keeps the last good picture.
  const int width = 440;
  const int height = 340;
  XMoveResizeWindow(display, window, 0, 0, width, height);
  XFlush(display);
  const preview::Layout layout = preview::fit_display(width, height, 400, 300);
  const std::vector<preview::Rect> band = preview::failure_band(width, height, layout);
  ASSERT_EQ(band.size(), 4u);
  EXPECT_EQ(wait_for_pixels(
                in_window(frame_of(scene_segfault_PATH), layout, width, height, mono, band), 10s),
            0);

  // A good build clears it.
  write_slowly(path, read_text(scene_pattern_1_PATH));
  EXPECT_EQ(wait_for_line(line_start, 5s), line_start + "loaded, 400 x 300");
  EXPECT_EQ(
      wait_for_pixels(in_window(frame_of(scene_pattern_1_PATH), layout, width, height, mono), 10s),
      0);
  EXPECT_EQ(wait_for_title(title, 2s), title);
}

TEST_F(SceneWindow, without_scale_a_scene_opens_at_the_scale_that_fits_and_the_keys_change_it) {
  const std::string path = work_dir("scale_keys") + "/scene.so";
  fs::copy_file(scene_small_PATH, path);
  const LocalScene small(scene_small_PATH);
  ASSERT_EQ(small.width, 128);
  const auto frame = small.draw(1);
  const auto& mono = preview::default_theme();
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  const int fitted = preview::automatic_scale(screen_width, screen_height, 128, 64);
  const int largest = preview::scale_within(screen_width, screen_height, 128, 64);
  ASSERT_GT(fitted, 2) << "a screen of " << screen_width << " x " << screen_height;
  ASSERT_LT(fitted, largest);
  start({"--scene", path, "--tick", frozen}, title_of(path));
  EXPECT_EQ(wait_for_pixels(expected_pixels(frame, 128, 64, mono, fitted), 10s), 0);
  EXPECT_EQ(read_errors().find("vertical sync"), std::string::npos) << errors;

  // Waits until the window is `scale` times the display, and checks that it
  // lies on the screen.
  auto expect_scale = [&](int scale, int display_width, int display_height) {
    const auto deadline = Clock::now() + 5s;
    XWindowAttributes a{};
    while (XGetWindowAttributes(display, window, &a) != 0 &&
           (a.width != display_width * scale || a.height != display_height * scale) &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(a.width, display_width * scale);
    EXPECT_EQ(a.height, display_height * scale);
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= screen_width &&
                a.y + a.height <= screen_height)
        << a.width << " x " << a.height << " at " << a.x << ", " << a.y;
  };
  auto press = [&](KeySym key) {
    send_input(KeyPress, XKeysymToKeycode(display, key));
    send_input(KeyRelease, XKeysymToKeycode(display, key));
  };
  struct Step {
    KeySym key;
    int scale;
  };
  const Step steps[] = {
      {XK_minus, fitted - 1}, {XK_KP_Subtract, fitted - 2}, {XK_plus, fitted - 1},
      {XK_equal, fitted},     {XK_KP_Add, fitted + 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(XKeysymToString(step.key));
    press(step.key);
    expect_scale(step.scale, 128, 64);
  }
  EXPECT_EQ(wait_for_pixels(expected_pixels(frame, 128, 64, mono, fitted + 1), 5s), 0);

  // Near the screen's far corner, a larger window comes back onto it; it
  // grows no larger than the screen.
  XMoveWindow(display, window, screen_width - 100, screen_height - 100);
  XFlush(display);
  for (int scale = fitted + 2; scale <= largest + 1; ++scale) {
    SCOPED_TRACE("+ to scale " + std::to_string(scale));
    press(XK_plus);
    expect_scale(std::min(scale, largest), 128, 64);
  }
  press(XK_0);
  expect_scale(fitted, 128, 64);
  EXPECT_EQ(wait_for_pixels(expected_pixels(frame, 128, 64, mono, fitted), 5s), 0);

  // A scene of another size takes the scale that fits it.
  const std::string line_start = "scene " + path + ": ";
  ASSERT_FALSE(wait_for_line(line_start + "loaded, 128 x 64", 1s).empty()) << errors;
  write_slowly(path, read_text(scene_pattern_1_PATH));
  EXPECT_EQ(wait_for_line(line_start, 5s), line_start + "loaded, 400 x 300");
  expect_scale(preview::automatic_scale(screen_width, screen_height, 400, 300), 400, 300);
}

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the emulator with `args` until it ends (10 s at most).
Finished run_emulator(const std::vector<std::string>& args, const std::string& display) {
  Finished result;
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return result;
  const pid_t child = x11_session::spawn(preview_path, display, {}, -1, out[1], err[1], args);
  close(out[1]);
  close(err[1]);
  for (auto [fd, text] : {std::pair{out[0], &result.out}, std::pair{err[0], &result.err}}) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
      text->append(buffer, static_cast<std::size_t>(n));
    close(fd);
  }
  const int status = x11_session::wait_for_exit(child, 10s);
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  } else if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  return result;
}

TEST_F(SceneWindow, usage_errors_are_one_line_and_the_usage_with_status_2_and_no_window) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"extra"},
      {"--scale"},
      {"--scale", "0"},
      {"--scale", "17"},
      {"--scale", "two"},
      {"--theme", "green"},
      {"--theme"},
      {"--grid=on"},
      {"--tick", "100"},
      {"--scene"},
      {"--scene", "a.so", "--tick", "0"},
      {"--scale", "2", "--scale", "3"},
      {"--grid", "--scale", "3"},
      {"--grid", "--headless", "--ticks", "1", "--frames", testing::TempDir()},
      {"--scene", testing::TempDir()},
      {"--scene", testing::TempDir() + "no-such-folder/scene.so"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    const Finished result = run_emulator(args, server.display_name());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("mono-preview: ", 0), 0u) << result.err;
    const std::size_t first_line_end = result.err.find('\n');
    EXPECT_EQ(result.err.compare(first_line_end + 1, 20, "usage: mono-preview "), 0) << result.err;
  }
  EXPECT_EQ(x11_session::find_window(display, "0.5Hz Update Emulator", 0ms), 0u);

  const Finished help = run_emulator({"--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: mono-preview ", 0), 0u);
  EXPECT_EQ(help.err, "");
  const Finished version = run_emulator({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("mono-preview 0.", 0), 0u) << version.out;
}

// CPU time (user and system) of a process and its children, in clock ticks.
long cpu_ticks(pid_t pid) {
  long total = 0;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos) return -1;
  std::istringstream fields(text.substr(end_of_name + 2));
  std::string field;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) total += std::stol(field);  // utime, stime
  }
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  pid_t child;
  while (children >> child) total += cpu_ticks(child);
  return total;
}

TEST_F(SceneWindow, idle_it_takes_at_most_2_percent_of_a_core) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string title;
  };
  const Case cases[] = {
      {"the built-in picture", {}, "0.5Hz Update Emulator"},
      // A scene whose picture does not change: nothing to repaint.
      {"a still scene", {"--scene", scene_pattern_1_PATH}, title_of(scene_pattern_1_PATH)},
  };
  const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.args, c.title);
    std::this_thread::sleep_for(1500ms);  // past the start and the first ticks
    const long ticks_before = cpu_ticks(child);
    const auto wall_before = Clock::now();
    std::this_thread::sleep_for(5s);
    const long ticks = cpu_ticks(child) - ticks_before;
    const double seconds = std::chrono::duration<double>(Clock::now() - wall_before).count();
    const double percent = 100.0 * static_cast<double>(ticks) / ticks_per_second / seconds;
    EXPECT_LE(percent, 2.0);
    std::printf("idle: %s took %.2f %% of a core over %.1f s (%ld clock ticks)\n", c.name, percent,
                seconds, ticks);
    stop();
  }
}

TEST_F(SceneWindow, escape_and_ctrl_q_close_the_window_like_the_close_button) {
  struct Case {
    const char* name;
    KeySym key;
    unsigned state;
  };
  for (const Case c : {Case{"Escape", XK_Escape, 0}, Case{"Ctrl-Q", XK_q, ControlMask}}) {
    SCOPED_TRACE(c.name);
    start({}, "0.5Hz Update Emulator");
    // Once the first frame shows, the window takes input.
    std::vector<std::uint32_t> first;
    for (std::uint8_t grey : picture_frames::expected_window(false)) {
      first.push_back(grey == 255 ? 0xFFFFFFu : 0u);
    }
    ASSERT_EQ(wait_for_pixels(first, 10s), 0);
    send_input(KeyPress, XKeysymToKeycode(display, c.key), c.state);
    const int status = finish(false);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "raw status " << status;
  }
}

// The top-left `width` x `height` of a picture `picture_width` wide.
std::vector<std::uint32_t> top_left(const std::vector<std::uint32_t>& picture, int picture_width,
                                    int width, int height) {
  std::vector<std::uint32_t> part;
  for (int y = 0; y < height; ++y) {
    const auto row = picture.begin() + static_cast<std::ptrdiff_t>(y) * picture_width;
    part.insert(part.end(), row, row + width);
  }
  return part;
}

// Windows larger than the screen: what the screen shows of one, from its
// top-left corner at the screen's.
class LargeSceneWindow : public SceneWindow {
 protected:
  void SetUp() override {
    SceneWindow::SetUp();
    if (display == nullptr) return;
    screen_width = DisplayWidth(display, DefaultScreen(display));
    screen_height = DisplayHeight(display, DefaultScreen(display));
    screen = std::to_string(screen_width) + " x " + std::to_string(screen_height);
  }

  // Captures what the screen shows of the window until it is `want` (a
  // picture `want_width` wide); the number of differing pixels of the last
  // capture on time-out.
  long wait_for_shown(const std::vector<std::uint32_t>& want, int want_width,
                      std::chrono::milliseconds timeout) {
    const int width = std::min(screen_width, want_width);
    const int height =
        std::min(screen_height, static_cast<int>(want.size()) / std::max(want_width, 1));
    const std::vector<std::uint32_t> shown_part = top_left(want, want_width, width, height);
    const auto deadline = Clock::now() + timeout;
    long differing = -1;
    do {
      XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), AllPlanes, ZPixmap);
      if (image != nullptr) {
        differing = 0;
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            differing += (XGetPixel(image, x, y) & 0xFFFFFFul) !=
                         shown_part[static_cast<std::size_t>(y * width + x)];
          }
        }
        XDestroyImage(image);
        if (differing == 0) return 0;
      }
      std::this_thread::sleep_for(50ms);
    } while (Clock::now() < deadline);
    return differing;
  }

  // Waits until the window is the given size; the size it has then.
  std::string wait_for_size(int width, int height) {
    const auto deadline = Clock::now() + 5s;
    XWindowAttributes a{};
    while (XGetWindowAttributes(display, window, &a) != 0 &&
           (a.width != width || a.height != height) && Clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    return std::to_string(a.width) + " x " + std::to_string(a.height);
  }

  void press(KeySym key) {
    send_input(KeyPress, XKeysymToKeycode(display, key));
    send_input(KeyRelease, XKeysymToKeycode(display, key));
  }

  int screen_width = 0;
  int screen_height = 0;
  std::string screen;
};

TEST_F(LargeSceneWindow, a_2048_square_scene_at_scale_16_shows_whole_at_the_scale_that_fits) {
  const LocalScene largest(scene_largest_PATH);
  ASSERT_EQ(largest.width, 2048);
  ASSERT_EQ(largest.height, 2048);
  ASSERT_LT(screen_height, 2048) << "the screen must be too small for it even at scale 1";
  // Its diagonals cross the pieces it is drawn in.
  const auto frame = expected_pixels(largest.draw(1), 2048, 2048, preview::default_theme(), 1);
  start({"--scene", scene_largest_PATH, "--tick", frozen, "--scale", "16"},
        title_of(scene_largest_PATH));
  EXPECT_EQ(wait_for_line("mono-preview: ", 5s), "mono-preview: scale 16 does not fit on the " +
                                                     screen +
                                                     " screen; the window opens at scale 1");
  EXPECT_EQ(wait_for_size(2048, 2048), "2048 x 2048");
  EXPECT_EQ(wait_for_shown(frame, 2048, 10s), 0);

  // No larger, though the key asks for it.
  press(XK_plus);
  EXPECT_EQ(wait_for_line("mono-preview: ", 5s), "mono-preview: scale 2 does not fit on the " +
                                                     screen + " screen; scale 1 is the largest");
  EXPECT_EQ(wait_for_size(2048, 2048), "2048 x 2048");
  EXPECT_EQ(wait_for_shown(frame, 2048, 5s), 0);
}

TEST_F(LargeSceneWindow, a_scene_reloaded_at_2048_square_takes_the_scale_that_fits_and_says_so) {
  const std::string path = work_dir("to_largest") + "/scene.so";
  fs::copy_file(scene_small_PATH, path);
  const auto& mono = preview::default_theme();
  const LocalScene small(scene_small_PATH);
  const LocalScene largest(scene_largest_PATH);
  ASSERT_LE(128 * 8, screen_width);
  start({"--scene", path, "--tick", frozen, "--scale", "8"}, title_of(path));
  EXPECT_EQ(wait_for_pixels(expected_pixels(small.draw(1), 128, 64, mono, 8), 10s), 0);
  const std::string loaded = "scene " + path + ": loaded, ";
  ASSERT_EQ(wait_for_line(loaded, 1s), loaded + "128 x 64") << errors;

  write_slowly(path, read_text(scene_largest_PATH));
  EXPECT_EQ(wait_for_line(loaded, 5s), loaded + "2048 x 2048");
  EXPECT_EQ(wait_for_line("mono-preview: ", 5s),
            "mono-preview: the display is now 2048 x 2048: scale 8 does not fit on the " + screen +
                " screen; the window is at scale 1");
  EXPECT_EQ(wait_for_size(2048, 2048), "2048 x 2048");
  EXPECT_EQ(wait_for_shown(expected_pixels(largest.draw(1), 2048, 2048, mono, 1), 2048, 10s), 0);
}

// A screen wider than the window system takes a window.
class WideScreenWindow : public LargeSceneWindow {
 protected:
  WideScreenWindow() { server.set_screen("32767x400x24"); }
};

TEST_F(WideScreenWindow, no_window_is_wider_than_the_16384_pixels_the_window_system_takes) {
  const LocalScene wide(scene_wide_PATH);
  ASSERT_EQ(wide.width, 2048);
  ASSERT_EQ(wide.height, 16);
  ASSERT_GT(screen_width, 2048 * 9) << "the screen would take scale 9";
  start({"--scene", scene_wide_PATH, "--tick", frozen, "--scale", "16"}, title_of(scene_wide_PATH));
  EXPECT_EQ(
      wait_for_line("mono-preview: ", 5s),
      "mono-preview: scale 16 would make the window 32768 x 256 pixels, more than the 16384 a "
      "side it can have; the window opens at scale 8");
  EXPECT_EQ(wait_for_size(16384, 128), "16384 x 128");
  const auto frame = expected_pixels(wide.draw(1), 2048, 16, preview::default_theme(), 8);
  EXPECT_EQ(wait_for_pixels(frame, 10s), 0);

  press(XK_plus);
  EXPECT_EQ(wait_for_line("mono-preview: ", 5s),
            "mono-preview: scale 9 would make the window 18432 x 144 pixels, more than the 16384 a "
            "side it can have; scale 8 is the largest");
  EXPECT_EQ(wait_for_size(16384, 128), "16384 x 128");
  EXPECT_EQ(wait_for_pixels(frame, 5s), 0);
}

TEST_F(SceneWindow, a_recording_too_large_for_the_scale_is_refused_in_one_line_with_status_2) {
  const std::string gif = work_dir("record_too_large") + "/run.gif";
  const Finished run = run_emulator(
      {"--scene", scene_largest_PATH, "--scale", "16", "--record", gif}, server.display_name());
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.err, "scene " + std::string(scene_largest_PATH) +
                         ": loaded, 2048 x 2048\n"
                         "mono-preview: frames of a 2048 x 2048 display at scale 16 would be "
                         "32768 x 32768 pixels, more than 268435456 in all; --scale 8 is the "
                         "largest that fits\n");
  EXPECT_FALSE(fs::exists(gif));
}

}  // namespace
