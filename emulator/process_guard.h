// What the process puts in place before anything else, so that closed
// standard streams and broken pipes cannot hurt it.
#pragma once

namespace emulator {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file or socket opened later (the window system's connection) takes
// one of their places. Then makes a write to a closed pipe or socket fail
// with EPIPE instead of ending the process with SIGPIPE; the writer reports
// it. Call first thing in main.
void guard_standard_streams();

}  // namespace emulator
