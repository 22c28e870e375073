// Test and tool support for running the emulator in a real window: a private
// X server, child processes, window lookup, pixel capture and closing.
#pragma once

#include <X11/Xlib.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace x11_session {

// A private Xvfb server on a free display number, stopped on destruction.
class VirtualServer {
 public:
  VirtualServer() = default;
  VirtualServer(const VirtualServer&) = delete;
  VirtualServer& operator=(const VirtualServer&) = delete;
  ~VirtualServer();

  // The size of the screen the server starts with, "WIDTHxHEIGHTxDEPTH"
  // (1920x1200x24 unless set).
  void set_screen(std::string size) { screen_size = std::move(size); }
  // Starts the server; false (with `error` set) when it cannot be started.
  bool start(std::string& error);
  // Ends the server now (the destructor does it otherwise).
  void stop();
  const std::string& display_name() const { return name; }

 private:
  pid_t pid = -1;
  std::string name;
  std::string screen_size = "1920x1200x24";
};

// Starts `program` with `args` as its arguments, `display` as DISPLAY
// (empty: DISPLAY removed) and the extra environment entries ("NAME=value").
// Standard input comes from `stdin_fd` when it is not negative, else from
// /dev/null. Returns the child's pid, or -1.
pid_t spawn(const std::string& program, const std::string& display,
            const std::vector<std::string>& extra_env = {}, int stdin_fd = -1, int stdout_fd = -1,
            int stderr_fd = -1, const std::vector<std::string>& args = {});

// Waits for the child to end; returns its raw wait status, or -1 on time-out.
// `usage`, when given, receives the child's resource usage.
int wait_for_exit(pid_t pid, std::chrono::milliseconds timeout, rusage* usage = nullptr);

// Finds a window whose WM_NAME is `title` (with `prefix`, starts with it),
// waiting up to `timeout`. 0 when none appears.
Window find_window(Display* display, const std::string& title, std::chrono::milliseconds timeout,
                   bool prefix = false);

struct Capture {
  int width = 0;
  int height = 0;
  // One byte per pixel, row-major: 255 white, 0 black, any other colour its
  // green channel.
  std::vector<std::uint8_t> grey;
  // The same pixels as 0xRRGGBB.
  std::vector<std::uint32_t> rgb;
};

// Reads the window's client area.
bool capture(Display* display, Window window, Capture& out);

// Asks the window to close, as the window system's close button does.
void request_close(Display* display, Window window);

// The window's title (WM_NAME), empty when it has none.
std::string title(Display* display, Window window);

// Captures the window until its client area shows `want` (0xRRGGBB,
// row-major) or `timeout` has passed. 0 when it did; else the differing
// pixels of the last capture of the right size, or -1 when there was none.
long wait_for_pixels(Display* display, Window window, const std::vector<std::uint32_t>& want,
                     std::chrono::milliseconds timeout);

}  // namespace x11_session
