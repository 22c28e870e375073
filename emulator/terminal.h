// The command line typed on the controlling terminal: non-canonical,
// non-echoing input collected without blocking the main loop and printed as
// "Command entered: <line>" on Enter.
#pragma once

#include <termios.h>

#include <cstdio>
#include <functional>

namespace emulator {

extern char command_buffer[256];
extern int command_buffer_index;

// Saves the attributes of terminal `fd` in `saved_termios` and switches off
// echo and canonical mode, leaving every other attribute as it was. Until
// terminal_restore, the terminal is also given back when the process is ended
// by SIGINT, SIGTERM, SIGHUP or SIGQUIT (the signal then takes its default
// action) and while it is stopped by SIGTSTP; SIGCONT puts the mode back.
// Returns false, changing nothing, when `fd` is not a terminal.
bool terminal_set_up(int fd, termios& saved_termios);

// Puts back the attributes saved by terminal_set_up; does nothing when the
// set-up changed nothing.
void terminal_restore();

// One pass of the main loop's terminal poll on descriptor `fd`: waits at most
// 10 ms for input and takes at most one byte, printing a finished line to
// `out`. Once the input has ended (or cannot be read any more) it only waits
// the 10 ms.
class TerminalPoll {
 public:
  explicit TerminalPoll(int fd = 0, std::FILE* out = stdout) : fd(fd), out(out) {}
  void poll();
  bool input_open() const { return open; }

  // Called with every finished line, right after it has been printed.
  std::function<void(const char* line)> on_line;

 private:
  void take(char c);

  int fd;
  std::FILE* out;
  bool open = true;
};

}  // namespace emulator
