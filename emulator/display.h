// Whether a window system is there to open windows on.
#pragma once

namespace emulator {

// True when the X display named by DISPLAY accepts a connection. The window
// library aborts the process when it cannot reach one, so the host asks first.
bool window_system_reachable();

}  // namespace emulator
