/*
 * Probes for an X server by opening a connection and closing it again.
 */
#include "emulator/display.h"

#include <X11/Xlib.h>

namespace emulator {

bool window_system_reachable() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace emulator
