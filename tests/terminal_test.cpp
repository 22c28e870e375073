// The terminal command line against real pseudo-terminals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/ioctl.h>
#include <sys/mman.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "emulator/line_editor.h"
#include "emulator/process_guard.h"
#include "emulator/terminal.h"
#include "tests/termios_compare.h"

namespace {

using namespace std::chrono_literals;

// Zeroed first, so that a failed tcgetattr yields defined values.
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
  // A timeout of 0 makes poll return at once. POLLIN is tested as well because poll also returns 1
  // for a hang-up or an error with nothing to read.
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
    // The command buffer is global, so a half-typed line from one test would otherwise run into
    // the next.
    emulator::clear_line(emulator::command_buffer, emulator::command_buffer_index);
  }
  void TearDown() override {
    // Restores while the slave is still open, since the attributes are written through its
    // descriptor. This also covers a test that stopped at a failed assertion before its own
    // restore.
    emulator::terminal_restore();
    std::fclose(output);
    close(master);
    close(slave);
  }
  void type(const std::string& text) {
    ASSERT_EQ(write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  std::string printed() {
    // The poll writes through the same stream, so it is flushed before going back to the start.
    // Each call returns everything printed since SetUp, not just the latest part.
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
  // Setting both bits on each side takes them out of the comparison, so this checks that all the
  // other local flags are unchanged.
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
  // The poll prints to the temporary file, so anything arriving at the master could only be the
  // terminal's own echo.
  EXPECT_EQ(drain(master), "") << "the terminal echoed what was typed";
}

TEST_F(Terminal, a_burst_is_handled_completely_without_further_input) {
  termios saved{};
  ASSERT_TRUE(emulator::terminal_set_up(slave, saved));
  emulator::TerminalPoll poll(slave, output);
  const std::string burst = "first\nsecond\n";
  type(burst);
  // The burst is 6 + 7 = 13 bytes, so 13 passes suffice even at one byte a pass. Nothing more is
  // typed meanwhile, so bytes held back until new input came would be missing from the output.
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
  // Makes the slave differ from the attributes saved earlier. If the failed set-up left those in
  // force, the restore below would switch ECHO back on and the comparison would fail.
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
  // With the only write end closed, the reader gets the three bytes and then end of input instead
  // of waiting for more.
  close(pipe_fds[1]);
  emulator::TerminalPoll poll(pipe_fds[0], output);
  poll.poll();  // takes the whole line
  EXPECT_TRUE(poll.input_open());
  poll.poll();  // reads end of input
  EXPECT_FALSE(poll.input_open());
  EXPECT_EQ(printed(), "Command entered: ok\n");

  // Each later pass still waits its 10 ms instead of returning at once.
  auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < 10; ++pass) poll.poll();
  // Ten passes of 10 ms make 100 ms; 95 ms leaves a little room for timer rounding. Without the
  // wait, a loop around poll() would spin once its input had ended.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 95ms);
  close(pipe_fds[0]);
}

// Runs terminal_set_up on the slave in a child process, which then waits to
// be signalled. Returns the child's pid once the set-up is done.
// `then`, when given, runs in the child after the set-up instead of the wait.
pid_t child_with_terminal(int slave, void (*then)() = nullptr) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // its own process group, so that a stop really stops it
    // Several of the signals sent by the tests dump core by default; a limit of 0 keeps core files
    // from being written.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    termios saved{};
    bool ok = emulator::terminal_set_up(slave, saved);
    char c = ok ? 'y' : 'n';
    // This byte tells the parent that the set-up is finished. Without it, a signal could arrive
    // before the handlers are in place.
    if (write(ready[1], &c, 1) != 1) _exit(3);
    if (then != nullptr) then();
    // pause returns whenever a handler has run and returned, as may happen around a stop and
    // continue, so it is called again until a signal ends the child.
    for (;;) pause();
  }
  // The parent drops its copy of the write end; otherwise the read below would block forever if
  // the child died before reporting. As it is, the read returns 0 and the caller gets -1.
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
    // The attributes belong to the terminal and not to a process, so the parent sees the child's
    // change through its own descriptor.
    EXPECT_FALSE(same_attributes(attributes_of(slave), before));
    kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must really die of the signal. A handler that restored the terminal and then
    // called exit would fail here, and a shell could no longer tell that the program was
    // interrupted.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(same_attributes(attributes_of(slave), before));
  }
}

