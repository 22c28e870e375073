// What a host with an e-paper panel does when: the refresh of each frame the
// scene draws, held until the panel is free; when the scene's next tick may
// start; and when the panel's look changes, for a window's repaints and a
// recording's frames. Like the model it has no clock: the host gives every
// time, in ms from an origin of its own (the window its start, a headless
// run a clock of its own that moves on a tick at a time).
//
// A host's pass at time `now`, in this order:
//
//   - frames the scene drew since the last pass: take_frame();
//   - whatever shows or records the panel catches up to `now` (its look up
//     to now is that of the refresh under way);
//   - start_due(now) starts the refresh that waits, once the panel is free;
//   - tick_due(now, period): the next tick starts (tick_started(now)).
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "preview/panel/panel.h"

namespace preview::panel {

// What a scene's mono_scene_refresh returned and left in *what.
struct SceneAnswer {
  int kind = mono_refresh_none;
  MonoRefresh what{};
};

// A time that never comes.
inline constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

// How often a recording samples a refresh whose pixels fade (a partial
// one), in ms: sample_ms, or a hundredth of the waveform when that is longer.
inline constexpr std::int64_t sample_ms = 50;

class Schedule {
 public:
  // A panel of `profile` whose refreshes take 1 / `speed` of their time (1
  // for a speed out of range) and whose own choice of refreshes makes every
  // `full_every`-th one full (0 or less: the profile's).
  explicit Schedule(Profile profile, double speed = 1, int full_every = 0);

  const Panel& panel() const { return panel_; }

  // The refresh the preview would make on its own for `frame`, as it offers
  // it to mono_scene_refresh.
  MonoRefresh offer(const Frame& frame) const;

  // Takes the frame the scene drew for `tick` (its planes are copied) and
  // the scene's answer when it was asked. The refresh to make is the answer
  // as check_request takes it (a kind that is none of the three is refused
  // with a line for take_messages(), and nothing is refreshed), or without
  // an answer the preview's own choice. It waits for start_due; a frame
  // taken while another waits takes its place.
  void take_frame(int tick, const Frame& frame, const std::optional<SceneAnswer>& answer);
  bool waiting() const { return waiting_; }

  // Starts the refresh that waits when the panel is free at `now_ms`: the
  // record of it as made, for the log. Nothing when none waits, the panel
  // is busy, or nothing is to be refreshed.
  std::optional<RefreshRecord> start_due(std::int64_t now_ms);
  // The latest refresh started; nothing before the first.
  const std::optional<RefreshRecord>& latest() const { return latest_; }
  // How many refreshes have started.
  int refreshes() const { return panel_.full_count() + panel_.partial_count(); }

  // The scene's ticks: the next starts at the later of the last one's start
  // plus `period_ms` and the moment the panel is free, and only once no
  // frame waits for it.
  void tick_started(std::int64_t now_ms) { last_tick_ = now_ms; }
  std::int64_t next_tick_at(std::int64_t period_ms) const;
  bool tick_due(std::int64_t now_ms, std::int64_t period_ms) const;

  // The first moment after `t_ms` at which the panel's look may differ from
  // its look at `t_ms`, as far as the refreshes started tell: the end of
  // powering on, each phase of a full refresh, every `step_ms` (at least 1)
  // through the waveform of a partial one, and its end. `never` when the
  // look stays as it is until another refresh starts.
  std::int64_t next_change(std::int64_t t_ms, std::int64_t step_ms) const;
  // next_change at a recording's step (see sample_ms).
  std::int64_t next_sample(std::int64_t t_ms) const;
  // Whether the look at `to_ms` may differ from the look at `from_ms`.
  bool changes_between(std::int64_t from_ms, std::int64_t to_ms) const;
  // Whether the pixels are changing at `t_ms`: a waveform is under way.
  bool changing(std::int64_t t_ms) const;

  // What to say on standard error since the last call, one line each: the
  // panel's warnings and the answers refused, each cause once.
  std::vector<std::string> take_messages();

 private:
  // The latest refresh's waveform: [begin, end) in ms.
  struct Waveform {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::int64_t length = 0;
  };
  std::optional<Waveform> waveform() const;

  Panel panel_;
  int full_every_ = 0;
  bool waiting_ = false;
  int waiting_tick_ = 0;
  Refresh waiting_refresh_;
  std::vector<std::uint8_t> waiting_black_;
  std::vector<std::uint8_t> waiting_accent_;
  std::optional<RefreshRecord> latest_;
  std::int64_t last_tick_ = std::numeric_limits<std::int64_t>::min() / 2;
  std::vector<std::string> messages_;
  std::set<std::string> said_;
};

// When a window renders the panel again: at most every `frame_ms` while
// the pixels change, at once for the first look after a change ends, and
// for every refresh started (whose look before it began may not have been
// shown yet).
class RenderClock {
 public:
  explicit RenderClock(std::int64_t frame_ms = 16) : frame_ms_(frame_ms) {}
  bool due(const Schedule& schedule, std::int64_t now_ms) const;
  void rendered(const Schedule& schedule, std::int64_t now_ms);

 private:
  std::int64_t frame_ms_;
  bool rendered_once_ = false;
  std::int64_t rendered_at_ = 0;
  int rendered_refreshes_ = 0;
};

}  // namespace preview::panel
