// Headless frames and recordings from the emulator program: no X server, no
// terminal, every tick as the window shows it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "preview/frames/png_file.h"
#include "preview/scene/theme.h"
#include "tests/gif_decode.h"
#include "tests/recorded_files.h"
#include "tools/picture_frames.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using recorded_files::recorded_frames;
using recorded_files::temporaries_in;
using recorded_files::total_delay;
// PREVIEW_PATH is a macro that is not defined here, so the build must supply it as a string
// literal. The tests run the program at that path as a separate process and judge it by exit
// status, output and the files it leaves.
const std::string preview_path = PREVIEW_PATH;

// How a finished run ended, as wait_for fills it in. The status of -1 stands for a run not yet
// waited for, a value that neither an exit status (0 to 255) nor 128 + signal can take.
struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output and standard error
};

// A run of the emulator that is still going; killed if it is left so.
struct Running {
  // Above 0 while the process is still to be reaped. wait_for puts -1 back, which tells the
  // destructor that there is nothing left to kill.
  pid_t pid = -1;
  // The read end of the pipe made by start_program, owned by this object until wait_for or the
  // destructor closes it.
  int out = -1;  // its standard output and standard error

  Running() = default;
  // A copy would hold the same pid and descriptor, so two destructors would kill and close them
  // twice, perhaps hitting a process or file that has since taken over the number.
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  ~Running() {
    // The test for a positive pid matters beyond saving a call: kill(-1, SIGKILL) would signal all
    // the processes this user may signal.
    if (pid > 0) {
      kill(pid, SIGKILL);
      // Reaps the killed process, so that a test leaving early through a failed ASSERT does not
      // leave a zombie behind.
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
};

// Starts `program` with `args`, DISPLAY unset, standard input closed,
// `env` ("NAME=value") added and, when `file_size_limit` is not 0, no file
// larger than that many bytes (SIGXFSZ ignored: a write beyond it fails).
// SIGHUP, SIGINT and SIGTERM have their default action, whatever this
// process was started with.
void start_program(Running& run, const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}, rlim_t file_size_limit = 0) {
  int out[2];
  if (pipe(out) != 0) return;
  // From here two processes run this function: the child goes on to replace itself with the
  // program, the parent keeps the read end and returns at once without waiting.
  const pid_t pid = fork();
  if (pid == 0) {
    unsetenv("DISPLAY");
    // putenv stores the pointer itself and makes no copy. That works here because `env` outlives
    // the execv, which passes the strings on to the new program.
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    // An ignored signal stays ignored across execv. If the tests were started with SIGHUP ignored,
    // as nohup does, the run would inherit that and the stop signal test would wait for a
    // recording that goes on.
    for (int signal_number : {SIGHUP, SIGINT, SIGTERM}) signal(signal_number, SIG_DFL);
    if (file_size_limit != 0) {
      // The default action of SIGXFSZ would kill the writer. Ignored, which execv preserves, it
      // lets write return the error EFBIG, so the program gets the chance to report it.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    close(0);
    // Both streams go into the one pipe, so Outcome::out holds them in the order they were
    // written. The originals are closed after the copies are made; a write end left open under a
    // third number would be inherited by the program for nothing.
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    // The program's own path is argv[0] by convention, and the null pointer pushed last is what
    // tells execv where the list ends.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached when execv fails, since it does not return otherwise. _exit skips the exit handlers
    // and stdio buffers copied from the test process, which would otherwise run or be flushed a
    // second time; 127 is the shell's status for a command not found.
    _exit(127);
  }
  // The parent must give up its write end: read in wait_for reports the end of the output once no
  // process holds a write end, and with this one open it would block for good.
  close(out[1]);
  run.pid = pid;
  run.out = out[0];
}

// Collects the run's output until it ends, and how it ended; `usage`, when
// given, receives the run's resource usage.
Outcome wait_for(Running& run, rusage* usage = nullptr) {
  // The output is read to its end before the process is waited for. The other order could hang: a
  // program that fills the pipe blocks in write, and so would not reach its exit.
  Outcome outcome;
  char buffer[4096];
  ssize_t n;
  while ((n = read(run.out, buffer, sizeof buffer)) > 0)
    outcome.out.append(buffer, static_cast<std::size_t>(n));
  close(run.out);
  // Together with the pid reset below, this makes the destructor of `run` a no-op, so the same
  // number is not closed twice.
  run.out = -1;
  int status = 0;
  // wait4 is waitpid with a place for the resource usage; a null `usage` asks for none.
  wait4(run.pid, &status, 0, usage);
  run.pid = -1;
  // Follows the shell's convention: an exit with 1 gives 1, a death by SIGKILL (9) gives 137. An
  // exit status above 128 therefore looks the same as a death by signal.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

// Starts the preview with `args`, as above.
void start_emulator(Running& run, const std::vector<std::string>& args,
                    const std::vector<std::string>& env = {}, rlim_t file_size_limit = 0) {
  start_program(run, preview_path, args, env, file_size_limit);
}

// Runs `program` with `args` until it ends, as above.
Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env = {}) {
  // The Running object owns the process from the start, so it is cleaned up even if collecting the
  // output throws.
  Running run;
  start_program(run, program, args, env);
  return wait_for(run);
}

// Runs the preview to its end and returns its status and output. Tests that must signal the run,
// or want its resource usage, use start_emulator and wait_for separately instead.
Outcome run_emulator(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                     rlim_t file_size_limit = 0) {
  Running run;
  start_emulator(run, args, env, file_size_limit);
  return wait_for(run);
}

// Polls `condition` about every 10 ms until it holds or `limit` has passed. It is tested before
// the clock is looked at, so a condition that already holds succeeds even with a limit of zero; a
// slow condition can overrun the limit, as it is not interrupted.
template <typename Condition>
bool within(std::chrono::seconds limit, Condition condition) {
  // The steady clock does not jump when the system time is set, so the limit keeps its length.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Splits at newlines and drops them. A newline at the end starts no further line, so "a\nb" and
// "a\nb\n" both give two lines, while "a\n\nb" gives three with an empty one in the middle. Empty
// text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // For a last line without a newline `end` is npos and the length is huge; substr cuts it to
    // what is there, and the next line leaves the loop.
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The lines of `out` without the scene runner's crash backtraces (a line
// "mono-scene-runner: ..." and the indented lines after it).
std::vector<std::string> without_backtraces(const std::string& out) {
  std::vector<std::string> kept;
  // Indented lines are dropped only while this is set, so an indented line that does not follow a
  // runner's line is kept and shows up as unexpected output.
  bool in_backtrace = false;
  for (const std::string& line : lines_of(out)) {
    if (line.rfind("mono-scene-runner: ", 0) == 0) {
      in_backtrace = true;
    } else if (!(in_backtrace && line.rfind("  ", 0) == 0)) {
      // The first line that is not indented ends the backtrace and is kept; lines indented after
      // it are kept as well, until the next runner's heading.
      in_backtrace = false;
      kept.push_back(line);
    }
  }
  return kept;
}

// The number of the line of the test scene's source that has `marker`.
int source_line(const std::string& marker) {
  // Looking the number up at run time lets the expected "file:line" follow edits of the scene's
  // source. The marker's first occurrence counts, so its text must not appear earlier in that
  // source.
  std::ifstream in(TEST_SCENE_SOURCE);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find(marker) != std::string::npos) return number;
  }
  // Lines count from 1, so 0 can stand for a marker not found or a source that could not be
  // opened.
  return 0;
}

// Clears what an earlier run left and returns the path without creating it. Tests that need the
// folder make it themselves; others rely on its absence. Two tests using the same name would
// delete each other's files, so each takes its own.
fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::path(testing::TempDir()) / ("headless-" + name);
  fs::remove_all(dir);
  return dir;
}

