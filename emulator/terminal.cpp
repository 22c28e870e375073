#include "emulator/terminal.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "emulator/line_editor.h"

namespace emulator {

char command_buffer[256];
int command_buffer_index = 0;

namespace {

constexpr long poll_timeout_us = 10000;

// What the signal handlers need to give the terminal back. Written only while
// no handler is installed.
struct SavedMode {
  int fd = -1;
  termios original{};
  termios edited{};
  volatile sig_atomic_t active = 0;
};
SavedMode saved_mode;

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

void restore_saved_attributes() {
  int saved_errno = errno;
  tcsetattr(saved_mode.fd, TCSANOW, &saved_mode.original);
  errno = saved_errno;
}

// Gives the terminal back, then lets the signal end the process as it would
// have without this handler. The re-raised signal is delivered once the
// handler returns.
void on_ending_signal(int signal_number) {
  if (saved_mode.active) restore_saved_attributes();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void on_continue(int);

// Gives the terminal back before the process stops.
void on_stop(int) {
  if (saved_mode.active) restore_saved_attributes();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
}

// Back from a stop: the edited mode again, unless another process group now
// owns the terminal (changing it from the background would stop us again).
void on_continue(int) {
  if (!saved_mode.active) return;
  int saved_errno = errno;
  pid_t foreground = tcgetpgrp(saved_mode.fd);
  if (foreground == -1 || foreground == getpgrp()) {
    tcsetattr(saved_mode.fd, TCSANOW, &saved_mode.edited);
  }
  install(SIGTSTP, on_stop);
  errno = saved_errno;
}

}  // namespace

bool terminal_set_up(int fd, termios& saved_termios) {
  if (tcgetattr(fd, &saved_termios) != 0) return false;
  termios edited = saved_termios;
  edited.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
  saved_mode.fd = fd;
  saved_mode.original = saved_termios;
  saved_mode.edited = edited;
  saved_mode.active = 1;
  for (int signal_number : ending_signals) install(signal_number, on_ending_signal);
  install(SIGTSTP, on_stop);
  install(SIGCONT, on_continue);
  if (tcsetattr(fd, TCSANOW, &edited) != 0) {
    terminal_restore();
    return false;
  }
  return true;
}

void terminal_restore() {
  if (!saved_mode.active) return;
  saved_mode.active = 0;
  tcsetattr(saved_mode.fd, TCSANOW, &saved_mode.original);
  for (int signal_number : ending_signals) signal(signal_number, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
}

void TerminalPoll::poll() {
  timeval timeout{0, poll_timeout_us};
  if (!open) {
    select(0, nullptr, nullptr, nullptr, &timeout);
    return;
  }
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  int ready = select(fd + 1, &readable, nullptr, nullptr, &timeout);
  if (ready < 0 && errno != EINTR) open = false;  // e.g. no descriptor: it would never wait
  if (ready <= 0) return;
  char c;
  ssize_t n = read(fd, &c, 1);
  if (n == 1) {
    take(c);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    open = false;  // end of input, or input that cannot be read
  }
}

void TerminalPoll::take(char c) {
  if (edit_line(command_buffer, command_buffer_index, c) == LineEdit::line_ended) {
    std::fprintf(out, "Command entered: %s\n", command_buffer);
    std::fflush(out);
    if (on_line) on_line(command_buffer);
    clear_line(command_buffer, command_buffer_index);
  }
}

}  // namespace emulator
