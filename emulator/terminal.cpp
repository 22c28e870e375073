#include "emulator/terminal.h"

#include <pthread.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace emulator {

char command_buffer[256];
int command_buffer_index = 0;

namespace {

constexpr long poll_timeout_us = 10000;
constexpr std::size_t read_size = 4096;

// What the signal handlers need to give the terminal back. Written outside
// the handlers only while they cannot run (before they are installed, or
// with the signals blocked).
struct SavedMode {
  int fd = -1;
  termios original{};  // as the terminal was when it was taken
  termios edited{};
  volatile sig_atomic_t armed = 0;  // between set-up and restore
  volatile sig_atomic_t taken = 0;  // the edited mode is applied
};
SavedMode saved_mode;

// Signals whose default action ends the process and that can be caught.
// SIGPIPE is left to the output: a write to a closed pipe fails instead.
const int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
// Signals whose default action stops the process (SIGSTOP cannot be caught).
const int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// Ending signals that catch_stop_requests turns into requests to stop.
const int stop_request_signals[] = {SIGHUP, SIGINT, SIGTERM};

volatile sig_atomic_t stop_requests_caught = 0;
volatile sig_atomic_t requested_stop = 0;  // the signal, once one came

bool is_stop_request(int signal_number) {
  for (int s : stop_request_signals)
    if (s == signal_number) return true;
  return false;
}

// The dispositions found at set-up, put back by terminal_restore.
struct Previous {
  int signal_number;
  struct sigaction action;
};
// Room for the real-time signals too (at most 33 on Linux).
Previous previous[std::size(ending_signals) + std::size(stop_signals) + 1 + 64];
std::size_t previous_count = 0;

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

// Installs `handler` unless the signal was ignored at start, and remembers
// what was there.
void install_keeping_ignored(int signal_number, void (*handler)(int)) {
  struct sigaction old {};
  sigaction(signal_number, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  previous[previous_count++] = {signal_number, old};
  install(signal_number, handler);
}

void set_default_and_raise(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal_number);
}

// Whether changing the terminal's mode is safe: the process is in its
// foreground group, or it is not the controlling terminal at all. From the
// background a change would stop the process with SIGTTOU.
bool may_change_mode(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground == -1 || foreground == getpgrp();
}

// The mode change itself, with SIGTTOU blocked so that it can never stop the
// process. Async-signal-safe.
void apply(const termios& mode) {
  sigset_t ttou;
  sigset_t old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &old);
  tcsetattr(saved_mode.fd, TCSANOW, &mode);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Takes the terminal: reads its mode afresh (a shell may have changed it
// while we were stopped) unless the edited mode was never given back, then
// applies the edited mode. Async-signal-safe.
void take_terminal() {
  if (!saved_mode.armed || !may_change_mode(saved_mode.fd)) return;
  if (!saved_mode.taken) {
    termios now{};
    if (tcgetattr(saved_mode.fd, &now) != 0) return;
    saved_mode.original = now;
    saved_mode.edited = now;
    saved_mode.edited.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
  }
  apply(saved_mode.edited);
  saved_mode.taken = 1;
}

// Gives the terminal back as it was taken. Async-signal-safe.
void give_back_terminal() {
  if (!saved_mode.taken || !may_change_mode(saved_mode.fd)) return;
  apply(saved_mode.original);
  saved_mode.taken = 0;
}

// Gives the terminal back, then lets the signal end the process as it would
// have without this handler.
void on_ending_signal(int signal_number) {
  const int saved_errno = errno;
  give_back_terminal();
  set_default_and_raise(signal_number);
  errno = saved_errno;
}

// The first request to stop is noted; a second one ends the process now.
void on_stop_request(int signal_number) {
  if (requested_stop != 0) {
    on_ending_signal(signal_number);
    return;
  }
  requested_stop = signal_number;
}

void on_stop(int signal_number);

// Back from a stop: the edited mode again, if the terminal is ours to change.
void on_continue(int) {
  const int saved_errno = errno;
  take_terminal();
  errno = saved_errno;
}

// Gives the terminal back, stops, and takes it again once continued.
void on_stop(int signal_number) {
  const int saved_errno = errno;
  give_back_terminal();
  set_default_and_raise(signal_number);  // stops here until SIGCONT
  install(signal_number, on_stop);
  take_terminal();
  errno = saved_errno;
}

void restore_at_exit() { terminal_restore(); }

}  // namespace

bool terminal_set_up(int fd, termios& saved_termios) {
  if (tcgetattr(fd, &saved_termios) != 0) return false;
  static const bool at_exit_registered = std::atexit(restore_at_exit) == 0;
  (void)at_exit_registered;
  saved_mode.fd = fd;
  saved_mode.taken = 0;
  saved_mode.armed = 1;
  previous_count = 0;
  for (int signal_number : ending_signals) {
    if (stop_requests_caught && is_stop_request(signal_number)) continue;
    install_keeping_ignored(signal_number, on_ending_signal);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    install_keeping_ignored(signal_number, on_ending_signal);
  }
  for (int signal_number : stop_signals) install_keeping_ignored(signal_number, on_stop);
  install_keeping_ignored(SIGCONT, on_continue);
  take_terminal();
  if (may_change_mode(fd) && !saved_mode.taken) {
    terminal_restore();
    return false;
  }
  return true;
}

void terminal_restore() {
  if (!saved_mode.armed) return;
  // Block the handlers while the state they read changes.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  give_back_terminal();
  saved_mode.armed = 0;
  for (std::size_t i = 0; i < previous_count; ++i) {
    sigaction(previous[i].signal_number, &previous[i].action, nullptr);
  }
  previous_count = 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void hold_stop_requests() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : stop_request_signals) sigaddset(&held, signal_number);
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

void catch_stop_requests() {
  stop_requests_caught = 1;
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : stop_request_signals) {
    struct sigaction old {};
    sigaction(signal_number, nullptr, &old);
    if (old.sa_handler != SIG_IGN) install(signal_number, on_stop_request);
    sigaddset(&held, signal_number);
  }
  pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

int stop_requested() { return requested_stop; }

void end_if_stop_requested() {
  const int signal_number = requested_stop;
  if (signal_number == 0) return;
  terminal_restore();
  std::fflush(stdout);
  set_default_and_raise(signal_number);
  _exit(128 + signal_number);  // not reached: the signal ends the process
}

TerminalPoll::TerminalPoll(int fd, std::FILE* out, std::FILE* err)
    : fd(fd), out(out), err(err), is_terminal(isatty(fd) == 1) {}

void TerminalPoll::poll() {
  timeval timeout{0, poll_timeout_us};
  // In the background a read would stop the process (SIGTTIN): wait instead.
  if (!open || (is_terminal && !may_change_mode(fd))) {
    select(0, nullptr, nullptr, nullptr, &timeout);
    return;
  }
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  int ready = select(fd + 1, &readable, nullptr, nullptr, &timeout);
  if (ready < 0 && errno != EINTR) open = false;  // e.g. no descriptor: it would never wait
  if (ready <= 0) return;
  char bytes[read_size];
  ssize_t n = read(fd, bytes, sizeof bytes);
  if (n > 0) {
    for (ssize_t i = 0; i < n; ++i) take(bytes[i]);
    check_output();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    open = false;  // end of input, or input that cannot be read
  }
}

void TerminalPoll::take(char c) {
  if (line.take(c) == LineEdit::line_ended) {
    std::fprintf(out, "Command entered: %s\n", command_buffer);
    if (on_line) {
      std::fflush(out);  // printed before anyone else hears of it
      on_line(command_buffer);
    }
    clear_line(command_buffer, command_buffer_index);
  }
}

void TerminalPoll::check_output() {
  if (std::fflush(out) == 0 && !std::ferror(out)) return;
  const int error = errno;
  if (!output_failed) {
    std::fprintf(err,
                 "mono-preview: cannot write to standard output (%s); entered lines are lost\n",
                 std::strerror(error));
    std::fflush(err);
    output_failed = true;
  }
  std::clearerr(out);
}

}  // namespace emulator