// Bit depth and colour type from a PNG's header.
std::pair<int, int> png_format(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The header has fixed places: 8 bytes of signature, 8 of chunk length and type, 4 each for
  // width and height, which puts the bit depth at offset 24 and the colour type at 25. A missing
  // or short file leaves zeros there, giving {0, 0}, which matches none of the pairs the tests
  // expect.
  std::string head(26, '\0');
  in.read(head.data(), 26);
  return {head[24], head[25]};
}

// The picture flips every 8 ticks: ticks 1 to 7 give 0, so normal; 8 to 15 give 1, so inverted; 16
// gives 2, whose remainder is 0, so normal again.
bool inverted_at(int tick) { return (tick / 8) % 2 == 1; }

// The number is padded to four digits, so tick 7 is "tick-0007.png"; a larger one simply takes
// more digits. The buffer has room for any int.
fs::path preview_tick_file(const fs::path& dir, int tick) {
  char name[32];
  std::snprintf(name, sizeof name, "tick-%04d.png", tick);
  return dir / name;
}

// Sixteen ticks take in both changes of the picture, at 8 and at 16. The same run is traced by the
// dynamic loader, which shows whether a graphics library was opened even if nothing failed for
// lack of a display.
TEST(Headless, builtin_picture_every_tick_as_the_window_shows_it_with_nothing_of_x_loaded) {
  const fs::path dir = fresh_dir("builtin");
  const fs::path loader_log = fs::path(testing::TempDir()) / "headless-loader.log";
  std::error_code ignored;
  // The loader adds a dot and the process id to the name given in LD_DEBUG_OUTPUT, so old logs are
  // found by prefix. They must go before the run, or libraries loaded by an earlier one would be
  // counted against this.
  for (const auto& entry : fs::directory_iterator(testing::TempDir(), ignored))
    if (entry.path().filename().string().rfind("headless-loader.log", 0) == 0)
      fs::remove(entry.path());
  const Outcome run = run_emulator({"--headless", "--ticks", "16", "--frames", dir.string()},
                                   {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + loader_log.string()});
  ASSERT_EQ(run.status, 0) << run.out;
  // This can be demanded even with the loader's tracing on, because LD_DEBUG_OUTPUT sends the
  // trace to files instead of standard error.
  EXPECT_EQ(run.out, "");
  for (int tick = 1; tick <= 16; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    char name[32];
    std::snprintf(name, sizeof name, "tick-%04d.png", tick);
    EXPECT_EQ(png_format(dir / name), std::make_pair(1, 0)) << "not a 1-bit grey PNG";
    preview::png::GreyImage image;
    ASSERT_TRUE(preview::png::read_grey((dir / name).string(), image));
    EXPECT_EQ(image.width, picture_frames::width);
    EXPECT_EQ(image.height, picture_frames::height);
    // Compared inside EXPECT_TRUE, so a mismatch is reported in a few words instead of a dump of
    // the whole pixel vector.
    EXPECT_TRUE(image.pixels == picture_frames::expected_window(inverted_at(tick)));
  }
  EXPECT_FALSE(fs::exists(dir / "tick-0017.png"));

  // The loader's log: which shared objects the process opened.
  std::string log;
  // Joins the logs of all processes of the run, as a child would inherit the two variables and
  // write a log under its own id.
  for (const auto& entry : fs::directory_iterator(testing::TempDir())) {
    if (entry.path().filename().string().rfind("headless-loader.log", 0) != 0) continue;
    std::ifstream in(entry.path());
    log.append(std::istreambuf_iterator<char>(in), {});
  }
  // Guards the checks below, which an empty log would pass without showing anything.
  ASSERT_NE(log.find("file="), std::string::npos) << "no loader log";
  for (const char* library : {"libX11", "libsfml", "libGL", "libxcb"})
    EXPECT_EQ(log.find(library), std::string::npos) << library << " was loaded";
}

// GIF delays are in hundredths of a second and a tick is 500 ms, so one tick counts 50. Equal
// pictures in a row become one frame with a longer delay: 7 ticks give 350, 8 give 400 and the
// last one 50, together 16 x 50 = 800.
TEST(Headless, recording_has_the_frames_and_the_tick_period_as_delays) {
  const fs::path dir = fresh_dir("record");
  // fresh_dir has only removed the folder, and the recording is to go straight into it.
  fs::create_directories(dir);
  const std::string gif = (dir / "cycle.gif").string();
  const Outcome run = run_emulator({"--headless", "--ticks", "16", "--record", gif});
  ASSERT_EQ(run.status, 0) << run.out;
  const gif_decode::Animation animation = gif_decode::decode(gif);
  ASSERT_EQ(animation.error, "");
  EXPECT_TRUE(animation.loops);
  // Ticks 1-7 normal, 8-15 inverted, 16 normal: three frames.
  EXPECT_EQ(animation.delays, (std::vector<int>{350, 400, 50}));
  ASSERT_EQ(animation.frames.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Of the three frames the middle one, ticks 8 to 15, is the inverted picture.
    const std::vector<std::uint8_t> grey = picture_frames::expected_window(i == 1);
    std::vector<std::uint8_t> rgba;
    // The decoder's frames have four bytes a pixel, so each grey value is spread over red, green
    // and blue with full opacity.
    for (std::uint8_t g : grey) rgba.insert(rgba.end(), {g, g, g, 255});
    EXPECT_TRUE(animation.frames[i] == rgba) << "frame " << i;
  }
}

