// The emulator in a real window: each test runs it under a private X server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "emulator/line_editor.h"
#include "preview/scene/layout.h"
#include "tests/termios_compare.h"
#include "tools/picture_frames.h"
#include "tools/x11_session.h"

namespace {

using namespace std::chrono_literals;

// PREVIEW_PATH is a macro the build must define; it names the emulator binary that these tests
// start as a separate process.
const std::string preview_path = PREVIEW_PATH;
// This must equal the emulator's window title exactly, as the tests find and count its windows by
// comparing titles.
const std::string title = "0.5Hz Update Emulator";

// Captures the window until it shows `want`; on time-out returns the last
// capture's number of differing pixels (or -1 when nothing was captured).
int wait_for_frame(Display* display, Window window, const std::vector<std::uint8_t>& want,
                   std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Stays -1 until a capture of the right size arrives, so a window that was never captured fails
  // a comparison with 0 just as a wrong picture does.
  int differing = -1;
  while (std::chrono::steady_clock::now() < deadline) {
    x11_session::Capture shot;
    // The size check comes before the loop that indexes both buffers with one counter; a capture
    // of another size is skipped and tried again.
    if (x11_session::capture(display, window, shot) && shot.grey.size() == want.size()) {
      differing = 0;
      // The comparison adds 0 or 1, so the sum is a count of pixels, not a measure of how far the
      // grey values are apart.
      for (std::size_t i = 0; i < want.size(); ++i) differing += shot.grey[i] != want[i];
      if (differing == 0) return 0;
    }
    std::this_thread::sleep_for(40ms);
  }
  return differing;
}

// Gives each test a server and a display connection of its own. A test that stores its process in
// `child` gets it killed on an early exit from a failed assertion, because TearDown runs then too.
// The display is closed in TearDown, before the member `server` is destroyed.
class Window_ : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    display = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    // With a time-out of 0 ms this asks whether the child is still running. A test that has
    // already reaped its child sets `child` to -1, as the number may by then belong to another
    // process.
    if (child > 0 && x11_session::wait_for_exit(child, 0ms) == -1) {
      kill(child, SIGKILL);
      // SIGKILL ends the process but leaves a zombie until it is waited for.
      waitpid(child, nullptr, 0);
    }
    if (display != nullptr) XCloseDisplay(display);
  }

  x11_session::VirtualServer server;
  Display* display = nullptr;
  pid_t child = -1;
};

TEST_F(Window_, shows_the_picture_normal_then_inverted_and_closes_cleanly) {
  child = x11_session::spawn(preview_path, server.display_name());
  ASSERT_GT(child, 0);
  // The result is 0 when no such window turns up in time, so it is checked before any Xlib call
  // uses it.
  Window window = x11_session::find_window(display, title, 30s);
  ASSERT_NE(window, 0u) << "no window titled \"" << title << "\"";

  XWindowAttributes attributes;
  ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
  // Without a --scale argument the window is expected at 400 x 300, one window pixel for each
  // picture pixel; the scale test below multiplies the same two numbers.
  EXPECT_EQ(attributes.width, 400);
  EXPECT_EQ(attributes.height, 300);

  // Ticks 1-7 show the normal frame, 8-15 the inverted one.
  EXPECT_EQ(wait_for_frame(display, window, picture_frames::expected_window(false), 20s), 0)
      << "pixels differing from the normal frame";
  EXPECT_EQ(wait_for_frame(display, window, picture_frames::expected_window(true), 20s), 0)
      << "pixels differing from the inverted frame";

  // The close request goes through the window, so a status of 0 shows that the emulator ended by
  // its own exit path and not by a signal.
  x11_session::request_close(display, window);
  int status = x11_session::wait_for_exit(child, 10s);
  child = -1;
  ASSERT_NE(status, -1) << "the emulator did not exit after the close request";
  ASSERT_TRUE(WIFEXITED(status)) << "raw status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Window_, a_window_too_large_for_the_screen_opens_at_the_largest_scale_on_it) {
  // Collects the emulator's standard error. The message is short enough to wait in the pipe, so it
  // can be read after the process has ended.
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  child = x11_session::spawn(preview_path, server.display_name(), {}, -1, -1, err[1],
                             {"--scale", "16"});
  // The parent's copy of the write end must go, or the read loop at the end would wait for an end
  // of file that never comes.
  close(err[1]);
  ASSERT_GT(child, 0);
  const Window window = x11_session::find_window(display, title, 30s);
  ASSERT_NE(window, 0u);
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  // The expected scale is worked out from the real screen size, so the test doesn't depend on the
  // size the virtual server happens to have.
  const int scale = preview::opening_scale(16, screen_width, screen_height, 400, 300);
  // Makes sure the case is really tested: at scale 16 the window would be 6400 x 4800, and on a
  // screen that holds this nothing would be reduced.
  ASSERT_LT(scale, 16);
  XWindowAttributes a;
  ASSERT_NE(XGetWindowAttributes(display, window, &a), 0);
  EXPECT_EQ(a.width, 400 * scale);
  EXPECT_EQ(a.height, 300 * scale);
  EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= screen_width &&
              a.y + a.height <= screen_height)
      << a.width << " x " << a.height << " at " << a.x << ", " << a.y;

  x11_session::request_close(display, window);
  const int status = x11_session::wait_for_exit(child, 10s);
  child = -1;
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "raw status " << status;
  std::string said;
  char buffer[256];
  ssize_t n;
  while ((n = read(err[0], buffer, sizeof buffer)) > 0)
    said.append(buffer, static_cast<std::size_t>(n));
  close(err[0]);
  // The whole text is compared, so a second message or a missing newline fails as well.
  EXPECT_EQ(said, "mono-preview: scale 16 does not fit on the " + std::to_string(screen_width) +
                      " x " + std::to_string(screen_height) +
                      " screen; the window opens at scale " + std::to_string(scale) + "\n");
}

