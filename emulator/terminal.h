// The command line typed on the controlling terminal: non-canonical,
// non-echoing input collected without blocking the main loop and printed as
// "Command entered: <line>" on Enter.
#pragma once

#include <termios.h>

#include <cstdio>
#include <functional>

#include "emulator/line_editor.h"

namespace emulator {

extern char command_buffer[256];
extern int command_buffer_index;

// Saves the attributes of terminal `fd` in `saved_termios` and switches off
// echo and canonical mode, leaving every other attribute as it was. Returns
// false, changing nothing, when `fd` is not a terminal.
//
// Until terminal_restore the terminal is given back on every way out that
// can be caught: exit() from anywhere, and every signal whose default action
// ends the process (which then ends with that signal, as it would have).
// Signals that stop the process give the terminal back first; continuing
// takes it again. Signals that were ignored at start stay ignored.
//
// The mode is changed only while the process is in the terminal's
// foreground group (or the terminal is not its controlling terminal), so a
// process in the background never stops for touching it: started in the
// background, it takes the terminal when it is brought to the foreground.
bool terminal_set_up(int fd, termios& saved_termios);

// Puts back the attributes the terminal had when it was taken; does nothing
// when the set-up changed nothing.
void terminal_restore();

// Requests to stop: from here on SIGHUP, SIGINT and SIGTERM do not end the
// process at once. The first of them is remembered for the main loop, which
// sees it in stop_requested() and ends the run as it does when the window
// is closed, finishing the files it writes; end_if_stop_requested() then
// gives the terminal back and ends the process with that signal, as the
// signal would have. Another of them before that ends the process at once
// (the terminal given back). Signals that were ignored at start stay
// ignored. Call it before terminal_set_up, which then leaves the three to
// it.
void catch_stop_requests();

// Holds SIGHUP, SIGINT and SIGTERM back (blocked) until catch_stop_requests,
// for a process that catches them in a module it loads later: one that comes
// in between waits for the module instead of ending the process.
void hold_stop_requests();

// The signal that asked the process to stop; 0 while none has.
int stop_requested();

// When a stop was requested: gives the terminal back and ends the process
// with that signal's default action. Otherwise does nothing.
void end_if_stop_requested();

// One pass of the main loop's terminal poll on descriptor `fd`: waits at most
// 10 ms for input, then takes every byte that is ready (up to 4096) through
// the editing rules in order, printing each finished line to `out`. Once the
// input has ended (or cannot be read any more) it only waits the 10 ms;
// while a terminal on `fd` belongs to another process group (the process
// runs in the background) it waits without reading. When `out` cannot be
// written (a full disk, a closed pipe) one line says so on `err`, once; the
// lines are lost and the poll goes on.
class TerminalPoll {
 public:
  explicit TerminalPoll(int fd = 0, std::FILE* out = stdout, std::FILE* err = stderr);
  void poll();
  bool input_open() const { return open; }

  // Called with every finished line, right after it has been printed.
  std::function<void(const char* line)> on_line;

 private:
  void take(char c);
  void check_output();

  int fd;
  std::FILE* out;
  std::FILE* err;
  bool is_terminal;
  bool open = true;
  bool output_failed = false;
  CommandLine line{command_buffer, command_buffer_index};
};

}  // namespace emulator