TEST(Headless, scale_and_theme_give_rgb_frames_in_the_theme_colours) {
  const fs::path dir = fresh_dir("paper");
  const Outcome run = run_emulator(
      {"--headless", "--ticks", "8", "--frames", dir.string(), "--scale", "2", "--theme", "paper"});
  ASSERT_EQ(run.status, 0) << run.out;
  const preview::Theme& paper = *preview::find_theme("paper");
  // One tick of each phase is enough: 1 is normal, 8 is the first inverted one.
  for (int tick : {1, 8}) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    char name[32];
    std::snprintf(name, sizeof name, "tick-%04d.png", tick);
    EXPECT_EQ(png_format(dir / name), std::make_pair(8, 2)) << "not an 8-bit RGB PNG";
    preview::png::RgbImage image;
    ASSERT_TRUE(preview::png::read_rgb((dir / name).string(), image));
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 600);
    const std::vector<std::uint8_t> grey = picture_frames::expected_window(inverted_at(tick));
    long wrong = 0;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        // Each picture pixel covers a 2 x 2 block, so halving both coordinates finds its source:
        // frame pixel (5, 3) comes from picture pixel (2, 1), index 1 * 400 + 2 = 402. A source
        // value of 255 selects the theme's `set` colour.
        const bool set = grey[static_cast<std::size_t>((y / 2) * 400 + x / 2)] == 255;
        const preview::Rgb want = set ? paper.set : paper.clear;
        const std::uint8_t* px = &image.pixels[static_cast<std::size_t>(y * 800 + x) * 3];
        // Adds 1 for a pixel that differs in any channel. One check on the sum then replaces
        // 480,000 separate ones, each of which could print a failure.
        wrong += px[0] != want.r || px[1] != want.g || px[2] != want.b;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Checks the number and size of the frames a scene gives, 400 x 300 doubled by the scale; their
// contents are not compared here.
TEST(Headless, scene_frames_at_scale_and_theme) {
  const fs::path dir = fresh_dir("scene");
  const Outcome run =
      run_emulator({"--headless", "--ticks", "3", "--frames", dir.string(), "--scene",
                    scene_pattern_1_PATH, "--scale", "2", "--theme", "paper"});
  ASSERT_EQ(run.status, 0) << run.out;
  for (int tick = 1; tick <= 3; ++tick) {
    char name[32];
    std::snprintf(name, sizeof name, "tick-%04d.png", tick);
    preview::png::RgbImage image;
    ASSERT_TRUE(preview::png::read_rgb((dir / name).string(), image)) << name;
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 600);
  }
  EXPECT_FALSE(fs::exists(dir / "tick-0004.png"));
}

// Covers scenes that crash, throw, hang, lack a draw function, have the wrong version or are not
// there. All must end with status 1, as opposed to 2 for a usage error, and with a single line of
// the preview's own.
TEST(Headless, failing_scene_ends_the_run_with_one_line_naming_the_tick) {
  struct Case {
    const char* scene;
    const char* tick;  // the tick the line names
  };
  // Not built yet, in a folder that is there: a window would wait for it.
  const std::string missing_scene = testing::TempDir() + "headless-unbuilt-scene.so";
  // A file left under this name would turn the case of the missing scene into a different one.
  std::remove(missing_scene.c_str());
  const Case cases[] = {
      {scene_segfault_PATH, "tick 3"},   {scene_abort_PATH, "tick 3"},
      {scene_exception_PATH, "tick 3"},  {scene_hang_PATH, "tick 3"},
      {scene_no_draw_PATH, "tick 1"},    {scene_wrong_version_PATH, "tick 1"},
      {missing_scene.c_str(), "tick 1"},
  };
  // The folder is wiped for each case, so a frame of the case before cannot be mistaken for one of
  // this run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const fs::path dir = fresh_dir("failing");
    const Outcome run =
        run_emulator({"--headless", "--ticks", "5", "--frames", dir.string(), "--scene", c.scene});
    EXPECT_EQ(run.status, 1) << run.out;
    // One line from the preview, the last; a crash's backtrace comes before.
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), '\n');
    const std::vector<std::string> lines = without_backtraces(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    // The one line left after filtering is also the last of the unfiltered output, so the
    // backtrace was printed before the failure line and not after it.
    EXPECT_EQ(lines_of(run.out).back(), lines[0]);
    EXPECT_NE(lines[0].find(c.tick), std::string::npos) << run.out;
    // Five ticks were asked for, so a missing fifth frame shows that the run stopped at the
    // failure.
    EXPECT_FALSE(fs::exists(dir / "tick-0005.png"));
  }
}

// For the signals the output is a heading, backtrace frames and the preview's failure line. For
// the exception it is the failure line alone, which is why that case has no `frame` and no
// `marker`.
TEST(Headless, a_crash_prints_the_backtrace_of_the_faulting_function_and_an_exception_its_tick) {
  struct Case {
    const char* scene;
    const char* frame;   // the first backtrace line of the scene's own, up to " at "
    const char* marker;  // the comment on the line it names
    const char* cause;   // the failure line, after the scene's path
  };
  const Case cases[] = {
      {scene_segfault_PATH, "(anonymous namespace)::write_to_a_locked_page(int)",
       "// segfault here", "crashed: segmentation fault (SIGSEGV) in mono_scene_draw (tick 3)"},
      {scene_abort_PATH, "give_up_on_the_frame(int)", "// abort here",
       "crashed: abort (SIGABRT) in mono_scene_draw (tick 3)"},
      {scene_exception_PATH, nullptr, nullptr,
       "crashed: exception std::runtime_error in mono_scene_draw (tick 3): the third frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const fs::path dir = fresh_dir("backtrace");
    const Outcome run =
        run_emulator({"--headless", "--ticks", "3", "--frames", dir.string(), "--scene", c.scene});
    EXPECT_EQ(run.status, 1) << run.out;
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "mono-preview: tick 3: scene " + std::string(c.scene) + ": " + c.cause)
        << run.out;
    if (c.frame == nullptr) {
      EXPECT_EQ(lines.size(), 1u) << run.out;
      continue;
    }
    // The backtrace: its heading, then frames "  #N function at file:line",
    // the scene's function among the first, innermost first.
    const int line = source_line(c.marker);
    ASSERT_GT(line, 0) << c.marker;
    const std::string where = "tests/scenes/test_scene.cpp:" + std::to_string(line);
    ASSERT_GE(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0].rfind("mono-scene-runner: SIG", 0), 0u) << run.out;
    std::size_t found = 0;
    // Starts after the heading and stops short of the last line, which is the preview's own. The
    // search ends at the first match, so the innermost call of the function is the one checked.
    for (std::size_t i = 1; i + 1 < lines.size() && found == 0; ++i) {
      EXPECT_EQ(lines[i].rfind("  ", 0), 0u) << lines[i];
      const std::size_t at = lines[i].find(" at ");
      // Cuts the function name out from between the frame number and " at ". In "  #0
      // give_up_on_the_frame(int) at f:9" the search from index 3 finds the space at 4, so the
      // name starts at 5; " at " is at 30, which gives a length of 30 - 4 - 1 = 25.
      if (lines[i].rfind("  #", 0) == 0 && at != std::string::npos &&
          lines[i].substr(lines[i].find(' ', 3) + 1, at - lines[i].find(' ', 3) - 1) == c.frame) {
        found = i;
        // Compares the end of the line, so it does not matter which directory the source was built
        // in.
        EXPECT_EQ(lines[i].substr(lines[i].size() - where.size()), where) << lines[i];
      }
    }
    EXPECT_NE(found, 0u) << run.out;
    EXPECT_LE(found, 4u) << "at most the C library's abort before it\n" << run.out;
    // Comes to 36 lines: 32 frames and four others, the heading and the failure line among them.
    EXPECT_LE(lines.size(), 2u + 32u + 2u) << "at most 32 calls";
  }
}

