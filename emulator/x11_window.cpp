/*
 * Opens one X connection per object and puts one top-level window on it, and sets how the process
 * reacts when X fails. The constructor only connects and reads the screen size; open() then
 * creates, labels and maps the window. After that closed() has to be called regularly, because it
 * is what takes events off the queue and notes a close request or a destroyed window. The error
 * handlers belong to the whole process, not to one window.
 */
#include "emulator/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "emulator/terminal.h"
#include "preview/scene/layout.h"

namespace emulator {

namespace {

void write_error(const char* text) {
  ssize_t ignored = write(2, text, std::strlen(text));
  (void)ignored;
}

// Xlib hands its I/O error handler nothing but the display, so the callback has to reach it
// through a variable.
void (*finish_before_exit)() = nullptr;

// Xlib calls this when the connection breaks and ends the process when it
// returns, so it never returns. Nothing here touches the connection.
int on_connection_lost(Display*) {
  // The terminal is restored before the message is written, so that the message appears on a
  // normal screen.
  terminal_restore();
  std::fflush(stdout);
  write_error("mono-preview: lost the connection to the window system\n");
  if (finish_before_exit != nullptr) finish_before_exit();
  // _exit skips exit handlers and static destructors, which could still use the dead connection;
  // it also skips stdio's flushing, hence the fflush above.
  _exit(1);
}

int on_protocol_error(Display* display, XErrorEvent* event) {
  // Never cleared: one error is printed per process, however many requests fail.
  static bool reported = false;
  if (!reported) {
    reported = true;
    char text[128] = "";
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "mono-preview: window system error: %s (request %d)\n", text,
                 static_cast<int>(event->request_code));
    std::fflush(stderr);
  }
  // Xlib ignores this value. Returning at all is what keeps the program running, as Xlib's default
  // handler would exit.
  return 0;
}

// A server that has just lost its last client resets and refuses
// connections for a moment; several programs starting and ending at once
// can meet that. A few tries over about a second get past it.
Display* open_display() {
  const char* name = std::getenv("DISPLAY");
  // Without a display name waiting cannot help, so there is one try. Otherwise 8 tries with 7
  // pauses of 125 ms wait 875 ms in all.
  const int attempts = name == nullptr || *name == '\0' ? 1 : 8;
  for (int attempt = 1;; ++attempt) {
    Display* display = XOpenDisplay(nullptr);
    if (display != nullptr || attempt == attempts) return display;
    timespec pause{0, 125 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

void guard_window_system(void (*before_exit)()) {
  finish_before_exit = before_exit;
  XSetIOErrorHandler(on_connection_lost);
  XSetErrorHandler(on_protocol_error);
}

NativeWindow::NativeWindow() {
  display = open_display();
  if (display == nullptr) {
    why = "no window system reachable (is DISPLAY set to a running X server?)";
    return;
  }
  screen_size[0] = DisplayWidth(display, DefaultScreen(display));
  screen_size[1] = DisplayHeight(display, DefaultScreen(display));
}

bool NativeWindow::open(int width, int height, const char* title) {
  // One window per object: a second call is refused and leaves the first window alone.
  if (display == nullptr || window != 0) return false;
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  // Asks for the DestroyNotify event by which closed() learns that the window is gone.
  attributes.event_mask = StructureNotifyMask;
  const preview::Rect place =
      preview::centred_on_screen(screen_size[0], screen_size[1], width, height);
  window =
      XCreateWindow(display, RootWindow(display, screen), place.x, place.y,
                    static_cast<unsigned>(width), static_cast<unsigned>(height), 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  if (window == 0) {
    why = "the window system refused a window";
    return false;
  }
  // Where the program put it, so that a window manager keeps it there.
  XSizeHints* hints = XAllocSizeHints();
  if (hints != nullptr) {
    hints->flags = PPosition | PSize;
    hints->x = place.x;
    hints->y = place.y;
    hints->width = width;
    hints->height = height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
  }
  XStoreName(display, window, title);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                  static_cast<int>(std::strlen(title)));
  XClassHint class_hint{const_cast<char*>("mono-preview"), const_cast<char*>("mono-preview")};
  XSetClassHint(display, window, &class_hint);
  Atom protocol = XInternAtom(display, "WM_DELETE_WINDOW", False);
  delete_atom = protocol;
  // Makes the window manager send a message when the user closes the window. Without it the
  // manager may cut the connection, which would end in on_connection_lost().
  XSetWMProtocols(display, window, &protocol, 1);
  XMapWindow(display, window);
  // Waits until the server has handled the requests, so the window exists there before handle() is
  // used from elsewhere.
  XSync(display, False);
  return true;
}

NativeWindow::~NativeWindow() {
  if (display == nullptr) return;
  // Destroying a window that is already gone would raise a protocol error.
  if (window != 0 && !gone) XDestroyWindow(display, window);
  XCloseDisplay(display);
}

bool NativeWindow::closed() {
  if (display == nullptr) return true;
  // XNextEvent blocks on an empty queue, so it is called only while something is pending.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == window) gone = true;
    if (event.type == ClientMessage && event.xclient.window == window &&
        static_cast<unsigned long>(event.xclient.data.l[0]) == delete_atom) {
      close_requested = true;
    }
  }
  return gone || close_requested;
}

}  // namespace emulator
