// Frames out of the real window: headless frames equal what the window
// shows, screenshots save it as shown, and --record records it.
#include <gtest/gtest.h>
// After GoogleTest, whose names the X headers' macros would clash with.
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "preview/frames/png_file.h"
#include "tests/gif_decode.h"
#include "tests/recorded_files.h"
#include "tools/picture_frames.h"
#include "tools/x11_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using recorded_files::recorded_frames;
using recorded_files::temporaries_in;
using recorded_files::total_delay;

// Runs the emulator as a child process against a virtual X server and compares three views of its
// picture: headless PNG frames, the pixels of the live window, and the screenshots or GIFs it
// saves. A test opens the window through the fixture, waits until the expected pixels are on
// screen, then acts on the window and checks the exit status and the files left behind. The
// fixture's display, child and out carry the state between these steps, and their null or -1
// values tell TearDown what is already gone. Waiting for a known frame before acting keeps the
// tests in step with the ticks.
const std::string preview_path = PREVIEW_PATH;

// Runs the emulator headless (DISPLAY unset) and waits for it.
int run_headless(const std::vector<std::string>& args) {
  const pid_t pid = x11_session::spawn(preview_path, "", {}, -1, -1, -1, args);
  const int status = x11_session::wait_for_exit(pid, 60s);
  // A run that outlasts the 60 s and one ended by a signal both give -1, so a caller that expects
  // 0 fails on either.
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PNG file's pixels as 0xRRGGBB.
std::vector<std::uint32_t> png_pixels(const fs::path& path, int& width, int& height) {
  preview::png::RgbImage image;
  // On failure the result is empty and width and height keep the caller's values, so callers start
  // them at 0 and check the size.
  if (!preview::png::read_rgb(path.string(), image)) return {};
  width = image.width;
  height = image.height;
  std::vector<std::uint32_t> pixels;
  // The bound i + 2 stops before an incomplete last triple.
  for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
    // Bytes 0x12, 0x34, 0x56 become 0x120000 | 0x3400 | 0x56 = 0x123456; the shifts bind tighter
    // than the ors.
    pixels.push_back(static_cast<std::uint32_t>(image.pixels[i] << 16 | image.pixels[i + 1] << 8 |
                                                image.pixels[i + 2]));
  }
  return pixels;
}