// Waits until the slave's attributes equal (or differ from) `reference`.
bool settles(int slave, const termios& reference, bool equal) {
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    // `equal` chooses the direction: true waits for a match with the reference, false for a
    // difference.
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
  // WUNTRACED makes waitpid return for a stopped child too. Once it does, the child no longer
  // runs, so the attributes can be checked without waiting.
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(same_attributes(attributes_of(slave), before));

  kill(child, SIGCONT);
  // Nothing tells the parent when the child has handled SIGCONT, so this polls for up to five
  // seconds.
  EXPECT_TRUE(settles(slave, before, false)) << "the mode did not come back after SIGCONT";
  EXPECT_EQ(attributes_of(slave).c_lflag & (ECHO | ICANON), 0u);

  // A second stop works as the first.
  kill(child, SIGTSTP);
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(same_attributes(attributes_of(slave), before));

  // A stopped process does not act on SIGTERM. The signal stays pending until SIGCONT lets the
  // child run again, so both are needed.
  kill(child, SIGTERM);
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(same_attributes(attributes_of(slave), before));
}

// Every catchable signal whose default action ends the process, beyond the
// four above.
std::vector<int> more_ending_signals() {
  std::vector<int> signals = {SIGALRM, SIGUSR1, SIGUSR2, SIGABRT,   SIGSEGV,   SIGBUS,
                              SIGFPE,  SIGILL,  SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF,
                              SIGSYS,  SIGTRAP, SIGPOLL, SIGSTKFLT, SIGPWR};
  // The first and last real-time signals stand for the whole range.
  signals.push_back(SIGRTMIN);
  signals.push_back(SIGRTMAX);
  return signals;
}

TEST_F(Terminal, terminal_left_raw_after_other_ending_signals) {
  termios before = attributes_of(slave);
  for (int signal_number : more_ending_signals()) {
    SCOPED_TRACE(strsignal(signal_number));
    pid_t child = child_with_terminal(slave);
    ASSERT_GT(child, 0);
    kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "raw status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    // The terminal must be back as it was before the child's set-up, which also gives the next
    // signal an unchanged starting point.
    EXPECT_TRUE(same_attributes(attributes_of(slave), before));
  }
}

// std::exit runs the handlers registered with atexit, which _exit would skip.
void exit_with_3() { std::exit(3); }
// Thrown on a thread of its own, where no test framework catches it.
void throw_uncaught() {
  // An exception that leaves a thread's function calls std::terminate, which aborts by default;
  // hence the SIGABRT expected below.
  std::thread([] { throw std::runtime_error("not caught"); }).join();
}
void fault() {  // a write to a read-only page
  // The page is mapped but not writable, so the store raises a genuine SIGSEGV at the faulting
  // instruction instead of one sent with kill.
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

TEST_F(Terminal, terminal_left_raw_after_exit_an_uncaught_exception_or_a_fault) {
  termios before = attributes_of(slave);
  struct Way {
    const char* what;
    void (*then)();
    bool signalled;
    int code;  // exit status or signal
  };
  const Way ways[] = {{"exit(3)", exit_with_3, false, 3},
                      {"uncaught exception", throw_uncaught, true, SIGABRT},
                      {"a fault", fault, true, SIGSEGV}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    pid_t child = child_with_terminal(slave, way.then);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (way.signalled) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "raw status " << status;
      EXPECT_EQ(WTERMSIG(status), way.code);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "raw status " << status;
      EXPECT_EQ(WEXITSTATUS(status), way.code);
    }
    EXPECT_TRUE(same_attributes(attributes_of(slave), before));
  }
}

