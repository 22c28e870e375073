// Makes the README's pictures of the emulator window: runs the emulator in a
// private X server, waits for the normal and then the inverted phase, and
// writes each window capture as a PNG.
//
//   screenshot EMULATOR OUTPUT_DIR
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "preview/frames/png_file.h"
#include "tools/picture_frames.h"
#include "tools/x11_session.h"

namespace {

using namespace std::chrono_literals;

// Captures the window until it shows `want`, or gives up after `timeout`.
bool capture_phase(Display* display, Window window, const std::vector<std::uint8_t>& want,
                   std::chrono::milliseconds timeout, preview::png::GreyImage& out) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  x11_session::Capture shot;
  while (std::chrono::steady_clock::now() < deadline) {
    if (x11_session::capture(display, window, shot) && shot.grey == want) {
      out = {shot.width, shot.height, shot.grey};
      return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: screenshot EMULATOR OUTPUT_DIR\n", stderr);
    return 2;
  }
  const std::string emulator = argv[1];
  const std::string out_dir = argv[2];

  x11_session::VirtualServer server;
  std::string error;
  if (!server.start(error)) {
    std::fprintf(stderr, "screenshot: %s\n", error.c_str());
    return 1;
  }
  Display* display = XOpenDisplay(server.display_name().c_str());
  if (display == nullptr) {
    std::fputs("screenshot: cannot connect to the private X server\n", stderr);
    return 1;
  }
  pid_t child = x11_session::spawn(emulator, server.display_name());
  Window window = x11_session::find_window(display, "0.5Hz Update Emulator", 20s);
  int status = 1;
  preview::png::GreyImage normal;
  preview::png::GreyImage inverted;
  if (window == 0) {
    std::fputs("screenshot: the emulator window did not appear\n", stderr);
  } else if (!capture_phase(display, window, picture_frames::expected_window(false), 20s, normal) ||
             !capture_phase(display, window, picture_frames::expected_window(true), 20s,
                            inverted)) {
    std::fputs("screenshot: the window never showed the expected frame\n", stderr);
  } else if (!preview::png::write_grey(out_dir + "/emulator-normal.png", normal) ||
             !preview::png::write_grey(out_dir + "/emulator-inverted.png", inverted)) {
    std::fputs("screenshot: cannot write the pictures\n", stderr);
  } else {
    status = 0;
  }
  if (window != 0) x11_session::request_close(display, window);
  if (x11_session::wait_for_exit(child, 10s) == -1) kill(child, SIGKILL);
  XCloseDisplay(display);
  return status;
}