// A window that is resized or goes away while it is captured is an error to
// the server; the capture then fails and is tried again.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// Gives a test its own directory, X server and connection, and at most one running emulator at a
// time. The helpers that open a window start the child; close_window and wait_for_end collect it
// again and reset child, so that TearDown has to deal with it only when a test stopped early.
class FramesWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process id keep tests and parallel runs apart. An id can come round
    // again, so leftovers of an earlier run are removed first; the tests count files here.
    dir = fs::path(testing::TempDir()) /
          ("frames-window-" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    // A fatal failure here skips the test body, but TearDown still runs, which is why it checks
    // each member before using it.
    ASSERT_TRUE(server.start(error)) << error;
    display = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(display, nullptr);
    // Xlib's default handler would end the whole test process at the first error. The handler is
    // set for the process, not for this connection.
    XSetErrorHandler(ignore_x_error);
  }
  void TearDown() override {
    // The check for a positive id matters: kill with -1 would signal every process it may reach. A
    // wait of 0 ms just asks whether the child has ended; if not, it is killed and then reaped so
    // that no zombie stays.
    if (child > 0 && x11_session::wait_for_exit(child, 0ms) == -1) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    if (out >= 0) close(out);
    if (display != nullptr) XCloseDisplay(display);
  }

  // Opens the window with `args`, its standard output on `out`.
  Window open_window(const std::vector<std::string>& args, const std::string& title) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return 0;
    child = x11_session::spawn(preview_path, server.display_name(), {}, -1, pipe_fds[1], -1, args);
    // The child has its own copy of the write end. With this one closed, reading `out` reaches end
    // of file when the child is gone.
    close(pipe_fds[1]);
    out = pipe_fds[0];
    const Window window = x11_session::find_window(display, title, 30s);
    // Wholly on the screen, or it cannot be captured.
    if (window != 0) XMoveWindow(display, window, 0, 0);
    // Xlib buffers requests, so without the flush the move might not reach the server before the
    // test starts waiting.
    XFlush(display);
    return window;
  }

  // Opens the built-in picture's window running `program` with `args`
  // (the emulator itself, or a shell that starts it), its standard output
  // and error on `out`. SIGHUP, SIGINT and SIGTERM have their default
  // action in it, whatever this process was started with; `ignored` is
  // ignored.
  Window open_recording_window(const std::vector<std::string>& args,
                               const std::string& program = preview_path, int ignored = 0) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return 0;
    struct Saved {
      int signal_number;
      void (*handler)(int);
    };
    std::vector<Saved> saved;
    // Ignored signals stay ignored across exec, so a test run started with SIGINT ignored would
    // pass that on to the emulator. The actions are therefore changed here before the spawn and
    // put back right after it.
    for (int signal_number : {SIGHUP, SIGINT, SIGTERM})
      saved.push_back({signal_number, signal(signal_number, SIG_DFL)});
    // `ignored` must not be one of the three signals above: it would be saved twice, and restoring
    // first to last would leave it at SIG_DFL.
    if (ignored != 0) saved.push_back({ignored, signal(ignored, SIG_IGN)});
    child =
        x11_session::spawn(program, server.display_name(), {}, -1, pipe_fds[1], pipe_fds[1], args);
    for (const Saved& s : saved) signal(s.signal_number, s.handler);
    close(pipe_fds[1]);
    out = pipe_fds[0];
    const Window window = x11_session::find_window(display, "0.5Hz Update Emulator", 30s);
    if (window != 0) XMoveWindow(display, window, 0, 0);
    XFlush(display);
    return window;
  }

  // Waits for the child to end; its raw status, -1 when it did not, and all
  // it said on `out`.
  int wait_for_end(std::string& said) {
    const int status = x11_session::wait_for_exit(child, 20s);
    // A child that has not ended keeps its id here, so that TearDown kills it.
    if (status != -1) child = -1;
    said.clear();
    pollfd p{out, POLLIN, 0};
    char buffer[1024];
    ssize_t n;
    // Reading stops at end of file, or after 2 s without output if some process still holds the
    // write end open.
    while (::poll(&p, 1, 2000) == 1 && (n = read(out, buffer, sizeof buffer)) > 0)
      said.append(buffer, static_cast<std::size_t>(n));
    close(out);
    out = -1;
    return status;
  }

  // The result is 0 once the window shows `want`; the tests report other values as the number of
  // differing pixels.
  long wait_for(Window window, const std::vector<std::uint32_t>& want, std::chrono::seconds limit) {
    return x11_session::wait_for_pixels(display, window, want, limit);
  }

  void send_key(Window window, KeySym key, unsigned state) {
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.state = state;
    // The event needs a keycode, which depends on the server's keyboard map. Modifiers travel in
    // `state`, so Ctrl+S is the key s with ControlMask and no separate press of Control.
    event.keycode = XKeysymToKeycode(display, key);
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display);
  }

  // The next line on the emulator's standard output, within `limit`.
  std::string next_line(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string line;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{out, POLLIN, 0};
      // Short polls let the deadline be checked again every 50 ms while the emulator is silent.
      if (::poll(&p, 1, 50) != 1) continue;
      char c;
      // One byte at a time, so that whatever follows the newline stays in the pipe for the next
      // call. At end of file or at the deadline the unfinished line is returned.
      if (read(out, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }

  void close_window(Window window) {
    // The window is asked to close rather than the process killed, so the emulator ends its own
    // way and can finish a recording before the test reads it.
    x11_session::request_close(display, window);
    const int status = x11_session::wait_for_exit(child, 10s);
    child = -1;
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "raw status " << status;
  }

  fs::path dir;
  x11_session::VirtualServer server;
  Display* display = nullptr;
  pid_t child = -1;
  int out = -1;
};

TEST_F(FramesWindow, headless_frames_of_the_builtin_picture_are_the_window_frames) {
  // Eight ticks are the fewest that show both phases: ticks 1 to 7 are normal and tick 8 is the
  // first inverted one.
  ASSERT_EQ(run_headless({"--headless", "--ticks", "8", "--frames", dir.string()}), 0);
  int width = 0;
  int height = 0;
  const auto normal = png_pixels(dir / "tick-0001.png", width, height);
  const auto inverted = png_pixels(dir / "tick-0008.png", width, height);
  ASSERT_EQ(normal.size(), 400u * 300u);
  const Window window = open_window({}, "0.5Hz Update Emulator");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(wait_for(window, normal, 20s), 0) << "pixels differing from headless tick 1";
  // At 500 ms a tick the phases change every 4 s, so 20 s covers more than a full cycle.
  EXPECT_EQ(wait_for(window, inverted, 20s), 0) << "pixels differing from headless tick 8";
  close_window(window);
}

TEST_F(FramesWindow, headless_frames_of_a_scene_at_scale_2_in_paper_are_the_window_frames) {
  // Both runs get the same look, so a difference can come only from the way the frame is produced.
  const std::vector<std::string> look = {"--scene", scene_pattern_2_PATH, "--scale", "2", "--theme",
                                         "paper"};
  std::vector<std::string> args = {"--headless", "--ticks", "2", "--frames", dir.string()};
  args.insert(args.end(), look.begin(), look.end());
  ASSERT_EQ(run_headless(args), 0);
  int width = 0;
  int height = 0;
  const auto frame = png_pixels(dir / "tick-0002.png", width, height);
  ASSERT_EQ(width, 800);
  ASSERT_EQ(height, 600);
  const Window window =
      open_window(look, fs::path(scene_pattern_2_PATH).filename().string() + " - mono preview");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(wait_for(window, frame, 20s), 0) << "pixels differing from the headless frame";
  close_window(window);
}

TEST_F(FramesWindow, f12_and_ctrl_s_save_the_frame_as_shown_and_print_the_path) {
  const fs::path before = fs::current_path();
  fs::current_path(dir);  // the emulator saves in its current directory
  const Window window =
      open_window({"--scale", "2", "--theme", "oled-blue"}, "0.5Hz Update Emulator");
  // Put back as soon as the child has inherited it, and before the first ASSERT, which would leave
  // the test with the directory changed.
  fs::current_path(before);
  ASSERT_NE(window, 0u);
  // Once the first tick is shown.
  ASSERT_EQ(run_headless({"--headless", "--ticks", "1", "--frames", (dir / "want").string(),
                          "--scale", "2", "--theme", "oled-blue"}),
            0);
  int width = 0;
  int height = 0;
  const auto want = png_pixels(dir / "want" / "tick-0001.png", width, height);
  // Ticks 1 to 7 look alike, so the screenshots below equal `want` as long as they are taken
  // before tick 8 inverts the picture.
  ASSERT_EQ(wait_for(window, want, 20s), 0);

  std::vector<std::string> saved;
  for (auto [key, state] : {std::pair<KeySym, unsigned>{XK_F12, 0}, {XK_s, ControlMask}}) {
    send_key(window, key, state);
    const std::string line = next_line(10s);
    const std::string prefix = "Screenshot saved: ";
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const fs::path path = line.substr(prefix.size());
    // Holds only if the printed path includes the directory; a bare file name would have an empty
    // parent.
    EXPECT_EQ(path.parent_path(), dir);
    EXPECT_EQ(path.filename().string().rfind("screenshot-", 0), 0u) << path;
    int w = 0;
    int h = 0;
    EXPECT_TRUE(png_pixels(path, w, h) == want) << path;
    saved.push_back(path.string());
  }
  EXPECT_NE(saved[0], saved[1]);
  close_window(window);
}

TEST_F(FramesWindow, record_in_the_window_has_the_ticks_as_shown) {
  const std::string gif = (dir / "window.gif").string();
  const Window window = open_window({"--record", gif}, "0.5Hz Update Emulator");
  ASSERT_NE(window, 0u);
  // Waiting for the inverted picture makes sure that the recording runs past tick 8 and so has at
  // least two frames.
  EXPECT_EQ(wait_for(
                window,
                [] {
                  std::vector<std::uint32_t> rgb;
                  for (std::uint8_t g : picture_frames::expected_window(true))
                    rgb.push_back(g == 255 ? 0xFFFFFFu : 0u);
                  return rgb;
                }(),
                20s),
            0);
  close_window(window);
  const gif_decode::Animation animation = gif_decode::decode(gif);
  ASSERT_EQ(animation.error, "");
  EXPECT_TRUE(animation.loops);
  ASSERT_GE(animation.frames.size(), 2u);
  // GIF delays count hundredths of a second: seven ticks of 500 ms with the same picture make one
  // frame of 7 * 50 = 350.
  EXPECT_EQ(animation.delays[0], 350);  // ticks 1 to 7
  for (std::size_t i = 0; i < animation.frames.size(); ++i) {
    std::vector<std::uint8_t> want;
    // Even frames are normal and odd ones inverted, since a new frame starts where the phase
    // changes. Each grey value becomes four bytes, RGBA with full opacity.
    for (std::uint8_t g : picture_frames::expected_window(i % 2 == 1))
      want.insert(want.end(), {g, g, g, 255});
    EXPECT_TRUE(animation.frames[i] == want) << "frame " << i;
    // Closing the window may cut the last phase short, but only whole ticks are recorded: two
    // ticks give 100.
    EXPECT_EQ(animation.delays[i] % 50, 0) << "frame " << i;
  }
}

// The built-in picture's first tick as the window shows it, 0xRRGGBB.
std::vector<std::uint32_t> first_tick() {
  std::vector<std::uint32_t> rgb;
  for (std::uint8_t g : picture_frames::expected_window(false))
    rgb.push_back(g == 255 ? 0xFFFFFFu : 0u);
  return rgb;
}

TEST_F(FramesWindow, record_is_finished_however_the_window_run_ends) {
  enum class End { signal, escape, window_system_lost };
  struct Case {
    const char* what;
    End end;
    int signal_number;  // with End::signal
    int exit_status;    // otherwise
  };
  // The window system lost last: the server goes with it.
  const Case cases[] = {
      {"sigint", End::signal, SIGINT, 0},      {"sigterm", End::signal, SIGTERM, 0},
      {"sighup", End::signal, SIGHUP, 0},      {"escape", End::escape, 0, 0},
      {"lost", End::window_system_lost, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string gif = (dir / (std::string(c.what) + ".gif")).string();
    const Window window = open_recording_window({"--record", gif});
    ASSERT_NE(window, 0u);
    // Ending the run before a tick is shown could leave nothing recorded, and the frame count
    // below must be above 0.
    ASSERT_EQ(wait_for(window, first_tick(), 20s), 0);
    // While the window is open the recording lives in one temporary file; the requested name
    // appears only when it is finished. A count of exactly 1 also relies on the previous case
    // having left none.
    EXPECT_FALSE(fs::exists(gif));
    EXPECT_EQ(temporaries_in(dir).size(), 1u);
    switch (c.end) {
      case End::signal:
        kill(child, c.signal_number);
        break;
      case End::escape:
        send_key(window, XK_Escape, 0);
        break;
      case End::window_system_lost:
        // This process's own connection goes first, because Xlib ends a process whose server
        // disappears. The null pointer keeps TearDown from closing it again.
        XCloseDisplay(display);
        display = nullptr;
        server.stop();
        break;
    }
    std::string said;
    const int status = wait_for_end(said);
    if (c.end == End::signal) {
      // The emulator must finish the file and still die of the signal itself, so that its parent
      // sees the real cause; a plain exit would fail here.
      EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number)
          << "raw status " << status << "\n"
          << said;
    } else {
      EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == c.exit_status)
          << "raw status " << status << "\n"
          << said;
    }
    const int frames = recorded_frames(said, gif);
    EXPECT_GT(frames, 0) << said;
    const gif_decode::Animation animation = gif_decode::decode(gif);
    ASSERT_EQ(animation.error, "") << said;
    EXPECT_TRUE(animation.loops);
    // `frames` counts ticks, not GIF images: three equal ticks may be stored as one image with a
    // delay of 150, which is 3 * 50.
    EXPECT_EQ(total_delay(animation), frames * 50) << "every frame given, 500 ms each";
    EXPECT_TRUE(temporaries_in(dir).empty());
  }
}