// The defaults describe a run that failed: if the pseudo-terminal or the pipe can't be made, they
// are returned as they are and the caller's checks fail.
struct Outcome {
  int status = -1;  // exit status, 128 + signal, or -1 when it did not end
  std::string err;  // what it wrote to standard error
  bool terminal_restored = false;
};

// Runs the emulator on a pseudo-terminal with `display` as DISPLAY.
Outcome run_without_window(const std::string& display) {
  Outcome outcome;
  int master = -1;
  int slave = -1;
  int err[2];
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || pipe(err) != 0) return outcome;
  // The settings are taken before the emulator starts, as this is the state it has to bring back.
  termios before{};
  tcgetattr(slave, &before);
  pid_t child = x11_session::spawn(preview_path, display, {}, slave, -1, err[1]);
  close(err[1]);
  char buffer[256];
  ssize_t n;
  // Reads to end of file, which comes when the emulator has closed its end too. Reading before
  // waiting for the exit means that a full pipe can't hold the emulator up.
  while ((n = read(err[0], buffer, sizeof buffer)) > 0) {
    outcome.err.append(buffer, static_cast<std::size_t>(n));
  }
  close(err[0]);
  int status = x11_session::wait_for_exit(child, 10s);
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  } else {
    // Same numbering as a shell's $?: an exit status is kept as it is, and an end by SIGTERM (15)
    // gives 143. After a time-out the status keeps its default of -1.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  termios after{};
  // The parent has kept its own slave descriptor open, so the terminal and its settings outlive
  // the emulator and can still be read here.
  tcgetattr(slave, &after);
  outcome.terminal_restored = same_attributes(before, after);
  close(master);
  close(slave);
  return outcome;
}

TEST(NoWindowSystem, exits_with_status_1_one_line_and_the_terminal_restored) {
  for (const std::string display : {"", ":4095"}) {
    SCOPED_TRACE("DISPLAY=" + display);
    Outcome outcome = run_without_window(display);
    EXPECT_EQ(outcome.status, 1);
    // Must come before the next check: for an empty string size() - 1 wraps round to npos, which
    // is also what find returns, and the comparison would pass.
    ASSERT_FALSE(outcome.err.empty());
    // The first newline must be the last character, which means exactly one complete line. "abc\n"
    // passes with 3 == 3; "a\nb\n" fails with 1 against 3.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_NE(outcome.err.find("window system"), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.terminal_restored);
  }
}

}  // namespace

