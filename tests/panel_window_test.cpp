// A scene on an e-paper panel in the real window, under a private X server:
// the phases of full refreshes and the fading of partial ones seen as they
// come, the next tick waiting for the panel, the ghosts left, the panel's
// state in the title, and a rotated panel taking clicks in the scene's own
// pixels. The window is sampled as it runs: the tests check the order of
// what it shows and allow wide margins on when, and print the times seen.
#include <gtest/gtest.h>
// After GoogleTest, whose names the X headers' macros would clash with.
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/gif_decode.h"
#include "tests/recorded_files.h"
#include "tools/x11_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string preview_path = PREVIEW_PATH;

// The paper theme's ink and ground, and the ghosts of epd-4.2's partial
// refreshes in it: erased ink keeps 6 % of it, ground inked keeps 3 %.
constexpr std::uint32_t ink = 0x2c2c30;
constexpr std::uint32_t ground = 0xe2ddd2;
constexpr std::uint32_t erased_ghost = 0xd7d2c8;  // 215, 210, 200
constexpr std::uint32_t drawn_ghost = 0x313135;   // 49, 49, 53

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// What the window showed at a moment.
struct Sample {
  double ms = 0;        // since the first sample
  std::uint32_t a = 0;  // (50, 130): in scene_ticking's square on odd ticks
  std::uint32_t b = 0;  // (300, 200): ground in every frame
  std::uint32_t c = 0;  // (250, 130): in its square on even ticks
  std::string title;
};

class PanelWindow : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    display = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(ignore_x_error);
  }
  void TearDown() override {
    if (child > 0) {
      if (window != 0) x11_session::request_close(display, window);
      if (x11_session::wait_for_exit(child, 10s) == -1) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
      }
    }
    if (display != nullptr) XCloseDisplay(display);
  }

  // Opens the window with `args`; its standard output and error go to
  // `out` when it is not negative.
  void start(const std::vector<std::string>& args, int out = -1) {
    child = x11_session::spawn(preview_path, server.display_name(), {}, -1, out, out, args);
    ASSERT_GT(child, 0);
    window = x11_session::find_window(display, "scene_ticking.so - mono preview", 30s, true);
    ASSERT_NE(window, 0u);
    XMoveWindow(display, window, 0, 0);
    XFlush(display);
  }

  // Samples the window for `length`, or until `enough` says so.
  template <typename Enough>
  std::vector<Sample> sample(std::chrono::milliseconds length, Enough enough) {
    std::vector<Sample> samples;
    const Clock::time_point begin = Clock::now();
    while (Clock::now() - begin < length) {
      x11_session::Capture capture;
      const Clock::time_point before = Clock::now();
      if (!x11_session::capture(display, window, capture) || capture.width < 400 ||
          capture.height < 300) {
        continue;
      }
      const auto at = [&capture](int x, int y) {
        return capture.rgb[static_cast<std::size_t>(y * capture.width + x)];
      };
      const double ms =
          std::chrono::duration<double, std::milli>((before - begin) + (Clock::now() - before) / 2)
              .count();
      samples.push_back(
          {ms, at(50, 130), at(300, 200), at(250, 130), x11_session::title(display, window)});
      if (enough(samples.back())) break;
    }
    return samples;
  }

  x11_session::VirtualServer server;
  Display* display = nullptr;
  Window window = 0;
  pid_t child = -1;
};

// A full refresh's look, from the three probes.
enum class Look { drawn_1, inverted, all_ink, all_ground, drawn_2, other };

Look look_of(const Sample& s) {
  if (s.a == ink && s.b == ground && s.c == ground) return Look::drawn_1;
  if (s.a == ground && s.b == ink && s.c == ink) return Look::inverted;
  if (s.a == ink && s.b == ink && s.c == ink) return Look::all_ink;
  if (s.a == ground && s.b == ground && s.c == ground) return Look::all_ground;
  if (s.a == ground && s.b == ground && s.c == ink) return Look::drawn_2;
  return Look::other;
}

const char* name_of(Look look) {
  const char* names[] = {"tick 1", "inverted", "all ink", "all ground", "tick 2", "other"};
  return names[static_cast<int>(look)];
}