TEST_F(Terminal, a_signal_ignored_at_start_stays_ignored) {
  signal(SIGHUP, SIG_IGN);  // as under nohup; inherited by the child
  pid_t child = child_with_terminal(slave);
  // The child took over the ignored state at the fork, so resetting it here affects only the test
  // process. It comes before the assertion, so that a failure cannot leave SIGHUP ignored for
  // later tests.
  signal(SIGHUP, SIG_DFL);
  ASSERT_GT(child, 0);
  kill(child, SIGHUP);
  std::this_thread::sleep_for(100ms);
  // With WNOHANG, 0 means that the child exists and has not ended; its pid would mean that it had.
  EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "SIGHUP ended it";
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// In a child: a new session on the pseudo-terminal with the child's group in
// the foreground; a grandchild in a group of its own (in the background)
// sets up, is signalled or restores, and the child reports how it ended:
// 's' stopped, 't' ended by SIGTERM, 'x' exited, 'c' terminal changed.
char run_in_background(int slave, bool end_by_signal) {
  int report[2];
  if (pipe(report) != 0) return '?';
  pid_t child = fork();
  if (child == 0) {
    // Only a session leader without a controlling terminal can acquire one with TIOCSCTTY, and
    // setsid makes the child exactly that.
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(4);
    termios before{};
    tcgetattr(slave, &before);
    pid_t grandchild = fork();
    if (grandchild == 0) {
      setpgid(0, 0);
      termios saved{};
      emulator::terminal_set_up(slave, saved);
      emulator::TerminalPoll poll(slave);
      for (int pass = 0; pass < 5; ++pass) poll.poll();  // would stop on reading
      if (end_by_signal) raise(SIGTERM);
      emulator::terminal_restore();
      // _exit skips the exit handlers, so in this case only the explicit restore above can have
      // acted on the terminal.
      _exit(0);
    }
    // Parent and grandchild both set the group, so it is in place whichever of them runs first.
    setpgid(grandchild, grandchild);
    int status = 0;
    // Reading from the terminal or changing its mode stops a background process by default.
    // WUNTRACED reports such a stop, where a plain wait would hang.
    waitpid(grandchild, &status, WUNTRACED);
    char c = WIFSTOPPED(status)                                   ? 's'
             : WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? 't'
             : WIFEXITED(status)                                  ? 'x'
                                                                  : '?';
    if (WIFSTOPPED(status)) kill(grandchild, SIGKILL);
    termios after{};
    tcgetattr(slave, &after);
    // A changed terminal overrides 't' and 'x', so those two letters also say that the attributes
    // are as they were. A stop is reported as such, without regard to the attributes.
    if (c != 's' && !same_attributes(before, after)) c = 'c';
    if (write(report[1], &c, 1) != 1) _exit(5);
    _exit(0);
  }
  close(report[1]);
  char c = '?';
  if (read(report[0], &c, 1) != 1) c = '?';
  close(report[0]);
  waitpid(child, nullptr, 0);
  return c;
}

TEST_F(Terminal, a_background_process_is_stopped_by_terminal_mode_changes) {
  // Neither result is 's' or 'c': in the background the process runs to its end or dies of
  // SIGTERM, and the terminal stays unchanged.
  EXPECT_EQ(run_in_background(slave, false), 'x');
  EXPECT_EQ(run_in_background(slave, true), 't');
}

TEST_F(Terminal, a_pasted_line_takes_one_pass_per_255_characters) {
  termios saved{};
  ASSERT_TRUE(emulator::terminal_set_up(slave, saved));
  emulator::TerminalPoll poll(slave, output);
  const std::string line(255, 'p');
  // 255 letters and the newline make 256 bytes, all of which the single pass below has to handle.
  type(line + "\n");
  std::this_thread::sleep_for(20ms);  // all of it arrived
  poll.poll();
  EXPECT_EQ(printed(), "Command entered: " + line + "\n");
}

TEST_F(Terminal, bytes_read_together_print_what_one_byte_per_pass_prints) {
  // Random bytes of every kind, escape sequences among them, through a pipe
  // in chunks that split lines and sequences anywhere.
  std::mt19937 random(7);
  const char* pieces[] = {"\x1b[A", "\x1bOP", "\x1b[1;5C", "\x1b", "\r\n", "\b", "\x7f", "\n"};
  std::string input;
  while (input.size() < 60000) {
    // Half the picks append one of the eight pieces, the other half a run of 0 to 39 random bytes.
    // The fixed seed makes the input the same on every run.
    const auto pick = random() % 16;
    if (pick < 8) {
      input += pieces[pick];
    } else {
      for (auto i = random() % 40; i > 0; --i) input += static_cast<char>(random() % 256);
    }
  }
  std::string expected;
  char line[emulator::command_capacity + 1] = {};
  int index = 0;
  // The reference takes one byte at a time into a line and index of its own, apart from the global
  // command buffer, so the two results are reached independently.
  emulator::CommandLine model{line, index};
  for (char c : input) {
    if (model.take(c) == emulator::LineEdit::line_ended) {
      expected += std::string("Command entered: ") + line + "\n";
      // The finished line has to be emptied here before the next byte is taken, or the following
      // command would be appended to it.
      emulator::clear_line(line, index);
    }
  }

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  std::thread writer([&] {
    std::size_t at = 0;
    while (at < input.size()) {
      // Between 1 and 9000 bytes, cut to what is left. The generator is shared with the main
      // thread, which no longer uses it once the writer has started.
      const std::size_t n = std::min<std::size_t>(input.size() - at, 1 + random() % 9000);
      if (write(pipe_fds[1], input.data() + at, n) != static_cast<ssize_t>(n)) break;
      at += n;
    }
    // Closing the write end lets the poll see the end of input, which is what finishes the loop
    // below.
    close(pipe_fds[1]);
  });
  emulator::TerminalPoll poll(pipe_fds[0], output);
  int passes = 0;
  // The limit keeps a poll that misses the end of input from hanging the test.
  while (poll.input_open() && passes < 100000) {
    poll.poll();
    ++passes;
  }
  // No assertion stands between the thread's start and this join: leaving the test with the thread
  // still joinable would terminate the whole program.
  writer.join();
  close(pipe_fds[0]);
  EXPECT_EQ(printed(), expected);
  // Over 60000 bytes in fewer than 1000 passes means more than 60 bytes a pass on average, out of
  // reach when reading singly.
  EXPECT_LT(passes, 1000) << "not read in chunks";
}

TEST_F(Terminal, an_output_that_cannot_be_written_is_reported_once_and_polling_goes_on) {
  emulator::guard_standard_streams();  // a closed pipe gives EPIPE, not SIGPIPE
  // Every write to /dev/full fails as if the disk were full, while a pipe without a reader fails
  // with EPIPE; the poll has to cope with both.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  int closed_pipe[2];
  ASSERT_EQ(pipe(closed_pipe), 0);
  close(closed_pipe[0]);
  std::FILE* broken = fdopen(closed_pipe[1], "w");
  ASSERT_NE(broken, nullptr);
  for (std::FILE* out : {full, broken}) {
    // A fresh error file for each output, so that the single message is counted separately for
    // each poll.
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    emulator::TerminalPoll poll(input[0], out, err);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(write(input[1], "line\n", 5), 5);
      poll.poll();
    }
    close(input[1]);
    poll.poll();
    // Reaching the end of input shows that the failed prints did not stop the reading.
    EXPECT_FALSE(poll.input_open()) << "the poll read to the end";
    std::rewind(err);
    char text[256] = "";
    ASSERT_NE(std::fgets(text, sizeof text, err), nullptr);
    EXPECT_NE(std::string(text).find("cannot write to standard output"), std::string::npos);
    // Three lines failed to print, yet a second read finds nothing: only the first failure is
    // reported.
    EXPECT_EQ(std::fgets(text, sizeof text, err), nullptr) << "said more than once: " << text;
    std::fclose(err);
    close(input[0]);
  }
  std::fclose(full);
  std::fclose(broken);
}

}  // namespace
