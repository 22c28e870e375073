// The window system: the native window the emulator draws in, and what
// happens when the window system fails or goes away.
#pragma once

struct _XDisplay;

namespace emulator {

// Installs the window system's error handlers for the whole process. A lost
// connection (the server ended, the client killed) gives the terminal back,
// says so in one line, calls `before_exit` (when given: to finish what is
// being written) and ends the process with status 1; a protocol error (say,
// a request on a window destroyed behind the program's back) is reported
// once and does not end it.
void guard_window_system(void (*before_exit)() = nullptr);

// A top-level window on the display named by DISPLAY, made by this program
// rather than by the window library: the library, creating its own, waits
// until the window is visible, and a window mapped under another of the
// same size (several started at once) never is, so the library would wait
// for ever. The library draws in this one.
class NativeWindow {
 public:
  // Connects to the display; the window is made by open().
  NativeWindow();
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;
  ~NativeWindow();

  // The screen's size in pixels; 0 x 0 without a connection.
  int screen_width() const { return screen_size[0]; }
  int screen_height() const { return screen_size[1]; }

  // Makes the window of the given size and title and shows it, in the
  // middle of the screen and wholly on it as far as it fits; the window
  // manager is told so by the window's size hints. False when there is no
  // connection or the window was refused.
  bool open(int width, int height, const char* title);

  // False when no window could be made; error() says why, in a few words.
  bool ok() const { return window != 0; }
  const char* error() const { return why; }
  unsigned long handle() const { return window; }

  // Handles what the window system sent to this window's owner; true once
  // it has asked the window to close, or the window is gone.
  bool closed();

 private:
  ::_XDisplay* display = nullptr;
  unsigned long window = 0;
  unsigned long delete_atom = 0;
  bool gone = false;
  bool close_requested = false;
  int screen_size[2] = {0, 0};
  const char* why = "the window was not made";
};

}  // namespace emulator
