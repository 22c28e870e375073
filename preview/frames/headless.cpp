/*
 * Draws a scene for a set number of ticks with no window and turns what it drew into numbered
 * PNGs, an animated GIF, or both. Each run readies the folder, checks the look and opens its
 * outputs, and returns 1 before any tick if one of these fails. The loop ends at the first failed
 * tick or at a stop request, and the recording is then finished with what it has. One run hands
 * packed bits straight to a ShownFrame; the other feeds planes to a panel's schedule and looks at
 * the panel along a simulated clock.
 */
#include "preview/frames/headless.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "preview/frames/frame_recorder.h"
#include "preview/frames/output_file.h"
#include "preview/frames/panel_frames.h"

namespace preview {

std::string tick_file(const std::string& dir, int tick) {
  char name[32];
  // Four digits are a minimum: tick 7 gives tick-0007.png and tick 12345 gives tick-12345.png, so
  // names sort in tick order only up to 9999.
  std::snprintf(name, sizeof name, "tick-%04d.png", tick);
  return (std::filesystem::path(dir) / name).string();
}

namespace {

// The folder of the frames, made when it is not there and rid of the
// temporary files of writers that are gone; false, with one line on
// `errors`, when it cannot be made.
bool prepare_frames_dir(const HeadlessRun& run, std::FILE* errors) {
  if (run.frames_dir.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(run.frames_dir, error);
  if (error) {
    std::fprintf(errors, "mono-preview: cannot create %s: %s\n", run.frames_dir.c_str(),
                 error.message().c_str());
    return false;
  }
  remove_stale_temporaries(run.frames_dir);
  return true;
}

}  // namespace

int run_headless(const HeadlessRun& run, int width, int height, const DrawTick& draw,
                 std::FILE* errors) {
  if (!prepare_frames_dir(run, errors)) return 1;
  ShownFrame shown(width, height, run.look);
  FrameRecorder recording;
  std::string error;
  if (!shown.plain() && !shown.fits(error)) {
    std::fprintf(errors, "mono-preview: %s\n", error.c_str());
    return 1;
  }
  if (!run.record_path.empty() &&
      !recording.start(run.record_path, width, height, run.look, error)) {
    std::fprintf(errors, "mono-preview: %s\n", error.c_str());
    return 1;
  }
  // Calling an empty std::function throws, so `stop` is tested before it is asked.
  const auto stopped = [&run] { return run.stop && run.stop(); };
  std::vector<std::uint8_t> bits(packed_frame_bytes(width, height));
  int status = 0;
  for (int tick = 1; tick <= run.ticks && status == 0 && !stopped(); ++tick) {
    // The buffer is reused, so without this a pixel set in one tick would stay set in the next.
    std::memset(bits.data(), 0, bits.size());
    if (!draw(tick, bits.data(), error)) {
      // A request to stop may have ended the scene too: that is no failure.
      if (stopped()) break;
      std::fprintf(errors, "mono-preview: tick %d: %s\n", tick, error.c_str());
      status = 1;
      break;
    }
    shown.set(bits.data());
    if (!run.frames_dir.empty() && !shown.write_png(tick_file(run.frames_dir, tick), error)) {
      std::fprintf(errors, "mono-preview: tick %d: %s\n", tick, error.c_str());
      status = 1;
    } else if (recording.recording() && !recording.add(shown, run.tick_ms)) {
      std::fprintf(errors, "mono-preview: tick %d: %s\n", tick, recording.error().c_str());
      status = 1;
    }
  }
  if (!recording.finish(errors)) status = 1;
  return status;
}

int run_headless(const HeadlessRun& run, PanelShow& show, const std::string& log_path,
                 const DrawPanelTick& draw, std::FILE* errors) {
  if (!prepare_frames_dir(run, errors)) return 1;
  const panel::Size size = show.display_size();
  ShownFrame shown(size.width, size.height, run.look);
  std::string error;
  if (!shown.fits(error) || !show.start(run.record_path, log_path, run.look, 0, error)) {
    std::fprintf(errors, "mono-preview: %s\n", error.c_str());
    return 1;
  }
  panel::Schedule& schedule = show.schedule();
  const auto stopped = [&run] { return run.stop && run.stop(); };
  std::vector<std::string> said;
  std::int64_t now = 0;
  int status = 0;
  for (int tick = 1; tick <= run.ticks && status == 0 && !stopped(); ++tick) {
    // Must come before `draw`, which may ask the schedule for its offer.
    schedule.tick_started(now);
    PanelTick drawn;
    if (!draw(tick, drawn, error)) {
      if (stopped()) break;
      std::fprintf(errors, "mono-preview: tick %d: %s\n", tick, error.c_str());
      status = 1;
      break;
    }
    schedule.take_frame(tick, {drawn.black, drawn.accent}, drawn.answer);
    said.clear();
    bool recorded = show.pass(now, said, error);
    for (const std::string& line : said) {
      std::fprintf(errors, "mono-preview: tick %d: %s\n", tick, line.c_str());
    }
    // The tick ends when the next may start.
    const std::int64_t end = schedule.next_tick_at(run.tick_ms);
    if (recorded && !run.frames_dir.empty()) {
      // Taken before the pass at `end`, which may itself start a refresh.
      shown.set_pixels(show.render(end).data());
      if (!shown.write_png(tick_file(run.frames_dir, tick), error)) recorded = false;
    }
    if (recorded && !show.pass(end, said, error)) recorded = false;
    // Once a step fails the later ones are skipped, so `error` still holds the first cause.
    if (!recorded) {
      std::fprintf(errors, "mono-preview: tick %d: %s\n", tick, error.c_str());
      status = 1;
    }
    // A tick that could not be drawn leaves the loop before this, so its recording ends at that
    // tick's start.
    now = end;
  }
  if (!show.finish(now, errors)) status = 1;
  return status;
}

}  // namespace preview