TEST_F(PanelWindow, a_full_refresh_flashes_through_its_phases_and_the_next_tick_waits_for_it) {
  // Full refreshes only: 200 ms powering on, four phases of 500 ms, 400 ms
  // powering off; the ticks come every 500 ms but wait 2600 ms for the panel.
  const fs::path profile =
      fs::path(testing::TempDir()) / ("slow-full-" + std::to_string(getpid()) + ".panel");
  std::ofstream(profile) << "base = epd-4.2\nname = slow-full\npartial_ms = none\nfull_ms = "
                            "2000\npower_on_ms = 200\npower_off_ms = 400\n";
  start({"--scene", scene_ticking_PATH, "--panel", profile.string(), "--tick", "500", "--scale",
         "1"});
  const std::vector<Sample> samples =
      sample(15s, [](const Sample& s) { return look_of(s) == Look::drawn_2; });
  fs::remove(profile);

  // The looks as they came, each with the time it was first seen.
  std::vector<std::pair<Look, double>> seen;
  int others = 0;
  bool refreshing_title = false;
  for (const Sample& s : samples) {
    const Look look = look_of(s);
    // Before its first paint the window is black.
    others += look == Look::other && !seen.empty();
    if (look != Look::other && (seen.empty() || seen.back().first != look)) {
      seen.emplace_back(look, s.ms);
    }
    refreshing_title =
        refreshing_title || s.title.find(" - slow-full, full refresh ") != std::string::npos;
  }
  std::string order;
  for (const auto& [look, ms] : seen) order += std::string(name_of(look)) + ", ";
  // The second refresh, from tick 1's picture to tick 2's.
  std::size_t from = 0;
  while (from < seen.size() && seen[from].first != Look::drawn_1) ++from;
  ASSERT_GE(seen.size(), from + 5) << order;
  const Look phases[] = {Look::drawn_1, Look::inverted, Look::all_ink, Look::all_ground,
                         Look::drawn_2};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(seen[from + i].first, phases[i]) << order;
  }
  EXPECT_LE(others, 3) << "only a frame between two looks, now and then";
  EXPECT_TRUE(refreshing_title) << "the title shows the refresh under way";

  std::printf("full refresh, 500 ms a phase in the profile; seen:");
  for (std::size_t i = 1; i < 4; ++i) {
    const double phase = seen[from + i + 1].second - seen[from + i].second;
    std::printf(" %s %.0f ms,", name_of(seen[from + i].first), phase);
    EXPECT_GT(phase, 250) << name_of(seen[from + i].first);
    EXPECT_LT(phase, 1500) << name_of(seen[from + i].first);
  }
  // Tick 1's picture shows from the end of the first waveform (1700 ms)
  // until the second's first phase (2800 ms): the second tick waited.
  const double waited = seen[from + 1].second - seen[from].second;
  std::printf(" tick 1's picture until the next refresh %.0f ms (1100 in the profile)\n", waited);
  EXPECT_GT(waited, 700);
}

TEST_F(PanelWindow, a_partial_refresh_fades_in_place_and_leaves_its_ghosts) {
  // At half speed: the full refresh of tick 1 ends at 3200 ms, tick 2's
  // partial one powers on for 200 ms and fades for 800.
  start({"--scene", scene_ticking_PATH, "--panel", "epd-4.2", "--panel-speed", "0.5", "--tick",
         "3000", "--scale", "1"});
  const std::vector<Sample> samples =
      sample(20s, [](const Sample& s) { return s.a == erased_ghost && s.c == drawn_ghost; });
  ASSERT_FALSE(samples.empty());
  const Sample& last = samples.back();
  EXPECT_EQ(last.a, erased_ghost) << std::hex << last.a;
  EXPECT_EQ(last.c, drawn_ghost) << std::hex << last.c;
  EXPECT_EQ(last.b, ground) << "the rest as it was";
  EXPECT_NE(last.title.find(" - epd-4.2, "), std::string::npos) << last.title;
  EXPECT_NE(last.title.find(", 1 full, 1 partial"), std::string::npos) << last.title;

  // From tick 1's picture through greys, darker to lighter, to the ghost.
  std::size_t shown = 0;
  while (shown < samples.size() && !(samples[shown].a == ink && samples[shown].b == ground)) {
    ++shown;
  }
  ASSERT_LT(shown, samples.size()) << "tick 1's picture never showed";
  std::size_t fading = shown;
  while (fading < samples.size() && samples[fading].a == ink) ++fading;
  ASSERT_LT(fading, samples.size());
  int greys = 0;
  bool partial_title = false;
  for (std::size_t i = fading; i + 1 < samples.size(); ++i) {
    const std::uint32_t red = samples[i].a >> 16;
    EXPECT_GE(red, samples[i - 1].a >> 16) << "lighter all the way, at " << samples[i].ms;
    // The erased pixel may settle on its ghost a sample before the drawn one.
    EXPECT_LE(red, erased_ghost >> 16);
    EXPECT_EQ(samples[i].b, ground);
    greys += samples[i].a != samples[i - 1].a;
    partial_title = partial_title || samples[i].title.find("partial refresh ") != std::string::npos;
  }
  EXPECT_GE(greys, 2) << "a fade, not a jump";
  EXPECT_TRUE(partial_title);
  const double fade = last.ms - samples[fading].ms;
  std::printf(
      "partial refresh, an 800 ms waveform in the profile at half speed; seen fading "
      "for %.0f ms in %d greys\n",
      fade, greys);
  EXPECT_GT(fade, 400);
  EXPECT_LT(fade, 2000);
}

