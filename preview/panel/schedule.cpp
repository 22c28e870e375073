/*
 * Holds at most one drawn frame until the panel is free, and works out from the latest started
 * refresh when the look changes. take_frame settles the refresh and copies the planes, start_due
 * hands them to the panel and keeps the record, and a frame still waiting holds back tick_due.
 * Samples and repaints both rest on the interval waveform() derives from that record; RenderClock
 * adds only what was last rendered.
 */
#include "preview/panel/schedule.h"

#include <algorithm>

namespace preview::panel {

namespace {

// The pixel bits are counted without row padding, so only the total is rounded up: 3 x 3 pixels
// are 9 bits and take 2 bytes.
std::size_t plane_bytes(const Profile& profile) {
  return (static_cast<std::size_t>(profile.width) * static_cast<std::size_t>(profile.height) + 7) /
         8;
}

// `plane` as a plane of `bytes`: cut, or filled up with clear bytes.
void copy_plane(std::span<const std::uint8_t> plane, std::size_t bytes,
                std::vector<std::uint8_t>& out) {
  out.assign(bytes, 0);
  std::copy_n(plane.begin(), std::min(plane.size(), bytes), out.begin());
}

}  // namespace

Schedule::Schedule(Profile profile, double speed, int full_every)
    : panel_(std::move(profile)), full_every_(full_every) {
  panel_.set_speed(speed);
}

MonoRefresh Schedule::offer(const Frame& frame) const {
  return mono_refresh(panel_.default_refresh(frame, full_every_));
}

void Schedule::take_frame(int tick, const Frame& frame, const std::optional<SceneAnswer>& answer) {
  Refresh refresh;
  if (answer) {
    std::string error;
    if (!check_request(answer->kind, answer->what, panel_.width(), panel_.height(), refresh,
                       error) &&
        said_.insert(error).second) {
      messages_.push_back(error);
    }
  } else {
    refresh = panel_.default_refresh(frame, full_every_);
  }
  // A result of none also drops a frame that was still waiting.
  waiting_ = refresh.kind != Kind::none;
  if (!waiting_) return;
  waiting_tick_ = tick;
  waiting_refresh_ = refresh;
  const std::size_t bytes = plane_bytes(panel_.profile());
  copy_plane(frame.black, bytes, waiting_black_);
  copy_plane(frame.accent, bytes, waiting_accent_);
}

std::optional<RefreshRecord> Schedule::start_due(std::int64_t now_ms) {
  if (!waiting_ || panel_.busy(now_ms)) return std::nullopt;
  // Cleared even if the panel then makes no refresh, since a frame left waiting would block
  // tick_due.
  waiting_ = false;
  std::optional<RefreshRecord> record =
      panel_.refresh(waiting_refresh_, {waiting_black_, waiting_accent_}, waiting_tick_, now_ms);
  for (std::string& warning : panel_.take_warnings()) messages_.push_back(std::move(warning));
  if (record) latest_ = record;
  return record;
}

std::int64_t Schedule::next_tick_at(std::int64_t period_ms) const {
  const std::int64_t period = std::max<std::int64_t>(period_ms, 0);
  // Comparing with never - period finds an overflow before the addition is made.
  const std::int64_t by_period = last_tick_ > never - period ? never : last_tick_ + period;
  return std::max(by_period, panel_.free_at());
}

bool Schedule::tick_due(std::int64_t now_ms, std::int64_t period_ms) const {
  return !waiting_ && now_ms >= next_tick_at(period_ms);
}

std::optional<Schedule::Waveform> Schedule::waveform() const {
  if (!latest_) return std::nullopt;
  const Timing timing = refresh_timing(panel_.profile(), latest_->kind, panel_.speed());
  const std::int64_t begin = latest_->start_ms + timing.power_on_ms;
  return Waveform{begin, begin + timing.waveform_ms, timing.waveform_ms};
}

std::int64_t Schedule::next_change(std::int64_t t_ms, std::int64_t step_ms) const {
  const std::optional<Waveform> wave = waveform();
  if (!wave || t_ms >= wave->end) return never;
  if (t_ms < wave->begin) return wave->begin;
  // Here begin <= t_ms < end, so the length is above zero and can divide. With a length of 10, 2
  // ms in is phase 0 and the next change comes at (10 + 3) / 4 = 3; 3 ms in is phase 1 and gives
  // (20 + 3) / 4 = 5.
  const std::int64_t into = t_ms - wave->begin;
  if (latest_->kind == Kind::full) {
    // Phase k of the four runs from ceil(k * length / 4) into the waveform.
    const std::int64_t phase = into * 4 / wave->length;
    return std::min(wave->begin + ((phase + 1) * wave->length + 3) / 4, wave->end);
  }
  return std::min(t_ms + std::max<std::int64_t>(step_ms, 1), wave->end);
}

std::int64_t Schedule::next_sample(std::int64_t t_ms) const {
  const std::optional<Waveform> wave = waveform();
  // The hundredth wins only from 5100 ms up: a 400 ms waveform is sampled every 50 ms, one of 6000
  // ms every 60.
  return next_change(t_ms, std::max(sample_ms, wave ? wave->length / 100 : 0));
}

bool Schedule::changes_between(std::int64_t from_ms, std::int64_t to_ms) const {
  return from_ms < to_ms && next_change(from_ms, 1) <= to_ms;
}

bool Schedule::changing(std::int64_t t_ms) const {
  const std::optional<Waveform> wave = waveform();
  return wave && t_ms >= wave->begin && t_ms < wave->end;
}

std::vector<std::string> Schedule::take_messages() {
  std::vector<std::string> taken;
  taken.swap(messages_);
  return taken;
}

bool RenderClock::due(const Schedule& schedule, std::int64_t now_ms) const {
  if (!rendered_once_ || schedule.refreshes() != rendered_refreshes_) return true;
  if (!schedule.changes_between(rendered_at_, now_ms)) return false;
  // With 16 ms frames, a render at 1995 and a waveform ending at 2000, a pass at 2001 renders
  // after only 6 ms because the change is over.
  return now_ms - rendered_at_ >= frame_ms_ || !schedule.changing(now_ms);
}

void RenderClock::rendered(const Schedule& schedule, std::int64_t now_ms) {
  rendered_once_ = true;
  rendered_at_ = now_ms;
  rendered_refreshes_ = schedule.refreshes();
}

}  // namespace preview::panel
