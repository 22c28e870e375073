/*
 * Renders a panel's look at given moments as RGBA pixels, and keeps a GIF of how it changes and a
 * CSV log of its refreshes. PanelShow owns the schedule and drives the rest: a pass first lets the
 * recording sample the look up to now, then starts a due refresh and logs it. PanelRecording holds
 * each look back until a different one shows how long it lasted, so the last look is written only
 * by finish.
 */
#include "preview/frames/panel_frames.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace preview {

namespace {

panel::Colour colour(Rgb c) { return {c.r, c.g, c.b}; }

}  // namespace

void render_panel(const panel::Panel& panel, std::int64_t t_ms, const Theme& theme,
                  panel::Rotation rotation, std::vector<std::uint8_t>& rgba) {
  // The unrotated sides will do, since a quarter turn swaps them but keeps their product: 200 x
  // 100 needs 80,000 bytes either way.
  rgba.resize(static_cast<std::size_t>(panel.width()) * static_cast<std::size_t>(panel.height()) *
              4);
  panel.render(t_ms, colour(theme.set), colour(theme.clear), rotation, panel::PixelFormat::rgba,
               rgba);
}

bool PanelRecording::start(const std::string& path, const panel::Schedule& schedule,
                           panel::Rotation rotation, const Look& look, std::int64_t start_ms,
                           std::string& error) {
  const panel::Size size =
      panel::display_size({schedule.panel().width(), schedule.panel().height()}, rotation);
  if (!recorder_.start(path, size.width, size.height, look, error)) return false;
  shown_ = ShownFrame(size.width, size.height, look);
  // Only a pointer is kept, so the theme must outlive the recording.
  theme_ = look.theme;
  rotation_ = rotation;
  // The first look is held, not added, because its duration is not known yet.
  render_panel(schedule.panel(), start_ms, *theme_, rotation_, showing_);
  shown_since_ = sampled_at_ = start_ms;
  return true;
}

bool PanelRecording::add(std::int64_t until_ms) {
  shown_.set_pixels(showing_.data());
  // A GIF frame's time is an int of ms: a longer one is added in parts,
  // which the recording joins again.
  std::int64_t left = until_ms - shown_since_;
  // The body runs at least once, so a look that lasted 0 ms is still added. A span of
  // 3,000,000,000 ms goes in as 2,147,483,647 and then 852,516,353.
  do {
    const std::int64_t part = std::min<std::int64_t>(left, std::numeric_limits<int>::max());
    if (!recorder_.add(shown_, static_cast<int>(part))) return false;
    left -= part;
  } while (left > 0);
  shown_since_ = until_ms;
  return true;
}

// Walks the schedule's sample times up to and including `now_ms`. With samples at 100, 200 and 300
// and a change only at 300, one frame covers the time from the last change to 300. The loop ends
// only if next_sample keeps returning later moments than it is given.
bool PanelRecording::advance(const panel::Schedule& schedule, std::int64_t now_ms) {
  if (!recorder_.recording()) return false;
  for (;;) {
    const std::int64_t next = schedule.next_sample(sampled_at_);
    if (next > now_ms) break;
    sampled_at_ = next;
    render_panel(schedule.panel(), next, *theme_, rotation_, sample_);
    if (sample_ == showing_) continue;
    // Adds the old look, which ends where the new one begins, so the swap has to come after it.
    if (!add(next)) return false;
    showing_.swap(sample_);
  }
  return true;
}

bool PanelRecording::finish(std::int64_t end_ms, std::FILE* report) {
  // The max keeps the last duration from being negative when `end_ms` lies before the last change.
  if (recorder_.recording() && !add(std::max(end_ms, shown_since_))) {
    std::fprintf(report, "mono-preview: %s\n", recorder_.error().c_str());
  }
  return recorder_.finish(report);
}

bool PanelLog::open(const std::string& path, std::string& error) {
  // A bare file name has an empty parent path, which remove_stale_temporaries takes as the current
  // folder.
  remove_stale_temporaries(std::filesystem::path(path).parent_path().string());
  if (!file_.open(path, error)) return false;
  std::fprintf(file_.stream(), "%s\n", panel::log_header().c_str());
  return true;
}

void PanelLog::add(const panel::RefreshRecord& record) {
  // A failed write goes unnoticed here; commit finds it when the log is finished.
  if (file_.is_open()) std::fprintf(file_.stream(), "%s\n", panel::log_line(record).c_str());
}

bool PanelLog::finish(std::string& error) {
  if (!file_.is_open()) return true;
  return file_.commit(error);
}

PanelShow::PanelShow(panel::Profile profile, double speed, int full_every, panel::Rotation rotation,
                     const Theme& theme)
    : schedule_(std::move(profile), speed, full_every), rotation_(rotation), theme_(&theme) {}

panel::Size PanelShow::display_size() const {
  return panel::display_size({schedule_.panel().width(), schedule_.panel().height()}, rotation_);
}

bool PanelShow::start(const std::string& record_path, const std::string& log_path, const Look& look,
                      std::int64_t start_ms, std::string& error) {
  if (!log_path.empty() && !log_.open(log_path, error)) return false;
  return record_path.empty() ||
         recording_.start(record_path, schedule_, rotation_, look, start_ms, error);
}

bool PanelShow::pass(std::int64_t now_ms, std::vector<std::string>& said, std::string& error) {
  bool recorded = true;
  // Sampling comes first because start_due changes the panel that the samples are rendered from.
  if (recording_.recording() && !recording_.advance(schedule_, now_ms)) {
    error = recording_.error();
    recorded = false;
  }
  if (const std::optional<panel::RefreshRecord> record = schedule_.start_due(now_ms)) {
    log_.add(*record);
  }
  for (std::string& line : schedule_.take_messages()) said.push_back(std::move(line));
  return recorded;
}

// The result refers to a shared buffer that the next render overwrites.
const std::vector<std::uint8_t>& PanelShow::render(std::int64_t t_ms) {
  render_panel(schedule_.panel(), t_ms, *theme_, rotation_, pixels_);
  return pixels_;
}

const std::vector<std::uint8_t>* PanelShow::render_if_changed(std::int64_t now_ms) {
  if (!clock_.due(schedule_, now_ms)) return nullptr;
  clock_.rendered(schedule_, now_ms);
  return &render(now_ms);
}

bool PanelShow::finish(std::int64_t end_ms, std::FILE* report) {
  bool ok = recording_.finish(end_ms, report);
  std::string error;
  if (!log_.finish(error)) {
    std::fprintf(report, "mono-preview: %s\n", error.c_str());
    ok = false;
  }
  return ok;
}

}  // namespace preview
