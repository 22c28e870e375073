/*
 * Runs programs on a private Xvfb display and examines the windows they open. The server must
 * start first, because its display name is known only once Xvfb has reported a number through a
 * pipe; callers pass that name to the children and to their own X connection. The window functions
 * then work on that connection. Waits are mostly polling loops against a steady-clock deadline, so
 * changes to the system time do not affect them. Shutting down the server uses the same polling
 * wait as other children.
 */
#include "tools/x11_session.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace x11_session {

namespace {

using Clock = std::chrono::steady_clock;

void redirect(int from, int to) {
  // A negative descriptor leaves the child's stream as inherited.
  if (from >= 0 && from != to) dup2(from, to);
}

}  // namespace

VirtualServer::~VirtualServer() { stop(); }

// Asks politely first and forces the end after five seconds; the last waitpid reaps the killed
// child. Resetting `pid` makes a second call do nothing, so the destructor may follow an explicit
// stop.
void VirtualServer::stop() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    if (wait_for_exit(pid, std::chrono::seconds(5)) == -1) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
}

bool VirtualServer::start(std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return false;
  }
  pid = fork();
  if (pid < 0) {
    error = "fork failed";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    redirect(devnull, 0);
    redirect(devnull, 1);
    redirect(devnull, 2);
    // The write end of the pipe stays open across exec, so Xvfb can be told its number.
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen_size.c_str(),
           "-nolisten", "tcp", static_cast<char*>(nullptr));
    // _exit skips the parent's exit handlers and buffered output, which the forked copy would
    // otherwise run and flush a second time.
    _exit(127);
  }
  // The parent must drop its own write end, or the read below would never see end of file if Xvfb
  // died without reporting a number.
  close(fds[1]);
  // Xvfb writes the display number it chose, then a line end, once it is ready.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // A failed exec also ends up here: the child's exit closes the pipe with nothing written.
  if (number.empty()) {
    error = "Xvfb did not start (is it installed?)";
    return false;
  }
  name = ":" + number;
  return true;
}

pid_t spawn(const std::string& program, const std::string& display,
            const std::vector<std::string>& extra_env, int stdin_fd, int stdout_fd, int stderr_fd,
            const std::vector<std::string>& args) {
  // Built before the fork; the pointers refer to the caller's strings, which outlive the execv
  // call.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (display.empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", display.c_str(), 1);
  }
  // putenv keeps the pointer it is given, so each entry needs a copy that stays allocated until
  // exec replaces the process.
  for (const std::string& entry : extra_env) putenv(strdup(entry.c_str()));
  if (stdin_fd < 0) stdin_fd = open("/dev/null", O_RDONLY);
  redirect(stdin_fd, 0);
  redirect(stdout_fd, 1);
  redirect(stderr_fd, 2);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Checks the child every 10 ms without blocking. The check comes before the deadline test, so even
// a zero timeout looks once. The result is undecoded: on Linux exit code 3 arrives as 768, to be
// read with WEXITSTATUS.
int wait_for_exit(pid_t pid, std::chrono::milliseconds timeout, rusage* usage) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t done = wait4(pid, &status, WNOHANG, usage);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

namespace {

// Walks the tree depth first, testing a window before its children, and stops at the first match.
Window search(Display* display, Window window, const std::string& title, bool prefix) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    bool match = prefix ? std::string(name).rfind(title, 0) == 0 : title == name;
    XFree(name);
    if (match) return window;
  }
  Window root_return;
  Window parent_return;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root_return, &parent_return, &children, &count) != 0) {
    for (unsigned i = 0; i < count && found == 0; ++i) {
      found = search(display, children[i], title, prefix);
    }
    if (children != nullptr) XFree(children);
  }
  return found;
}

}  // namespace

namespace {

// Windows come and go while the tree is walked: an error about one that has
// just gone is no error of the walk.
int ignore_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

Window find_window(Display* display, const std::string& title, std::chrono::milliseconds timeout,
                   bool prefix) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // Xlib's default handler ends the process on an error, so it is replaced for the length of the
    // walk.
    const XErrorHandler previous = XSetErrorHandler(ignore_error);
    Window window = search(display, DefaultRootWindow(display), title, prefix);
    XWindowAttributes attributes;
    // Being viewable means that the window and all its ancestors are mapped; XGetImage fails on a
    // window that is not.
    const bool viewable = window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 &&
                          attributes.map_state == IsViewable;
    // Errors arrive asynchronously; this round trip brings in any still pending before the former
    // handler returns.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (viewable) return window;
    if (Clock::now() >= deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool capture(Display* display, Window window, Capture& out) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  out.width = attributes.width;
  out.height = attributes.height;
  out.grey.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  out.rgb.assign(out.grey.size(), 0);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Drops bits above the 24 colour bits, which would otherwise upset the comparisons with
      // white and black.
      unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFFul;
      std::uint8_t value = 0;
      if (pixel == 0xFFFFFFul) {
        value = 255;
      } else if (pixel != 0) {
        // The green byte: 0x336699 gives 0x66, that is 102.
        value = static_cast<std::uint8_t>((pixel >> 8) & 0xFF);
      }
      out.grey[static_cast<std::size_t>(y * out.width + x)] = value;
      out.rgb[static_cast<std::size_t>(y * out.width + x)] = static_cast<std::uint32_t>(pixel);
    }
  }
  XDestroyImage(image);
  return true;
}

// Sends a WM_DELETE_WINDOW message, which the program itself must act on; nothing is destroyed
// here. The flush pushes the event out of Xlib's buffer, since no reply is awaited.
void request_close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

std::string title(Display* display, Window window) {
  char* name = nullptr;
  std::string result;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    result = name;
    XFree(name);
  }
  return result;
}

long wait_for_pixels(Display* display, Window window, const std::vector<std::uint32_t>& want,
                     std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  long differing = -1;
  // The test at the end guarantees at least one capture, even with a zero timeout.
  do {
    Capture shot;
    if (capture(display, window, shot) && shot.rgb.size() == want.size()) {
      differing = 0;
      // Each comparison adds 1 for a differing pixel and 0 for an equal one.
      for (std::size_t i = 0; i < want.size(); ++i) differing += shot.rgb[i] != want[i];
      if (differing == 0) return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  } while (Clock::now() < deadline);
  return differing;
}

}  // namespace x11_session