namespace {

// Reads `fd` until `want` has arrived or `timeout` has passed.
std::string read_until(int fd, const std::string& want, std::chrono::milliseconds timeout) {
  // Returns what has arrived, whether or not `want` is in it, so callers check the text
  // themselves. It may hold more than `want`, and those extra bytes are gone from `fd` for a later
  // call.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string text;
  // The whole text is searched again after each read, so a `want` that is split between two reads
  // is still found.
  while (text.find(want) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 50};
    // Waits in slices of 50 ms, so that a silent descriptor doesn't keep the loop from looking at
    // the deadline.
    if (::poll(&p, 1, 50) == 1) {
      char buffer[256];
      ssize_t n = read(fd, buffer, sizeof buffer);
      // End of file or a read error: nothing more will come, so the text so far is returned
      // without waiting for the time-out.
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  return text;
}

TEST_F(Window_, echoes_typed_lines_while_the_window_keeps_ticking_and_restores_the_terminal) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  tcgetattr(slave, &before);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // Input comes from the pseudo-terminal, but output goes to a pipe, so the text read back can be
  // compared exactly, without the terminal's newline translation.
  child = x11_session::spawn(preview_path, server.display_name(), {}, slave, out[1]);
  close(out[1]);
  Window window = x11_session::find_window(display, title, 30s);
  ASSERT_NE(window, 0u);

  // 0x7f is what a terminal commonly sends for Backspace. The three of them take "rld" off "hello
  // wrld", leaving "hello w", and "orld" then completes "hello world".
  const std::string typed =
      "hello wrld\x7f\x7f\x7f"
      "orld\n";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::string printed = read_until(out[0], "Command entered: hello world\n", 10s);
  EXPECT_EQ(printed, "Command entered: hello world\n");

  // The window goes on: the inverted phase still comes.
  EXPECT_EQ(wait_for_frame(display, window, picture_frames::expected_window(true), 20s), 0);

  x11_session::request_close(display, window);
  int status = x11_session::wait_for_exit(child, 10s);
  child = -1;
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "raw status " << status;
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_TRUE(same_attributes(after, before));
  close(out[0]);
  close(master);
  close(slave);
}

}  // namespace

