// Frames without a window: draws ticks 1 to N one after the other, as fast
// as they can be drawn, and writes each as the window would show it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "preview/frames/panel_frames.h"
#include "preview/frames/shown_frame.h"
#include "preview/panel/schedule.h"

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

// What a scene drew for a tick on an e-paper panel: its planes, packed, of
// the panel's size, and its answer when mono_scene_refresh was asked.
struct PanelTick {
  std::span<const std::uint8_t> black;
  std::span<const std::uint8_t> accent;
  std::optional<panel::SceneAnswer> answer;
};

// Draws frame `tick` into `out`; false, with `error` set, when it cannot be
// drawn.
using DrawPanelTick = std::function<bool(int tick, PanelTick& out, std::string& error)>;

// Runs the ticks; each failure is one line on `errors`. Every file is written
// whole or not at all, and the folders written in are first rid of the
// temporary files of writers that are gone (see output_file.h). However the
// run ends, the recording is finished with the frames so far and says so on
// `errors` (see FrameRecorder::finish). Returns the exit status: 0 when every
// frame was drawn and written (or the run was stopped), else 1.
int run_headless(const HeadlessRun& run, int width, int height, const DrawTick& draw,
                 std::FILE* errors);

// The same on the panel of `show` (the scene's size; `draw` may ask its
// schedule for the offer), with the refreshes logged to `log_path` (empty:
// no log): the ticks on a clock of the run's own, from 0 ms, each starting
// when the one before has lasted its tick period and the panel is free
// (see panel/schedule.h). Each tick's frame is the panel's look at the
// tick's end, as mounted; the recording is the look in real time, a frame
// for every change, the flashing and fading included. What the schedule has
// to say (warnings, answers refused) is a line on `errors` each, and does
// not fail the run.
int run_headless(const HeadlessRun& run, PanelShow& show, const std::string& log_path,
                 const DrawPanelTick& draw, std::FILE* errors);

}  // namespace preview
