// An e-paper panel's look as frames, for the window and headless runs alike:
// rendered in a theme's colours at a moment, recorded as an animated GIF as
// it changes (the flashing of full refreshes, the fading and the ghosts of
// partial ones, in real time), and its refreshes logged as CSV. Every file
// is written whole under a temporary name and renamed (see output_file.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "preview/frames/frame_recorder.h"
#include "preview/frames/output_file.h"
#include "preview/frames/shown_frame.h"
#include "preview/panel/schedule.h"

namespace preview {

// The panel as it looks at `t_ms`, mounted at `rotation`, in `theme`'s
// colours (ink its set colour, ground its clear one, greys between them,
// the accent in the panel's accent colour): display-sized RGBA pixels.
void render_panel(const panel::Panel& panel, std::int64_t t_ms, const Theme& theme,
                  panel::Rotation rotation, std::vector<std::uint8_t>& rgba);

// A recording of a panel's look from a start time on: a frame for every
// visible change, sampled where Schedule::next_sample says, each as long as
// it shows.
class PanelRecording {
 public:
  // Starts recording to `path` the panel of `schedule` mounted at
  // `rotation`, shown with `look`, from `start_ms` on. False, with `error`
  // set, when the file cannot be created.
  bool start(const std::string& path, const panel::Schedule& schedule, panel::Rotation rotation,
             const Look& look, std::int64_t start_ms, std::string& error);
  bool recording() const { return recorder_.recording(); }

  // Records the look up to `now_ms`: to be called before the schedule
  // starts a refresh at `now_ms`. False, with error() set, when the file
  // cannot be written (the recording then stops).
  bool advance(const panel::Schedule& schedule, std::int64_t now_ms);

  // Ends the last frame at `end_ms` and finishes the file, saying in one
  // line on `report` how it ended (see FrameRecorder::finish).
  bool finish(std::int64_t end_ms, std::FILE* report);
  const std::string& error() const { return recorder_.error(); }

 private:
  bool add(std::int64_t until_ms);

  FrameRecorder recorder_;
  ShownFrame shown_{0, 0, {}};
  const Theme* theme_ = nullptr;
  panel::Rotation rotation_ = panel::Rotation::r0;
  std::vector<std::uint8_t> showing_;  // the look since shown_since_, not yet added
  std::vector<std::uint8_t> sample_;
  std::int64_t shown_since_ = 0;
  std::int64_t sampled_at_ = 0;
};

// The log of a panel's refreshes: log_header(), then a log_line() for each.
class PanelLog {
 public:
  // Starts writing `path` (first removing from its folder the temporary
  // files of writers that are gone). False, with `error` set, when it
  // cannot be created.
  bool open(const std::string& path, std::string& error);
  bool is_open() const { return file_.is_open(); }
  void add(const panel::RefreshRecord& record);
  // Gives the file its name; false, with `error` set, when it cannot be
  // written. Nothing to do when none was opened.
  bool finish(std::string& error);

 private:
  OutputFile file_;
};

// A panel shown as time goes, for a host's loop (the window's, or a headless
// run's on a clock of its own): its schedule, the look to show, and the
// recording and the log of it.
class PanelShow {
 public:
  PanelShow(panel::Profile profile, double speed, int full_every, panel::Rotation rotation,
            const Theme& theme);

  panel::Schedule& schedule() { return schedule_; }
  const panel::Schedule& schedule() const { return schedule_; }
  panel::Rotation rotation() const { return rotation_; }
  // The size the panel shows as mounted.
  panel::Size display_size() const;

  // Starts the recording (shown with `look`, from `start_ms` on) and the
  // log; either path may be empty for none. False, with `error` set, when
  // one cannot be created.
  bool start(const std::string& record_path, const std::string& log_path, const Look& look,
             std::int64_t start_ms, std::string& error);

  // A pass at `now_ms`, once the frames the scene drew have been given to
  // the schedule: records the look up to now, starts the refresh that
  // waits and logs it, and adds to `said` what the schedule has to say.
  // False, with `error` set, when the recording could not be written (it
  // stops; the rest goes on).
  bool pass(std::int64_t now_ms, std::vector<std::string>& said, std::string& error);

  // The panel's look at `t_ms`, display-sized RGBA.
  const std::vector<std::uint8_t>& render(std::int64_t t_ms);
  // The same when the look may have changed since the last one this gave
  // (see panel::RenderClock), else null.
  const std::vector<std::uint8_t>* render_if_changed(std::int64_t now_ms);

  // Finishes the recording at `end_ms` and the log, each saying how it
  // ended in one line on `report` as a recording does; false when either
  // failed.
  bool finish(std::int64_t end_ms, std::FILE* report);

 private:
  panel::Schedule schedule_;
  panel::Rotation rotation_;
  const Theme* theme_;
  panel::RenderClock clock_;
  PanelRecording recording_;
  PanelLog log_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace preview