// Runs the same scene with and without --in-process and compares the files byte for byte, then
// shows where the two modes part: a crash takes the preview down with it, while an exception is
// still caught and reported.
TEST(Headless, in_process_draws_the_same_frames_and_its_crash_is_the_process_own) {
  const fs::path child_dir = fresh_dir("child");
  const fs::path in_process_dir = fresh_dir("in-process");
  for (const fs::path& dir : {child_dir, in_process_dir}) {
    std::vector<std::string> args{"--headless",         "--ticks",    "3",
                                  "--frames",           dir.string(), "--scene",
                                  scene_pattern_1_PATH, "--theme",    "paper"};
    // The sole difference between the two command lines, apart from the folder.
    if (dir == in_process_dir) args.push_back("--in-process");
    const Outcome run = run_emulator(args);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
  }
  for (int tick = 1; tick <= 3; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    char name[32];
    std::snprintf(name, sizeof name, "tick-%04d.png", tick);
    std::ifstream a(child_dir / name, std::ios::binary);
    std::ifstream b(in_process_dir / name, std::ios::binary);
    const std::string child_png{std::istreambuf_iterator<char>(a), {}};
    const std::string in_process_png{std::istreambuf_iterator<char>(b), {}};
    // Two missing files would read as two equal empty strings, so the comparison below needs this
    // first.
    ASSERT_FALSE(child_png.empty());
    EXPECT_TRUE(child_png == in_process_png);
  }

  // The segfault ends the preview itself, with its signal (a sanitizer's
  // handler would make it an exit status), and nothing of a runner's.
  const fs::path dir = fresh_dir("in-process-crash");
  const Outcome crash = run_emulator({"--in-process", "--headless", "--ticks", "5", "--frames",
                                      dir.string(), "--scene", scene_segfault_PATH},
                                     {"ASAN_OPTIONS=detect_leaks=0:handle_segv=0"});
  // A death by the signal itself and not status 1, which is what the same scene gives when it is
  // not run in process.
  EXPECT_EQ(crash.status, 128 + SIGSEGV) << crash.out;
  EXPECT_EQ(crash.out.find("mono-scene-runner"), std::string::npos) << crash.out;
  // Tick 2's frame is there and tick 3's is not: a frame is on disk before the next tick is drawn,
  // so a crash costs none of the earlier ones.
  EXPECT_TRUE(fs::exists(dir / "tick-0002.png"));
  EXPECT_FALSE(fs::exists(dir / "tick-0003.png"));

  // An exception is still a line naming it, its tick and its message.
  const Outcome thrown = run_emulator({"--in-process", "--headless", "--ticks", "5", "--frames",
                                       dir.string(), "--scene", scene_exception_PATH});
  // The preview outlives an exception, so this is an ordinary exit with 1, and the whole output is
  // compared to show that nothing else was printed.
  EXPECT_EQ(thrown.status, 1) << thrown.out;
  EXPECT_EQ(thrown.out, "mono-preview: tick 3: scene " + std::string(scene_exception_PATH) +
                            ": crashed: exception std::runtime_error in mono_scene_draw (tick 3): "
                            "the third frame\n");
}

// Runs the preview under gdb in batch mode, which runs it, prints a backtrace where it stops and
// quits. The scene must be in process, because the fault then happens in the very process that gdb
// started.
TEST(Headless, gdb_stops_an_in_process_scene_at_its_fault) {
  if (std::string(GDB_PATH).empty()) GTEST_SKIP() << "no gdb (make test installs it)";
  const fs::path dir = fresh_dir("gdb");
  const Outcome run =
      run_program(GDB_PATH, {"-batch", "-ex", "run", "-ex", "bt", "--args", preview_path,
                             "--in-process", "--headless", "--ticks", "3", "--frames", dir.string(),
                             "--scene", scene_segfault_PATH});
  EXPECT_NE(run.out.find("received signal SIGSEGV"), std::string::npos) << run.out;
  const std::string where =
      "tests/scenes/test_scene.cpp:" + std::to_string(source_line("// segfault here"));
  // "#0  0x... in (anonymous namespace)::write_to_a_locked_page (tick=3) at .../test_scene.cpp:N"
  const std::size_t frame = run.out.find("\n#0 ");
  ASSERT_NE(frame, std::string::npos) << run.out;
  // Takes that line without its newlines: with the first at 10 and the next at 60 it starts at 11
  // and is 60 - 10 - 1 = 49 characters long.
  const std::string first = run.out.substr(frame + 1, run.out.find('\n', frame + 1) - frame - 1);
  EXPECT_NE(first.find("write_to_a_locked_page"), std::string::npos) << run.out;
  EXPECT_NE(first.find(where), std::string::npos) << run.out;
}

// A plain file stands where a folder is needed, so creating anything below it fails whatever
// rights the user has, even for root, whom a write-protected folder would not stop.
TEST(Headless, output_that_cannot_be_written_fails_with_one_line) {
  const fs::path file = fresh_dir("blocked");
  // The stream is a temporary that is destroyed at the end of the statement, so the text is
  // written and the file closed before the preview starts.
  std::ofstream(file) << "a file where the directory should be";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--headless", "--ticks", "2", "--frames", (file / "sub").string()},
        std::vector<std::string>{"--headless", "--ticks", "2", "--record",
                                 (file / "x.gif").string()}}) {
    const Outcome run = run_emulator(args);
    EXPECT_EQ(run.status, 1) << run.out;
    // The first newline is the last character, which means exactly one line, properly ended.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    // Also rules out an empty output, which the check above would let through: find would give
    // npos, and so would 0 - 1.
    EXPECT_NE(run.out.find(file.string()), std::string::npos) << run.out;
  }
}