TEST_F(PanelWindow, a_rotated_panel_shows_as_mounted_and_a_click_reaches_the_scene_in_its_pixels) {
  start({"--scene", scene_ticking_PATH, "--panel", "epd-4.2", "--panel-speed", "20", "--rotate",
         "90", "--tick", "100000", "--scale", "1"});
  XWindowAttributes attributes;
  ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
  EXPECT_EQ(attributes.width, 300);
  EXPECT_EQ(attributes.height, 400);
  // Panel pixel (50, 130), in tick 1's square, shows at (130, 349). Both
  // pixels are read from one capture: two would straddle the refresh's
  // phases (all ink, then all ground) and see a picture that never was.
  x11_session::Capture capture;
  const auto at = [&capture](int x, int y) {
    return capture.width != 300 ? 0u : capture.rgb[static_cast<std::size_t>(y * capture.width + x)];
  };
  const auto take = [this, &capture] {
    if (!x11_session::capture(display, window, capture)) capture.width = 0;
  };
  const Clock::time_point deadline = Clock::now() + 10s;
  take();
  while ((at(130, 349) != ink || at(100, 50) != ground) && Clock::now() < deadline) {
    usleep(20000);
    take();
  }
  EXPECT_EQ(at(130, 349), ink);
  EXPECT_EQ(at(100, 50), ground);

  // A click at display pixel (100, 50) is panel pixel (349, 100), where the
  // scene puts its mark; a partial refresh shows it where it was clicked.
  XEvent event{};
  for (const int type : {ButtonPress, ButtonRelease}) {
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = 100;
    event.xbutton.y = 50;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
               &event);
  }
  XFlush(display);
  take();
  while (at(100, 50) != drawn_ghost && Clock::now() < deadline + 10s) {
    usleep(20000);
    take();
  }
  EXPECT_EQ(at(100, 50), drawn_ghost);
  EXPECT_EQ(at(103, 50), ground) << "the mark is 5 pixels wide";
}

TEST_F(PanelWindow, the_window_records_the_panel_in_real_time_and_logs_its_refreshes) {
  const fs::path dir = fs::path(testing::TempDir()) / ("panel-window-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string gif = (dir / "panel.gif").string();
  const std::string log = (dir / "refreshes.csv").string();
  const std::string said = (dir / "said.txt").string();
  const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(out, 0);
  // At twice the speed: a full refresh of 800 ms, partial ones of 400.
  start({"--scene", scene_ticking_PATH, "--panel", "epd-4.2", "--panel-speed", "2", "--tick", "300",
         "--scale", "1", "--record", gif, "--panel-log", log},
        out);
  close(out);
  const Clock::time_point opened = Clock::now();
  const std::vector<Sample> samples = sample(
      20s, [](const Sample& s) { return s.title.find(", 1 full, 3 partial") != s.title.npos; });
  x11_session::request_close(display, window);
  const int status = x11_session::wait_for_exit(child, 20s);
  const double ran = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
  child = -1;
  ASSERT_TRUE(status != -1 && WIFEXITED(status)) << status;
  std::ifstream said_in(said);
  const std::string output{std::istreambuf_iterator<char>(said_in), {}};
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;

  const gif_decode::Animation animation = gif_decode::decode(gif);
  ASSERT_EQ(animation.error, "") << output;
  EXPECT_EQ(recorded_files::recorded_frames(output, gif), static_cast<int>(animation.frames.size()))
      << output;
  // The flash: a frame all ink, then one all ground, before tick 1's picture.
  const auto colour_at = [&](std::size_t frame, int x, int y) {
    const std::uint8_t* p = &animation.frames[frame][static_cast<std::size_t>(y * 400 + x) * 4];
    return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  };
  std::size_t dark = 0;
  while (dark < animation.frames.size() && colour_at(dark, 300, 200) != ink) ++dark;
  ASSERT_LT(dark + 2, animation.frames.size());
  EXPECT_EQ(colour_at(dark + 1, 300, 200), ground);
  EXPECT_EQ(colour_at(dark + 1, 50, 130), ground);
  EXPECT_EQ(colour_at(dark + 2, 50, 130), ink) << "tick 1";
  // Then fades, at least a frame of each of the three partial refreshes.
  EXPECT_GT(animation.frames.size(), dark + 6);
  const std::uint32_t last = colour_at(animation.frames.size() - 1, 50, 130);
  EXPECT_TRUE(last != ink && last != ground) << std::hex << last << ": a ghost";
  // In real time: as long as the window ran, give or take its start.
  const double recorded = recorded_files::total_delay(animation) * 10.0;
  EXPECT_GT(recorded, 0.5 * ran) << ran;
  EXPECT_LT(recorded, ran + 1000) << ran;

  std::ifstream log_in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(log_in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 5u) << "the header, a full refresh and three partial ones";
  EXPECT_EQ(lines[0].rfind("tick,kind,", 0), 0u);
  EXPECT_EQ(lines[1].rfind("1,full,0,0,400,300,", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("2,partial,0,120,400,40,", 0), 0u) << lines[2];
  EXPECT_TRUE(recorded_files::temporaries_in(dir).empty());
  fs::remove_all(dir);
}

}  // namespace
