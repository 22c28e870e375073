// Frames without a window: draws ticks 1 to N one after the other, as fast
// as they can be drawn, and writes each as the window would show it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "preview/frames/shown_frame.h"

namespace preview {

struct HeadlessRun {
  int ticks = 0;            // ticks 1 to `ticks`
  std::string frames_dir;   // DIR/tick-0001.png and on; empty: none
  std::string record_path;  // an animated GIF; empty: none
  int tick_ms = 500;        // each frame's time in the recording
  Look look;
  // Asked before each tick: true ends the run there, as if it had been the
  // last (the recording is finished). Empty: never.
  std::function<bool()> stop;
};

// Draws frame `tick` into `bits` (cleared before); false, with `error` set,
// when the frame cannot be drawn.
using DrawTick = std::function<bool(int tick, std::uint8_t* bits, std::string& error)>;

// "DIR/tick-0001.png" for tick 1.
std::string tick_file(const std::string& dir, int tick);

// Runs the ticks; each failure is one line on `errors`. Every file is written
// whole or not at all, and the folders written in are first rid of the
// temporary files of writers that are gone (see output_file.h). However the
// run ends, the recording is finished with the frames so far and says so on
// `errors` (see FrameRecorder::finish). Returns the exit status: 0 when every
// frame was drawn and written (or the run was stopped), else 1.
int run_headless(const HeadlessRun& run, int width, int height, const DrawTick& draw,
                 std::FILE* errors);

}  // namespace preview