// 2048 x 16 = 32768 a side makes 1,073,741,824 pixels, 4 GB at four bytes each. The limit in the
// message, 268435456, is 16384 squared, which a scale of 8 reaches exactly, so a frame of just
// that size still fits.
TEST(Headless, frames_too_large_for_the_scale_are_refused_in_one_line_before_any_is_made) {
  // 2048 x 2048 at scale 16 would be 4 GB a frame.
  const fs::path dir = fresh_dir("too-large");
  const std::string frames = (dir / "frames").string();
  const std::string gif = (dir / "run.gif").string();
  const std::vector<std::vector<std::string>> outputs = {
      {"--frames", frames}, {"--record", gif}, {"--frames", frames, "--record", gif}};
  // Three choices of output in two modes make six runs, since each must be refused in the same
  // way.
  for (const std::vector<std::string>& output : outputs) {
    for (const bool in_process : {false, true}) {
      std::vector<std::string> args = {"--headless", "--ticks",         "2", "--scale", "16",
                                       "--scene",    scene_largest_PATH};
      if (in_process) args.push_back("--in-process");
      args.insert(args.end(), output.begin(), output.end());
      SCOPED_TRACE(output[0] + (output.size() > 2 ? " and --record" : "") +
                   (in_process ? ", in process" : ""));
      // Started and waited for in two steps, because run_emulator does not hand on the resource
      // usage that the memory check needs.
      Running running;
      start_emulator(running, args);
      rusage usage{};
      const Outcome run = wait_for(running, &usage);
      EXPECT_EQ(run.status, 2) << run.out;
      EXPECT_EQ(without_backtraces(run.out),
                (std::vector<std::string>{
                    "mono-preview: frames of a 2048 x 2048 display at scale 16 would be 32768 x "
                    "32768 pixels, more than 268435456 in all; --scale 8 is the largest that "
                    "fits"}))
          << run.out;
      // Not even the folder may be there: fresh_dir only removed it, so anything found would have
      // been made by the run.
      EXPECT_FALSE(fs::exists(dir)) << "nothing is written";
      // ru_maxrss is in kilobytes on Linux, so the bound is 256 MB, far below a single frame.
      EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "kB at most, though a frame would be 4 GB";
    }
  }
}

// Each command line must end with status 2 and a text that mentions the usage. Status 1, which the
// other tests expect for a run that failed, would not do.
TEST(Headless, bad_option_combinations_are_usage_errors) {
  const std::vector<std::vector<std::string>> cases = {
      {"--headless"},                                   // nothing to do
      {"--headless", "--ticks", "3"},                   // nowhere to put the frames
      {"--headless", "--frames", "x"},                  // no tick count
      {"--headless", "--ticks", "0", "--frames", "x"},  // no ticks
      {"--headless", "--ticks", "-1", "--frames", "x"},
      {"--headless", "--ticks", "many", "--frames", "x"},
      {"--headless", "--ticks", "3", "--frames", ""},
      {"--ticks", "3", "--frames", "x"},  // not headless
      {"--headless", "--ticks", "3", "--record", ""},
      {"--in-process", "--headless", "--ticks", "3", "--frames", "x"},  // no scene
  };
  for (const auto& args : cases) {
    std::string joined;
    // The quotes make an empty argument visible in the trace, as in the two cases with an empty
    // path.
    for (const std::string& a : args) joined += " '" + a + "'";
    SCOPED_TRACE(joined);
    const Outcome run = run_emulator(args);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find("usage"), std::string::npos) << run.out;
  }
}

TEST(Headless, stop_signals_finish_the_recording_then_end_the_run_with_the_signal) {
  // Each signal gets a run of its own with so many ticks that it cannot finish by itself first;
  // the end is therefore the signal's doing.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    const fs::path dir = fresh_dir("stopped");
    fs::create_directories(dir);
    const std::string gif = (dir / "run.gif").string();
    Running run;
    start_emulator(run, {"--headless", "--ticks", "100000000", "--record", gif});
    // Under way: frames are in the recording's temporary file.
    ASSERT_TRUE(within(60s, [&dir] {
      const std::vector<std::string> names = temporaries_in(dir);
      std::error_code ignored;
      // On an error, such as a file that has just gone, file_size returns the largest value of its
      // type, which is above 30000; hence the error code must be clear as well.
      return names.size() == 1 && fs::file_size(dir / names[0], ignored) > 30000 && !ignored;
    }));
    // The recording has its final name only once it is complete; until then a reader finds nothing
    // there.
    EXPECT_FALSE(fs::exists(gif));
    kill(run.pid, signal_number);
    const Outcome outcome = wait_for(run);
    // The signal ends the run in the end, so a caller can still tell that it was stopped, though
    // the recording was finished first.
    EXPECT_EQ(outcome.status, 128 + signal_number) << outcome.out;
    const int frames = recorded_frames(outcome.out, gif);
    EXPECT_GT(frames, 0) << outcome.out;
    EXPECT_EQ(outcome.out.find('\n'), outcome.out.size() - 1) << outcome.out;
    const gif_decode::Animation animation = gif_decode::decode(gif);
    ASSERT_EQ(animation.error, "");
    EXPECT_TRUE(animation.loops);
    EXPECT_GE(animation.frames.size(), 2u);
    // The ticks are counted through the delays and not the frames, since equal pictures in a row
    // share one frame: 16 ticks would be 3 frames but 16 x 50 = 800 in delays.
    EXPECT_EQ(total_delay(animation), frames * 50) << "every frame given, 500 ms each";
    EXPECT_TRUE(temporaries_in(dir).empty());
  }
}

// SIGKILL cannot be caught, so the killed run has no chance to tidy up. What is on disk then must
// already be whole or be marked as temporary, and removing the leftovers falls to the next run
// that uses the folder.
TEST(Headless, killed_run_leaves_whole_files_only_and_the_next_run_removes_its_temporary_files) {
  // The next run writes frames into the folder, or records into it.
  for (bool next_records : {false, true}) {
    SCOPED_TRACE(next_records ? "next run records" : "next run writes frames");
    const fs::path dir = fresh_dir("killed");
    const std::string gif = (dir / "run.gif").string();
    Running run;
    start_emulator(
        run, {"--headless", "--ticks", "100000000", "--frames", dir.string(), "--record", gif});
    // Kept because wait_for sets run.pid to -1, and the id is part of the temporary file's name
    // looked for below.
    const pid_t killed = run.pid;
    // The hundredth frame shows that the run is well under way, and gives the count checked after
    // the kill its lower bound.
    ASSERT_TRUE(within(60s, [&dir] { return fs::exists(dir / "tick-0100.png"); }));
    kill(run.pid, SIGKILL);
    EXPECT_EQ(wait_for(run).status, 128 + SIGKILL);

    EXPECT_FALSE(fs::exists(gif));
    int ticks = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // Passes over the temporary files, which may be incomplete; a file with a tick's name must
      // be readable.
      if (name.rfind("tick-", 0) != 0) continue;
      ++ticks;
      preview::png::GreyImage image;
      EXPECT_TRUE(preview::png::read_grey(entry.path().string(), image)) << name << " is not whole";
    }
    EXPECT_GE(ticks, 100);
    const std::vector<std::string> left = temporaries_in(dir);
    // Looks for this one name and does not compare the whole list, as the kill may also have
    // caught a frame half written.
    EXPECT_NE(
        std::find(left.begin(), left.end(), ".run.gif." + std::to_string(killed) + ".mono-tmp"),
        left.end());

    // One of a writer that is running stays.
    const std::string running = ".other.gif." + std::to_string(getpid()) + ".mono-tmp";
    std::ofstream(dir / running) << "being written";
    const Outcome next =
        next_records
            ? run_emulator({"--headless", "--ticks", "1", "--record", (dir / "next.gif").string()})
            : run_emulator({"--headless", "--ticks", "1", "--frames", dir.string()});
    EXPECT_EQ(next.status, 0) << next.out;
    // Comparing the whole list checks both sides of the rule: the dead run's files are gone and
    // the live writer's is untouched.
    EXPECT_EQ(temporaries_in(dir), std::vector<std::string>{running});
  }
}