namespace {

// Resident memory of a process in kB, from /proc; 0 when unknown.
long resident_kb(pid_t pid) {
  // The file can't be opened once the process is gone; the loop then reads nothing and the result
  // is 0.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The number follows the six characters of "VmRSS:". atol skips the blanks before it and stops
    // at the unit after it.
    if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Length of the soak test, 30 seconds unless MONO_SOAK_SECONDS holds a positive number. Text that
// is no number gives 0 from atoi and so also means 30. Very short runs can't pass, as the soak
// test must have captured both frames.
int soak_seconds() {
  const char* value = std::getenv("MONO_SOAK_SECONDS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 30;
}

// Some typing: printable runs, control codes, non-ASCII bytes, backspaces,
// escape sequences, over-long lines and line ends, in bursts.
std::string random_typing(std::uint64_t& state) {
  // Returns a number from 0 to n - 1. The state is a linear congruential generator that wraps at
  // 64 bits; its low bits repeat quickly, so the upper 31 are used, which also fit an int without
  // turning negative. The caller owns the state, and the same seed gives the same typing again.
  auto next = [&state](int n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
  };
  std::string out;
  // Of the nine values, 4 to 7 fall to the default case, so ordinary text makes up about four
  // bursts in nine.
  switch (next(9)) {
    case 8: {  // keys that send escape sequences: arrows, Home, F1, F5, Delete
      const char* keys[] = {"\x1b[A", "\x1b[D", "\x1bOH", "\x1bOP", "\x1b[15~", "\x1b[3~"};
      out = keys[next(6)];
      break;
    }
    case 0:  // an over-long line
      // Lengths run from 250 to 309, so that lines fall on both sides of the 255 characters at
      // which commands are cut.
      out.assign(static_cast<std::size_t>(250 + next(60)), static_cast<char>('a' + next(26)));
      out += '\n';
      break;
    case 1:  // control codes and non-ASCII bytes
      // Six bytes, each either 0 to 31 or 128 to 255. Newline and carriage return are among the
      // control codes, so these bursts can end a line too.
      for (int i = 0; i < 6; ++i) out += static_cast<char>(next(2) ? next(32) : 128 + next(128));
      break;
    case 2:
      out = "\b\x7f\b";
      break;
    case 3:
      out = "\r\n";
      break;
    default:
      // One to twenty printable characters, codes 32 to 126. A newline follows about one time in
      // three, so a line is often built up over several bursts.
      for (int i = 0, n = 1 + next(20); i < n; ++i) out += static_cast<char>(32 + next(95));
      if (next(3) == 0) out += '\n';
  }
  return out;
}

TEST_F(Window_, soak_random_typing_keeps_memory_lines_and_ticks) {
  const int seconds = soak_seconds();
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // Makes `drain` return when the pipe is empty; with a blocking descriptor its read loop would
  // hang until the emulator wrote more.
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  // Freed memory parked by the address sanitizer would look like growth.
  child = x11_session::spawn(
      preview_path, server.display_name(),
      {"ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0"}, slave,
      out[1]);
  close(out[1]);
  Window window = x11_session::find_window(display, title, 30s);
  ASSERT_NE(window, 0u);

  // What the emulator must print for what was typed.
  char line[emulator::command_capacity + 1] = {};
  int index = 0;
  // The model works on `line` and `index`, which the test reads and clears itself. It gets the
  // same bytes as the emulator, so the expected output needs no editing rules written out here.
  emulator::CommandLine model{line, index};
  std::string expected;
  std::string printed;
  auto drain = [&] {
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
      printed.append(buffer, static_cast<std::size_t>(n));
  };

  const auto normal = picture_frames::expected_window(false);
  const auto inverted = picture_frames::expected_window(true);
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(seconds);
  // 0 means not measured yet, which matches the 0 that resident_kb returns when it finds no value.
  long memory_after_warm_up = 0;
  long memory_peak = 0;
  bool seen_normal = false;
  bool seen_inverted = false;
  // The fixed seed makes the typing repeatable from run to run.
  std::uint64_t random = 42;
  std::size_t typed = 0;
  auto next_look = start + 3s;
  while (std::chrono::steady_clock::now() < deadline) {
    // Type at about the pace of a fast typist.
    const std::string burst = random_typing(random);
    ASSERT_EQ(write(master, burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
    typed += burst.size();
    for (char c : burst) {
      if (model.take(c) == emulator::LineEdit::line_ended) {
        // The text is copied before clear_line empties the buffer for the next line.
        expected += std::string("Command entered: ") + line + "\n";
        emulator::clear_line(line, index);
      }
    }
    // 25 ms for each byte, or 40 bytes a second. An over-long line of 310 bytes takes 7.75 s, so
    // the loop can run past its deadline by one such burst.
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(burst.size()) * 25));
    drain();
    if (std::chrono::steady_clock::now() >= next_look) {
      // Moves on from the planned time, not from the present one, so looks that were missed during
      // a long burst are made up after the next ones.
      next_look += 2s;
      x11_session::Capture shot;
      ASSERT_TRUE(x11_session::capture(display, window, shot));
      // The whole picture must match. A capture that equals neither frame counts for neither phase
      // and is no failure by itself.
      seen_normal = seen_normal || shot.grey == normal;
      seen_inverted = seen_inverted || shot.grey == inverted;
      const long memory = resident_kb(child);
      // The first look comes 3 s after the start or later, so memory taken while starting is part
      // of the base and not of the growth.
      if (memory_after_warm_up == 0) memory_after_warm_up = memory;
      memory_peak = std::max(memory_peak, memory);
    }
  }
  // Every completed line arrives, in order and exactly.
  const auto settle = std::chrono::steady_clock::now() + 60s;
  // Stops as soon as enough bytes have come; whether they are the right ones is left to the
  // comparison below.
  while (printed.size() < expected.size() && std::chrono::steady_clock::now() < settle) {
    std::this_thread::sleep_for(50ms);
    drain();
  }
  EXPECT_EQ(printed, expected) << typed << " bytes typed";
  // Two empty strings would compare equal, so at least one line must have been completed.
  EXPECT_GT(expected.size(), 0u);
  // The window went on ticking through both phases.
  EXPECT_TRUE(seen_normal);
  EXPECT_TRUE(seen_inverted);
  // Memory stays where it was after the start.
  EXPECT_GT(memory_after_warm_up, 0);
  EXPECT_LT(memory_peak - memory_after_warm_up, 2048) << "kB grown";
  RecordProperty("memory_after_warm_up_kb", static_cast<int>(memory_after_warm_up));
  RecordProperty("memory_peak_kb", static_cast<int>(memory_peak));
  std::printf("soak: %d s, %zu bytes typed, %zu lines, memory %ld kB after warm-up, peak %ld kB\n",
              seconds, typed,
              static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n')),
              memory_after_warm_up, memory_peak);

  x11_session::request_close(display, window);
  int status = x11_session::wait_for_exit(child, 10s);
  child = -1;
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "raw status " << status;
  close(out[0]);
  close(master);
  close(slave);
}

}  // namespace

namespace {

// A pseudo-terminal whose slave becomes the controlling terminal of a new
// session, as a terminal emulator gives one to its shell.
struct Pty {
  // The object owns both descriptors and closes them in its destructor, so it is passed by
  // reference; a copy would close them a second time. Holding the slave open also keeps the
  // terminal alive after the programs on it have ended, which `restored` relies on.
  int master = -1;
  int slave = -1;
  termios before{};
  Pty() {
    // When openpty fails, both descriptors stay -1 and the destructor leaves them alone.
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) tcgetattr(slave, &before);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  bool restored() const {
    termios now{};
    tcgetattr(slave, &now);
    return same_attributes(now, before);
  }
  void type(const std::string& text) const {
    // A partial write counts as a failure too. It is recorded without ending the test, so the
    // clean-up that follows still runs.
    if (write(master, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      ADD_FAILURE() << "typing failed";
    }
  }
};

// In the child of a fork: a new session on `slave` as controlling terminal
// and standard input, output and error; no core files; DISPLAY set.
void enter_session(int slave, const std::string& display) {
  // The order matters: a process can take a controlling terminal with TIOCSCTTY when it leads a
  // session that has none yet, and setsid makes it such a leader. setsid itself needs a caller
  // that leads no process group, which holds straight after a fork.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
  // Several of the signals sent by the tests, such as SIGQUIT and SIGSEGV, dump core by default.
  // The limit is inherited by the programs started from here.
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  setenv("DISPLAY", display.c_str(), 1);
}

// Runs `script` with sh (the emulator's path as $0) in a new session on the
// pseudo-terminal.
pid_t start_under_sh(const Pty& pty, const std::string& display, const std::string& script) {
  pid_t pid = fork();
  if (pid == 0) {
    enter_session(pty.slave, display);
    execl("/bin/sh", "sh", "-c", script.c_str(), preview_path.c_str(), static_cast<char*>(nullptr));
    // Reached when execl has failed. _exit skips the exit handlers and buffered output copied from
    // the test process; 127 is the shell's own status for a command not found.
    _exit(127);
  }
  return pid;
}

// The emulator among the children of `parent`, waiting up to `timeout`.
pid_t emulator_child(pid_t parent, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The body runs before the deadline is looked at, so there is at least one search even with a
  // time-out of 0.
  do {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                           "/children");
    pid_t pid;
    while (children >> pid) {
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string name;
      // A freshly forked child still carries its parent's name until it has executed the emulator,
      // hence the repeated search. The kernel cuts this name to 15 characters; "mono-preview" has
      // 12 and fits.
      if (std::getline(comm, name) && name == "mono-preview") return pid;
    }
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return -1;
}

// Waits until process `pid` (not a child of ours) is gone.
bool ends_within(pid_t pid, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Signal 0 sends nothing and just tests whether the process exists. An error other than ESRCH,
  // such as a lack of permission, still means that it does. A zombie also counts as existing, so
  // the process's own parent has to reap it in time.
  while (kill(pid, 0) == 0 || errno != ESRCH) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Ends a session's leader that is still there.
void end_session(pid_t leader) {
  if (x11_session::wait_for_exit(leader, 5s) == -1) {
    // The negative number addresses the process group. After setsid the leader's pid is also its
    // group's number, so programs that sh started in the same group are killed along with it.
    kill(-leader, SIGKILL);
    waitpid(leader, nullptr, 0);
  }
}

// The signals sent one by one to a running emulator. SIGKILL is not among them, as a process can't
// catch it and so could not put the terminal back.
std::vector<int> ending_signals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU,
                              SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGPOLL, SIGPWR,  SIGSTKFLT};
  // The two ends of the real-time range stand for the signals between them.
  signals.push_back(SIGRTMIN);
  signals.push_back(SIGRTMAX);
  return signals;
}

// For each signal, the shell must report an end by that signal and the terminal must have its
// first settings back. Every round has a new pseudo-terminal and a new shell, so no round inherits
// the settings of another.
TEST_F(Window_, terminal_left_raw_after_ending_signals_under_sh) {
  for (int signal_number : ending_signals()) {
    SCOPED_TRACE(strsignal(signal_number));
    Pty pty;
    // The echo after the emulator keeps sh running as its parent, so emulator_child can find it,
    // and sends its exit status to the terminal, where the test reads it.
    pid_t shell = start_under_sh(pty, server.display_name(), "\"$0\"; echo \"status $?\"");
    ASSERT_GT(shell, 0);
    ASSERT_NE(x11_session::find_window(display, title, 30s), 0u);
    pid_t emulator = emulator_child(shell, 5s);
    ASSERT_GT(emulator, 0);
    kill(emulator, signal_number);
    // For SIGTERM this is "status 143". The terminal turns the newline from echo into "\r\n", and
    // including it keeps a longer number from matching.
    const std::string status = "status " + std::to_string(128 + signal_number) + "\r\n";
    std::string said = read_until(pty.master, status, 20s);
    EXPECT_NE(said.find(status), std::string::npos) << said;
    end_session(shell);
    EXPECT_TRUE(pty.restored());
  }
}

// A lost reader must not end the emulator: the code expects one report on the terminal, a process
// that is still there afterwards, and a normal end when the window is closed.
TEST_F(Window_, closed_output_pipe_ends_it_silently_with_the_terminal_raw) {
  Pty pty;
  pid_t shell = start_under_sh(pty, server.display_name(), "\"$0\" | head -c 5");
  ASSERT_GT(shell, 0);
  Window window = x11_session::find_window(display, title, 30s);
  ASSERT_NE(window, 0u);
  pid_t emulator = emulator_child(shell, 5s);
  ASSERT_GT(emulator, 0);
  pty.type("one\n");  // head takes five bytes of it and ends
  // Gives head time to end, so that the output for the next line meets a pipe without a reader.
  std::this_thread::sleep_for(500ms);
  pty.type("two\n");
  std::string said = read_until(pty.master, "\n", 10s);
  pty.type("three\n");
  // The text "never" isn't expected, so this simply collects output for a second, in which a
  // repeated report would show up.
  said += read_until(pty.master, "never", 1s);
  const std::string report = "mono-preview: cannot write to standard output";
  const auto first = said.find(report);
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find(report, first + 1), std::string::npos) << "said more than once: " << said;
  EXPECT_EQ(kill(emulator, 0), 0) << "the emulator ended";

  x11_session::request_close(display, window);
  // The emulator is a child of the shell, not of the test, so it can't be waited for with
  // wait_for_exit.
  EXPECT_TRUE(ends_within(emulator, 10s));
  end_session(shell);
  EXPECT_TRUE(pty.restored());
}

// Uses no fixture, because one of the cases stops the server and closes the display in the middle
// of the test. In each case the shell must go on to print a status and the terminal must be
// restored.
TEST(WindowSystemGone, terminal_left_raw_when_the_window_system_goes_away) {
  enum class How { server_ends, window_destroyed, client_killed };
  for (How how : {How::server_ends, How::window_destroyed, How::client_killed}) {
    SCOPED_TRACE(static_cast<int>(how));
    x11_session::VirtualServer server;
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    Display* display = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(display, nullptr);
    Pty pty;
    pid_t shell = start_under_sh(pty, server.display_name(), "\"$0\"; echo \"status $?\"");
    Window window = x11_session::find_window(display, title, 30s);
    ASSERT_NE(window, 0u);
    // Running: the first frame is shown.
    ASSERT_EQ(wait_for_frame(display, window, picture_frames::expected_window(false), 20s), 0);
    std::string want = "status ";
    switch (how) {
      case How::server_ends:
        // The test's own connection is closed before the server stops: Xlib's default handler ends
        // the whole program when a connection in use breaks. The null pointer keeps the display
        // from being closed again below.
        XCloseDisplay(display);
        display = nullptr;
        server.stop();
        want = "status 1\r\n";
        break;
      case How::window_destroyed:
        XDestroyWindow(display, window);
        // Xlib buffers requests, and the test makes no other call on this display before it waits,
        // so without the flush the request might not be sent.
        XFlush(display);
        break;
      case How::client_killed:
        XKillClient(display, window);
        XFlush(display);
        break;
    }
    std::string said = read_until(pty.master, want, 20s);
    // In two of the cases `want` ends before the number, so the rest of the line is fetched for
    // the failure message.
    said += read_until(pty.master, "\n", 1s);
    EXPECT_NE(said.find(want), std::string::npos) << said;
    end_session(shell);
    EXPECT_TRUE(pty.restored());
    if (display != nullptr) XCloseDisplay(display);
  }
}

TEST_F(Window_, closed_standard_streams_taken_by_the_window_system_connection) {
  for (int closed : {0, 1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
    Pty pty;
    pid_t pid = fork();
    if (pid == 0) {
      enter_session(pty.slave, server.display_name());
      // A newly opened descriptor gets the lowest free number, so the first one the emulator opens
      // takes the place of the closed stream. The close comes after enter_session, which fills all
      // three.
      close(closed);
      execl(preview_path.c_str(), preview_path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    Window window = x11_session::find_window(display, title, 30s);
    ASSERT_NE(window, 0u);
    pty.type("a line\n");
    std::this_thread::sleep_for(1s);
    // The typed line has had a second to do harm; the emulator must still be running, whichever
    // stream is closed.
    EXPECT_EQ(x11_session::wait_for_exit(pid, 0ms), -1) << "ended before the window was closed";
    x11_session::request_close(display, window);
    int status = x11_session::wait_for_exit(pid, 10s);
    if (status == -1) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "raw status " << status;
    EXPECT_TRUE(pty.restored());
  }
}

// Starts the emulator in a process group of its own, in the background of a
// new session on the pseudo-terminal, as `emulator &` does. The session's
// leader waits for it and reports on `report`: 's' when it stopped, else
// 'x' and its exit status, or 'k' and the signal that ended it.
pid_t start_in_background(const Pty& pty, const std::string& display, int report) {
  pid_t leader = fork();
  if (leader == 0) {
    enter_session(pty.slave, display);
    pid_t pid = fork();
    if (pid == 0) {
      // Parent and child both set the group, so it is in place whichever runs first. The leader's
      // group stays in the foreground, which makes the emulator a background job; by default, such
      // a job is stopped when it reads from the terminal or changes its settings.
      setpgid(0, 0);
      execl(preview_path.c_str(), preview_path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(pid, pid);
    int status = 0;
    // WUNTRACED makes waitpid return for a stop as well; without it a stopped emulator would leave
    // the leader waiting.
    waitpid(pid, &status, WUNTRACED);
    char said[2] = {'?', 0};
    if (WIFSTOPPED(status)) {
      said[0] = 's';
      kill(pid, SIGKILL);
    } else if (WIFEXITED(status)) {
      said[0] = 'x';
      said[1] = static_cast<char>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      said[0] = 'k';
      said[1] = static_cast<char>(WTERMSIG(status));
    }
    // Two bytes fit into one atomic pipe write, so the test gets the letter and the number
    // together.
    if (write(report, said, 2) != 2) _exit(1);
    _exit(0);
  }
  return leader;
}

// Both ways of ending a background emulator are expected to work: SIGTERM must give 'k' and the
// signal's number, closing the window 'x' and 0. An 's' would mean that the terminal stopped it on
// the way.
TEST_F(Window_, background_emulator_cannot_be_ended) {
  for (bool by_signal : {true, false}) {
    SCOPED_TRACE(by_signal ? "kill -TERM" : "window closed");
    Pty pty;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t leader = start_in_background(pty, server.display_name(), report[1]);
    // With the parent's copy closed, a leader that dies without a report gives an end of file at
    // once instead of the full wait.
    close(report[1]);
    Window window = x11_session::find_window(display, title, 30s);
    EXPECT_NE(window, 0u) << "no window: stopped at start?";
    if (by_signal) {
      pid_t emulator = emulator_child(leader, 5s);
      ASSERT_GT(emulator, 0);
      kill(emulator, SIGTERM);
    } else if (window != 0) {
      x11_session::request_close(display, window);
    }
    pollfd p{report[0], POLLIN, 0};
    char said[2] = {0, 0};
    // After 20 s without a report both bytes stay 0, and an incomplete report becomes '?'; neither
    // matches an expected letter.
    if (::poll(&p, 1, 20000) == 1 && read(report[0], said, 2) != 2) said[0] = '?';
    close(report[0]);
    if (by_signal) {
      EXPECT_EQ(said[0], 'k');
      EXPECT_EQ(said[1], SIGTERM);
    } else {
      EXPECT_EQ(said[0], 'x');
      EXPECT_EQ(said[1], 0);
    }
    end_session(leader);
    EXPECT_TRUE(pty.restored());
  }
}

// Every viewable window titled `title`.
int count_windows(Display* display, Window window, const std::string& title) {
  // Searches the window and, by recursion, everything below it, so a window is found even when it
  // isn't a direct child of the root. Windows that exist but aren't shown yet are left out.
  int found = 0;
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    XWindowAttributes attributes;
    if (title == name && XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      ++found;
    }
    XFree(name);
  }
  Window root;
  Window parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count; ++i) found += count_windows(display, children[i], title);
    if (children != nullptr) XFree(children);
  }
  return found;
}

TEST(SimultaneousStarts, simultaneous_starts_hang_or_abort) {
  // Nothing else stays connected to the server, so that it resets between
  // rounds, as a fresh server with programs started together does.
  x11_session::VirtualServer server;
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  constexpr int starts = 8;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<pid_t> pids;
    for (int i = 0; i < starts; ++i) {
      // A few milliseconds apart, as from a shell loop.
      pids.push_back(x11_session::spawn(preview_path, server.display_name()));
      // The pauses run from 0 to 16 ms and shift from round to round: round 0 waits 0, 3, 6, 9,
      // 12, 15, 1 and 4 ms, round 1 begins with 3.
      std::this_thread::sleep_for(std::chrono::milliseconds(3 * (round + i) % 17));
    }
    std::this_thread::sleep_for(1s);
    // The test connects after the programs have been started, as its own connection would keep the
    // server from resetting before them.
    Display* display = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(display, nullptr);
    auto deadline = std::chrono::steady_clock::now() + 60s;
    int shown = 0;
    while ((shown = count_windows(display, DefaultRootWindow(display), title)) < starts &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(shown, starts);
    // Close each window; every program must end cleanly.
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) x11_session::request_close(display, children[i]);
    if (children != nullptr) XFree(children);
    for (pid_t pid : pids) {
      int status = x11_session::wait_for_exit(pid, 30s);
      if (status == -1) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
      EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "raw status " << status;
    }
    // Gives up the test's connection, so that none is left when the next round starts.
    XCloseDisplay(display);
    // One bad round is enough; going on could add long waits to each of the rounds that remain.
    if (HasFailure()) break;
  }
}

TEST_F(Window_, a_1_mb_piped_file_is_fully_handled) {
  // About 1 MB of lines of every length up to 300 characters, so that some
  // are cut at 255.
  std::string input;
  std::string expected;
  for (int i = 0; input.size() < 1000000; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    line.append(static_cast<std::size_t>(i * 37 % 300), static_cast<char>('a' + i % 26));
    input += line + "\n";
    // The part beyond the capacity is expected to vanish, not to come back as a command of its
    // own.
    expected += "Command entered: " + line.substr(0, emulator::command_capacity) + "\n";
  }
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  child = x11_session::spawn(preview_path, server.display_name(), {}, in[0], out[1]);
  close(in[0]);
  close(out[1]);
  Window window = x11_session::find_window(display, title, 30s);
  ASSERT_NE(window, 0u);
  const auto start = std::chrono::steady_clock::now();
  // Writing needs a thread of its own because both pipes hold far less than 1 MB: the emulator
  // would block on its full output while the test, still writing, read nothing.
  std::thread writer([&] {
    if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
      ADD_FAILURE() << "writing the input failed";
    }
    // The end of the input must not close the window, which is asked to close further down, after
    // all output has been read.
    close(in[1]);
  });
  // A generous bound: the sanitizers and a loaded machine slow it down.
  std::string printed;
  const auto deadline = start + 120s;
  char buffer[65536];
  while (printed.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 100) != 1) continue;
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    printed.append(buffer, static_cast<std::size_t>(n));
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // The thread has to be joined before it goes out of scope, or the program is terminated. For
  // this reason no ASSERT, which would return early, stands between its start and this line.
  writer.join();
  // Compares inside EXPECT_TRUE, so that a failure prints two sizes and not a megabyte of text.
  EXPECT_TRUE(printed == expected) << printed.size() << " of " << expected.size() << " bytes";
  RecordProperty("milliseconds", static_cast<int>(took.count()));
  std::printf("1 MB piped: %lld ms\n", static_cast<long long>(took.count()));
  x11_session::request_close(display, window);
  int status = x11_session::wait_for_exit(child, 10s);
  child = -1;
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(out[0]);
}

}  // namespace
