// The terminal command line against real pseudo-terminals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "emulator/line_editor.h"
#include "emulator/terminal.h"
#include "tests/termios_compare.h"

namespace {

using namespace std::chrono_literals;

termios attributes_of(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

// What is waiting on `fd` right now, without blocking.
std::string drain(int fd) {
  std::string text;
  pollfd p{fd, POLLIN, 0};
  char buffer[256];
  while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// A pseudo-terminal and a file that collects what the poll prints.
class Terminal : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    output = std::tmpfile();
    ASSERT_NE(output, nullptr);
    emulator::clear_line(emulator::command_buffer, emulator::command_buffer_index);
  }
  void TearDown() override {
    emulator::terminal_restore();
    std::fclose(output);
    close(master);
    close(slave);
  }
  void type(const std::string& text) {
    ASSERT_EQ(write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  std::string printed() {
    std::fflush(output);
    std::rewind(output);
    std::string text;
    int c;
    while ((c = std::fgetc(output)) != EOF) text += static_cast<char>(c);
    return text;
  }

  int master = -1;
  int slave = -1;
  std::FILE* output = nullptr;
};

TEST_F(Terminal, set_up_clears_echo_and_canonical_mode_only_and_restore_puts_all_back) {
  termios before = attributes_of(slave);
  termios saved{};
  ASSERT_TRUE(emulator::terminal_set_up(slave, saved));
  EXPECT_TRUE(same_attributes(saved, before));
  termios during = attributes_of(slave);
  EXPECT_EQ(during.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_EQ(during.c_lflag | ECHO | ICANON, before.c_lflag | ECHO | ICANON);
  EXPECT_EQ(during.c_iflag, before.c_iflag);
  EXPECT_TRUE(std::equal(std::begin(during.c_cc), std::end(during.c_cc), std::begin(before.c_cc)));
  emulator::terminal_restore();
  EXPECT_TRUE(same_attributes(attributes_of(slave), before));
}

TEST_F(Terminal, typed_letters_are_not_echoed_and_enter_prints_the_line) {
  termios saved{};
  ASSERT_TRUE(emulator::terminal_set_up(slave, saved));
  emulator::TerminalPoll poll(slave, output);
  type("hello\n");
  for (int pass = 0; pass < 6; ++pass) poll.poll();
  EXPECT_EQ(printed(), "Command entered: hello\n");
  EXPECT_EQ(drain(master), "") << "the terminal echoed what was typed";
}

TEST_F(Terminal, a_burst_is_handled_completely_without_further_input) {
  termios saved{};
  ASSERT_TRUE(emulator::terminal_set_up(slave, saved));
  emulator::TerminalPoll poll(slave, output);
  const std::string burst = "first\nsecond\n";
  type(burst);
  for (std::size_t pass = 0; pass < burst.size(); ++pass) poll.poll();
  EXPECT_EQ(printed(), "Command entered: first\nCommand entered: second\n");
}

TEST_F(Terminal, not_a_terminal_changes_nothing_and_restore_then_writes_nothing) {
  // A completed set-up and restore first, so that stale saved attributes exist.
  termios saved{};
  ASSERT_TRUE(emulator::terminal_set_up(slave, saved));
  emulator::terminal_restore();

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  termios unused{};
  EXPECT_FALSE(emulator::terminal_set_up(pipe_fds[0], unused));
  termios changed = attributes_of(slave);
  changed.c_lflag &= static_cast<tcflag_t>(~ECHO);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &changed), 0);
  emulator::terminal_restore();
  EXPECT_TRUE(same_attributes(attributes_of(slave), changed));
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST_F(Terminal, end_of_input_stops_the_polling_but_keeps_the_pacing) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_EQ(write(pipe_fds[1], "ok\n", 3), 3);
  close(pipe_fds[1]);
  emulator::TerminalPoll poll(pipe_fds[0], output);
  for (int pass = 0; pass < 3; ++pass) poll.poll();
  EXPECT_TRUE(poll.input_open());
  poll.poll();  // reads end of input
  EXPECT_FALSE(poll.input_open());
  EXPECT_EQ(printed(), "Command entered: ok\n");

  // Each later pass still waits its 10 ms instead of returning at once.
  auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < 10; ++pass) poll.poll();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 95ms);
  close(pipe_fds[0]);
}

// Runs terminal_set_up on the slave in a child process, which then waits to
// be signalled. Returns the child's pid once the set-up is done.
pid_t child_with_terminal(int slave) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // its own process group, so that a stop really stops it
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    termios saved{};
    bool ok = emulator::terminal_set_up(slave, saved);
    char c = ok ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(3);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  if (read(ready[0], &c, 1) != 1 || c != 'y') pid = -1;
  close(ready[0]);
  return pid;
}

TEST_F(Terminal, ending_signals_restore_the_terminal_and_keep_their_exit_status) {
  termios before = attributes_of(slave);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal_number));
    pid_t child = child_with_terminal(slave);
    ASSERT_GT(child, 0);
    EXPECT_FALSE(same_attributes(attributes_of(slave), before));
    kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(same_attributes(attributes_of(slave), before));
  }
}

// Waits until the slave's attributes equal (or differ from) `reference`.
bool settles(int slave, const termios& reference, bool equal) {
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (same_attributes(attributes_of(slave), reference) == equal) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST_F(Terminal, a_stop_gives_the_terminal_back_and_continuing_takes_it_again) {
  termios before = attributes_of(slave);
  pid_t child = child_with_terminal(slave);
  ASSERT_GT(child, 0);

  kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(same_attributes(attributes_of(slave), before));

  kill(child, SIGCONT);
  EXPECT_TRUE(settles(slave, before, false)) << "the mode did not come back after SIGCONT";
  EXPECT_EQ(attributes_of(slave).c_lflag & (ECHO | ICANON), 0u);

  // A second stop works as the first.
  kill(child, SIGTSTP);
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(same_attributes(attributes_of(slave), before));

  kill(child, SIGTERM);
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(same_attributes(attributes_of(slave), before));
}

}  // namespace