// A limit on the size of a file makes writes fail part way, as a full disk would, without needing
// one.
TEST(Headless, full_file_system_leaves_no_file_and_says_so_in_one_line) {
  const fs::path dir = fresh_dir("full");
  fs::create_directories(dir);
  struct Case {
    std::vector<std::string> args;
    fs::path file;  // the one that cannot be written
  };
  const Case cases[] = {
      {{"--headless", "--ticks", "40", "--record", (dir / "big.gif").string()}, dir / "big.gif"},
      {{"--headless", "--ticks", "3", "--frames", (dir / "frames").string()},
       dir / "frames" / "tick-0001.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    // 1000 bytes apply to each file separately. The second case names the first frame, so a single
    // frame already exceeds the limit.
    const Outcome run = run_emulator(c.args, {}, 1000);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    // "File too large" is the system's text for EFBIG, so the cause the system gave must reach the
    // user together with the path.
    EXPECT_NE(run.out.find("cannot write " + c.file.string() + ": File too large"),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(fs::exists(c.file));
    EXPECT_TRUE(temporaries_in(c.file.parent_path()).empty());
  }
}

// The scenes here fail at tick 3, after two good ticks, so the recording must be finished with
// those: two frames recorded and 2 x 50 = 100 hundredths of a second in all.
TEST(Headless, failing_scene_leaves_a_whole_recording_of_the_ticks_before) {
  for (const char* scene :
       {scene_segfault_PATH, scene_abort_PATH, scene_exception_PATH, scene_hang_PATH}) {
    SCOPED_TRACE(scene);
    const fs::path dir = fresh_dir("failing-record");
    fs::create_directories(dir);
    const std::string gif = (dir / "scene.gif").string();
    const Outcome run =
        run_emulator({"--headless", "--ticks", "5", "--record", gif, "--scene", scene});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("tick 3"), std::string::npos) << run.out;
    EXPECT_EQ(recorded_frames(run.out, gif), 2) << run.out;
    const gif_decode::Animation animation = gif_decode::decode(gif);
    ASSERT_EQ(animation.error, "");
    EXPECT_EQ(total_delay(animation), 100);  // ticks 1 and 2
    EXPECT_TRUE(temporaries_in(dir).empty());
  }
}

// On an e-paper panel (--panel): the frames are the panel's look at the end
// of each tick, in the paper theme unless another is given.

const preview::Theme& paper = *preview::find_theme("paper");

// Returns the image even when reading fails, since a function with a result cannot use ASSERT. The
// failure is recorded here, and the size checks or pixel_at then deal with an empty image.
preview::png::RgbImage read_frame(const fs::path& dir, int tick) {
  preview::png::RgbImage image;
  EXPECT_TRUE(preview::png::read_rgb(preview_tick_file(dir, tick), image)) << dir << " " << tick;
  return image;
}

// Pixels lie row by row at three bytes each: in a 400 wide image (50, 130) starts at byte (130 *
// 400 + 50) * 3 = 156150. The caller must keep x below the width, as a larger one reads from the
// next row.
std::array<std::uint8_t, 3> pixel_at(const preview::png::RgbImage& image, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                         static_cast<std::size_t>(x)) *
                        3;
  // An index beyond the data gives black instead of a read out of bounds, so an image that could
  // not be read fails the comparison and does not crash the tests.
  if (i + 2 >= image.pixels.size()) return {};
  return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

std::array<std::uint8_t, 3> rgb(preview::Rgb c) { return {c.r, c.g, c.b}; }

// Ghosts in the paper theme: ink erased by a partial refresh keeps 6 % of
// its ink, ground inked keeps 3 % of its ground (epd-4.2's figures).
const std::array<std::uint8_t, 3> erased_ghost{215, 210, 200};
// The counterpart for a pixel that goes from ground to ink: nearly ink, lightened a little by the
// ground it keeps.
const std::array<std::uint8_t, 3> drawn_ghost{49, 49, 53};

// The frames of `scene` as the buffer is drawn, in the paper theme.
fs::path plain_frames(const char* scene, int ticks) {
  // Named after the scene, so these frames do not overwrite those of the panel run they are
  // compared with.
  const fs::path dir = fresh_dir(std::string("plain-") + fs::path(scene).stem().string());
  const Outcome run = run_emulator({"--headless", "--ticks", std::to_string(ticks), "--frames",
                                    dir.string(), "--scene", scene, "--theme", "paper"});
  EXPECT_EQ(run.status, 0) << run.out;
  return dir;
}

// Two points tell the cases apart. Between ticks 1 and 2 the square moves from left to right, so a
// partial refresh leaves the erased ghost at the left and the drawn one at the right; a point not
// refreshed still shows tick 1, ink at the left and ground at the right.
TEST(HeadlessPanel, each_frame_is_the_panel_look_at_the_end_of_its_tick) {
  // scene_ticking's square is at (40, 120) on odd ticks and (240, 120) on even ones.
  struct Case {
    const char* name;
    const char* scene;
    std::vector<std::string> args;
    int tick;
    bool as_drawn;                      // the frame is the buffer's, as shown without a panel
    std::array<std::uint8_t, 3> left;   // at (50, 130)
    std::array<std::uint8_t, 3> right;  // at (250, 130)
  };
  // In the theme a set pixel is ink and a clear one is ground.
  const auto ink = rgb(paper.set);
  const auto ground = rgb(paper.clear);
  const Case cases[] = {
      {"the first refresh is full", scene_ticking_PATH, {}, 1, true, ink, ground},
      {"then partial, with ghosts", scene_ticking_PATH, {}, 2, false, erased_ghost, drawn_ghost},
      {"a full one clears them", scene_ticking_PATH, {"--full-every", "1"}, 3, true, ink, ground},
      {"a refresh of the left half leaves the right stale",
       scene_refresh_left_PATH,
       {},
       2,
       false,
       erased_ghost,
       ground},
      {"a rectangle larger than the panel is cut to it",
       scene_refresh_huge_PATH,
       {},
       2,
       false,
       erased_ghost,
       drawn_ghost},
      {"an unknown kind refreshes nothing", scene_refresh_unknown_PATH, {}, 2, false, ink, ground},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fresh_dir("panel");
    std::vector<std::string> args = {"--headless", "--ticks",    std::to_string(c.tick),
                                     "--frames",   dir.string(), "--scene",
                                     c.scene,      "--panel",    "epd-4.2"};
    // Options of a single case, such as --full-every, go after the common ones.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = run_emulator(args);
    ASSERT_EQ(run.status, 0) << run.out;
    const fs::path frame = preview_tick_file(dir, c.tick);
    EXPECT_EQ(png_format(frame), std::make_pair(8, 2)) << "an 8-bit RGB PNG, for the greys";
    const preview::png::RgbImage image = read_frame(dir, c.tick);
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 300);
    EXPECT_EQ(pixel_at(image, 50, 130), c.left);
    EXPECT_EQ(pixel_at(image, 250, 130), c.right);
    // Runs the same scene again without a panel, which gives the drawn picture that the panel's
    // look is held against.
    const preview::png::RgbImage drawn = read_frame(plain_frames(c.scene, c.tick), c.tick);
    if (c.as_drawn) {
      EXPECT_TRUE(image.pixels == drawn.pixels);
      continue;
    }
    // Away from the squares the panel shows the frame.
    long differ = 0;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        // The two places of the 40 x 40 square, where ghosts or stale pixels are expected; the
        // last column inside is 79 or 279 and the last row 159.
        const bool square = y >= 120 && y < 160 && ((x >= 40 && x < 80) || (x >= 240 && x < 280));
        if (!square) differ += pixel_at(image, x, y) != pixel_at(drawn, x, y);
      }
    }
    EXPECT_EQ(differ, 0);
  }
}

