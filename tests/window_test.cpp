// The emulator in a real window: each test runs it under a private X server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "emulator/line_editor.h"
#include "tests/termios_compare.h"
#include "tools/picture_frames.h"
#include "tools/x11_session.h"

namespace {

using namespace std::chrono_literals;

const std::string emulator_path = EMULATOR_PATH;
const std::string title = "0.5Hz Update Emulator";

// Captures the window until it shows `want`; on time-out returns the last
// capture's number of differing pixels (or -1 when nothing was captured).
int wait_for_frame(Display* display, Window window, const std::vector<std::uint8_t>& want,
                   std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int differing = -1;
  while (std::chrono::steady_clock::now() < deadline) {
    x11_session::Capture shot;
    if (x11_session::capture(display, window, shot) && shot.grey.size() == want.size()) {
      differing = 0;
      for (std::size_t i = 0; i < want.size(); ++i) differing += shot.grey[i] != want[i];
      if (differing == 0) return 0;
    }
    std::this_thread::sleep_for(40ms);
  }
  return differing;
}

class Window_ : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    display = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (child > 0 && x11_session::wait_for_exit(child, 0ms) == -1) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    if (display != nullptr) XCloseDisplay(display);
  }

  x11_session::VirtualServer server;
  Display* display = nullptr;
  pid_t child = -1;
};

TEST_F(Window_, shows_the_picture_normal_then_inverted_and_closes_cleanly) {
  child = x11_session::spawn(emulator_path, server.display_name());
  ASSERT_GT(child, 0);
  Window window = x11_session::find_window(display, title, 30s);
  ASSERT_NE(window, 0u) << "no window titled \"" << title << "\"";

  XWindowAttributes attributes;
  ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
  EXPECT_EQ(attributes.width, 400);
  EXPECT_EQ(attributes.height, 300);

  // Ticks 1-7 show the normal frame, 8-15 the inverted one.
  EXPECT_EQ(wait_for_frame(display, window, picture_frames::expected_window(false), 20s), 0)
      << "pixels differing from the normal frame";
  EXPECT_EQ(wait_for_frame(display, window, picture_frames::expected_window(true), 20s), 0)
      << "pixels differing from the inverted frame";

  x11_session::request_close(display, window);
  int status = x11_session::wait_for_exit(child, 10s);
  child = -1;
  ASSERT_NE(status, -1) << "the emulator did not exit after the close request";
  ASSERT_TRUE(WIFEXITED(status)) << "raw status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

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
  termios before{};
  tcgetattr(slave, &before);
  pid_t child = x11_session::spawn(emulator_path, display, {}, slave, -1, err[1]);
  close(err[1]);
  char buffer[256];
  ssize_t n;
  while ((n = read(err[0], buffer, sizeof buffer)) > 0) {
    outcome.err.append(buffer, static_cast<std::size_t>(n));
  }
  close(err[0]);
  int status = x11_session::wait_for_exit(child, 10s);
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  } else {
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  termios after{};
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
    ASSERT_FALSE(outcome.err.empty());
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_NE(outcome.err.find("window system"), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.terminal_restored);
  }
}

}  // namespace

namespace {

// Reads `fd` until `want` has arrived or `timeout` has passed.
std::string read_until(int fd, const std::string& want, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string text;
  while (text.find(want) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 50};
    if (::poll(&p, 1, 50) == 1) {
      char buffer[256];
      ssize_t n = read(fd, buffer, sizeof buffer);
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
  child = x11_session::spawn(emulator_path, server.display_name(), {}, slave, out[1]);
  close(out[1]);
  Window window = x11_session::find_window(display, title, 30s);
  ASSERT_NE(window, 0u);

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
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

int soak_seconds() {
  const char* value = std::getenv("MONO_SOAK_SECONDS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 30;
}

// Some typing: printable runs, control codes, non-ASCII bytes, backspaces,
// escape sequences, over-long lines and line ends, in bursts.
std::string random_typing(std::uint64_t& state) {
  auto next = [&state](int n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
  };
  std::string out;
  switch (next(9)) {
    case 8: {  // keys that send escape sequences: arrows, Home, F1, F5, Delete
      const char* keys[] = {"\x1b[A", "\x1b[D", "\x1bOH", "\x1bOP", "\x1b[15~", "\x1b[3~"};
      out = keys[next(6)];
      break;
    }
    case 0:  // an over-long line
      out.assign(static_cast<std::size_t>(250 + next(60)), static_cast<char>('a' + next(26)));
      out += '\n';
      break;
    case 1:  // control codes and non-ASCII bytes
      for (int i = 0; i < 6; ++i) out += static_cast<char>(next(2) ? next(32) : 128 + next(128));
      break;
    case 2:
      out = "\b\x7f\b";
      break;
    case 3:
      out = "\r\n";
      break;
    default:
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
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  // Freed memory parked by the address sanitizer would look like growth.
  child = x11_session::spawn(
      emulator_path, server.display_name(),
      {"ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0"}, slave,
      out[1]);
  close(out[1]);
  Window window = x11_session::find_window(display, title, 30s);
  ASSERT_NE(window, 0u);

  // What the emulator must print for what was typed.
  char line[emulator::command_capacity + 1] = {};
  int index = 0;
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
  long memory_after_warm_up = 0;
  long memory_peak = 0;
  bool seen_normal = false;
  bool seen_inverted = false;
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
        expected += std::string("Command entered: ") + line + "\n";
        emulator::clear_line(line, index);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(burst.size()) * 25));
    drain();
    if (std::chrono::steady_clock::now() >= next_look) {
      next_look += 2s;
      x11_session::Capture shot;
      ASSERT_TRUE(x11_session::capture(display, window, shot));
      seen_normal = seen_normal || shot.grey == normal;
      seen_inverted = seen_inverted || shot.grey == inverted;
      const long memory = resident_kb(child);
      if (memory_after_warm_up == 0) memory_after_warm_up = memory;
      memory_peak = std::max(memory_peak, memory);
    }
  }
  // Every completed line arrives, in order and exactly.
  const auto settle = std::chrono::steady_clock::now() + 60s;
  while (printed.size() < expected.size() && std::chrono::steady_clock::now() < settle) {
    std::this_thread::sleep_for(50ms);
    drain();
  }
  EXPECT_EQ(printed, expected) << typed << " bytes typed";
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