TEST_F(FramesWindow, recording_that_cannot_be_written_leaves_no_file_and_one_line) {
  // After -c and its script, sh takes the next argument as $0 and the rest as $@, so the script
  // starts the emulator with --record. exec keeps the process id, so `child` is the emulator and
  // its exit status is the one checked.
  const std::string gif = (dir / "full.gif").string();
  // Files of at most 1024 bytes; SIGXFSZ ignored, so that the write fails.
  const Window window = open_recording_window(
      {"-c", "ulimit -f 2 && exec \"$0\" \"$@\"", preview_path, "--record", gif}, "/bin/sh",
      SIGXFSZ);
  ASSERT_NE(window, 0u);
  ASSERT_EQ(wait_for(window, first_tick(), 20s), 0);
  x11_session::request_close(display, window);
  std::string said;
  const int status = wait_for_end(said);
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 1)
      << "raw status " << status;
  // The program's own lines (the window library may say something of its own).
  std::string own;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("mono-preview: ", 0) == 0) own += line + "\n";
  // Comparing all of the program's lines at once also fails on a second message or a repeated one.
  // The reason is the system's text for EFBIG, which a write past the limit gives when SIGXFSZ is
  // ignored.
  EXPECT_EQ(own, "mono-preview: cannot write " + gif + ": File too large\n") << said;
  EXPECT_FALSE(fs::exists(gif));
  EXPECT_TRUE(temporaries_in(dir).empty());
}

}  // namespace