// The scene's answer at tick 2 is refused with a message and the run still ends with 0. Comparing
// the whole output shows that ticks 3 and 4 do not repeat it.
TEST(HeadlessPanel, a_refused_answer_is_one_line_once_and_the_run_goes_on) {
  const fs::path dir = fresh_dir("panel-refused");
  const Outcome run = run_emulator({"--headless", "--ticks", "4", "--frames", dir.string(),
                                    "--scene", scene_refresh_unknown_PATH, "--panel", "epd-4.2"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "mono-preview: tick 2: mono_scene_refresh returned kind 77, not 0 (none), 1 (full) or "
            "2 (partial): no refresh\n");
  // With no refresh after the first, the panel must go on showing tick 1 whatever the scene draws
  // into its buffer.
  const preview::png::RgbImage first = read_frame(dir, 1);
  for (int tick = 2; tick <= 4; ++tick) {
    EXPECT_TRUE(read_frame(dir, tick).pixels == first.pixels) << "tick " << tick;
  }
}

// The expected rows can be worked out. Each partial changes two 40 x 40 squares, 3200 pixels, of
// which 1600 lose their ink. The left square is erased, inked and erased again, so its residue
// goes from 0.06 to 0.06 + 0.03 = 0.09 and then to 0.09 + 0.06 = 0.15.
TEST(HeadlessPanel, the_log_has_its_header_and_a_line_for_each_refresh_whole) {
  const fs::path dir = fresh_dir("panel-log");
  fs::create_directories(dir);
  const fs::path log = dir / "refreshes.csv";
  const Outcome run = run_emulator({"--headless", "--ticks", "4", "--panel-log", log.string(),
                                    "--scene", scene_ticking_PATH, "--panel", "epd-4.2"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
  // Ticks 500 ms apart, each waiting for the refresh before: full 1600 ms
  // in all, partial 800.
  EXPECT_EQ(recorded_files::contents(log),
            "tick,kind,x,y,w,h,start_ms,end_ms,pixels_changed,ink_erased,partials_since_full,"
            "largest_residue\n"
            "1,full,0,0,400,300,0,1600,4261,0,0,0.000\n"
            "2,partial,0,120,400,40,1600,2400,3200,1600,1,0.060\n"
            "3,partial,0,120,400,40,2400,3200,3200,1600,2,0.090\n"
            "4,partial,0,120,400,40,3200,4000,3200,1600,3,0.150\n");
  EXPECT_TRUE(temporaries_in(dir).empty());

  // A scene that fails leaves the log of the ticks before it, whole.
  const Outcome failed =
      run_emulator({"--headless", "--ticks", "5", "--panel-log", log.string(), "--scene",
                    scene_refresh_throws_PATH, "--panel", "epd-4.2", "--tick", "2000"});
  EXPECT_EQ(failed.status, 1) << failed.out;
  // The refresh function is named and not the draw function: the picture of tick 3 was drawn, and
  // the failure came when the scene was asked about the refresh.
  EXPECT_NE(failed.out.find("in mono_scene_refresh (tick 3)"), std::string::npos) << failed.out;
  const std::string text = recorded_files::contents(log);
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 3u) << "the header and two refreshes";
  // With ticks 2000 ms apart the full refresh of 1600 ms is over before tick 2, so this one starts
  // at 2000 and not, as in the first log, right when the one before ends.
  EXPECT_EQ(lines[2], "2,partial,0,120,400,40,2000,2800,3200,1600,1,0.060");
  EXPECT_EQ(text.back(), '\n');
  EXPECT_TRUE(temporaries_in(dir).empty());

  // One that cannot be written is one line, and nothing is left.
  const Outcome blocked =
      run_emulator({"--headless", "--ticks", "1", "--panel-log", (dir / "no" / "l.csv").string(),
                    "--scene", scene_ticking_PATH, "--panel", "epd-4.2"});
  // The folder "no" does not exist, so the log has nowhere to go.
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.out.find('\n'), blocked.out.size() - 1) << blocked.out;
  EXPECT_NE(blocked.out.find((dir / "no" / "l.csv").string()), std::string::npos) << blocked.out;
}

// The scene prints what it is offered, so the output shows the choice directly. It must be the
// same whether the scene runs in a process of its own or in the preview's.
TEST(HeadlessPanel, the_scene_is_offered_the_default_choice_in_either_mode) {
  std::vector<std::string> outs;
  std::vector<fs::path> dirs;
  for (const bool in_process : {false, true}) {
    // Separate folders, because the frames of both runs are compared after the loop.
    const fs::path dir = fresh_dir(in_process ? "panel-offers-in" : "panel-offers");
    std::vector<std::string> args = {"--headless",
                                     "--ticks",
                                     "3",
                                     "--frames",
                                     dir.string(),
                                     "--scene",
                                     scene_refresh_offers_PATH,
                                     "--panel",
                                     "epd-4.2"};
    if (in_process) args.push_back("--in-process");
    const Outcome run = run_emulator(args);
    ASSERT_EQ(run.status, 0) << run.out;
    outs.push_back(run.out);
    dirs.push_back(dir);
  }
  // Each line gives the kind, 1 for full and 2 for partial, and then x, y, width and height. The
  // partial offer is a band across the panel, 40 rows from 120 on, which holds both places of the
  // square.
  EXPECT_EQ(outs[0], "offer 1: 1 0 0 400 300\noffer 2: 2 0 120 400 40\noffer 3: 2 0 120 400 40\n");
  EXPECT_EQ(outs[1], outs[0]);
  for (int tick = 1; tick <= 3; ++tick) {
    EXPECT_TRUE(read_frame(dirs[0], tick).pixels == read_frame(dirs[1], tick).pixels);
  }
}

// The same scene runs on two panels. On the one without an accent colour the block must show as
// plain ground, not as ink.
TEST(HeadlessPanel, the_accent_plane_shows_on_a_panel_with_an_accent_colour_only) {
  struct Case {
    const char* panel;
    std::array<std::uint8_t, 3> block;  // at (310, 30)
  };
  const Case cases[] = {
      {"epd-4.2-bwr", {200, 32, 28}},
      {"epd-4.2", rgb(paper.clear)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    const fs::path dir = fresh_dir("panel-accent");
    const Outcome run = run_emulator({"--headless", "--ticks", "2", "--frames", dir.string(),
                                      "--scene", scene_accent_PATH, "--panel", c.panel});
    ASSERT_EQ(run.status, 0) << run.out;
    for (int tick = 1; tick <= 2; ++tick) {
      const preview::png::RgbImage image = read_frame(dir, tick);
      EXPECT_EQ(pixel_at(image, 310, 30), c.block);
      // A point to the left of the block, so that an accent spread over the whole panel would not
      // pass.
      EXPECT_EQ(pixel_at(image, 299, 30), rgb(paper.clear));
    }
  }
}

TEST(HeadlessPanel, a_rotated_panel_shows_as_mounted_and_a_scene_of_another_size_is_refused) {
  const fs::path dir = fresh_dir("panel-rotated");
  const Outcome run =
      run_emulator({"--headless", "--ticks", "1", "--frames", dir.string(), "--scene",
                    scene_ticking_PATH, "--panel", "epd-4.2", "--rotate", "90"});
  ASSERT_EQ(run.status, 0) << run.out;
  const preview::png::RgbImage image = read_frame(dir, 1);
  // A quarter turn swaps the sides of the 400 x 300 panel.
  EXPECT_EQ(image.width, 300);
  EXPECT_EQ(image.height, 400);
  // At 90 degrees display pixel (x, y) shows panel pixel (399 - y, x): the
  // square's (50, 130) is at (130, 349).
  EXPECT_EQ(pixel_at(image, 130, 349), rgb(paper.set));
  // Display pixel (50, 130) shows panel pixel (399 - 130, 50) = (269, 50), which is ground. Ink
  // here would mean that the picture was not turned.
  EXPECT_EQ(pixel_at(image, 50, 130), rgb(paper.clear));

  const Outcome small = run_emulator({"--headless", "--ticks", "1", "--frames", dir.string(),
                                      "--scene", scene_small_PATH, "--panel", "epd-4.2"});
  // The size is a fault of the scene and not of the command line, hence 1 and not 2.
  EXPECT_EQ(small.status, 1);
  EXPECT_EQ(small.out, "mono-preview: scene " + std::string(scene_small_PATH) +
                           ": the scene's display is 128 x 64, the panel epd-4.2 is 400 x 300: "
                           "give mono_scene_size the panel's size\n");
}

TEST(HeadlessPanel, a_recording_has_the_flashing_and_the_fading_in_real_time) {
  const fs::path dir = fresh_dir("panel-record");
  fs::create_directories(dir);
  const std::string gif = (dir / "panel.gif").string();
  // Both outputs come from one run, so the frames on disk can be compared with those in the
  // recording.
  const fs::path frames = dir / "frames";
  const Outcome run =
      run_emulator({"--headless", "--ticks", "2", "--record", gif, "--frames", frames.string(),
                    "--scene", scene_ticking_PATH, "--panel", "epd-4.2"});
  ASSERT_EQ(run.status, 0) << run.out;
  const gif_decode::Animation animation = gif_decode::decode(gif);
  ASSERT_EQ(animation.error, "");
  // Tick 1, full: powering on (ground), the old picture inverted and all ink
  // (both ink, the panel was blank), all ground, the new picture; tick 2,
  // partial from 1600 ms: powering on, then fading in steps of 50 ms from
  // 1700 to 2100 ms, then the new picture until the tick ends at 2400 ms.
  EXPECT_EQ(animation.delays, (std::vector<int>{10, 60, 30, 75, 5, 5, 5, 5, 5, 5, 5, 30}));
  // The delays above add up to 10 + 60 + 30 + 75 + 7 x 5 + 30 = 240 hundredths, the 2400 ms at
  // which tick 2 ends. The 75 belongs to the picture of tick 1, which stays in view from 1000 ms
  // past the end of its tick at 1600 to the first visible fading at 1750.
  EXPECT_EQ(recorded_frames(run.out, gif), 12) << run.out;
  ASSERT_EQ(animation.frames.size(), 12u);
  // Reads a recorded pixel at four bytes each in rows of 400 and leaves the opacity out, so that
  // it compares directly with rgb() and the ghosts.
  const auto colour_at = [&](std::size_t frame, int x, int y) {
    const std::uint8_t* p =
        &animation
             .frames[frame][(static_cast<std::size_t>(y) * 400 + static_cast<std::size_t>(x)) * 4];
    return std::array<std::uint8_t, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(colour_at(0, 50, 130), rgb(paper.clear));
  // (300, 20) is ground in the finished picture, as frame 3 shows, so ink here comes from the
  // flashing.
  EXPECT_EQ(colour_at(1, 300, 20), rgb(paper.set)) << "all ink";
  EXPECT_EQ(colour_at(2, 50, 130), rgb(paper.clear)) << "all ground";
  EXPECT_EQ(colour_at(3, 50, 130), rgb(paper.set));
  EXPECT_EQ(colour_at(3, 300, 20), rgb(paper.clear));
  // The square erased fades toward its ghost, a step each frame.
  for (std::size_t frame = 4; frame < 11; ++frame) {
    // Ink is darker than ground, so fading means that red rises strictly from one frame to the
    // next; a repeated frame would fail as well.
    EXPECT_GT(colour_at(frame, 50, 130)[0], colour_at(frame - 1, 50, 130)[0]) << frame;
    // The ghost's own value may not be reached before frame 11, the last one.
    EXPECT_LT(colour_at(frame, 50, 130)[0], erased_ghost[0]) << frame;
  }
  EXPECT_EQ(colour_at(11, 50, 130), erased_ghost);
  EXPECT_EQ(colour_at(11, 250, 130), drawn_ghost);
  // The frames written are the looks at the ends of the ticks.
  for (int tick = 1; tick <= 2; ++tick) {
    const preview::png::RgbImage image = read_frame(frames, tick);
    // Frame 3 is the finished look of tick 1 and frame 11 that of tick 2; the frames between them
    // are steps on the way and are not written as files.
    const std::vector<std::uint8_t>& last = animation.frames[tick == 1 ? 3 : 11];
    long differ = 0;
    for (std::size_t i = 0; i < 400 * 300; ++i) {
      // Three bytes of the PNG's pixel against the first three of the recording's four, so both
      // files must agree exactly in colour.
      differ += std::memcmp(&image.pixels[i * 3], &last[i * 4], 3) != 0;
    }
    EXPECT_EQ(differ, 0) << "tick " << tick;
  }
}

}  // namespace
