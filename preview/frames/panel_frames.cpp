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
  theme_ = look.theme;
  rotation_ = rotation;
  render_panel(schedule.panel(), start_ms, *theme_, rotation_, showing_);
  shown_since_ = sampled_at_ = start_ms;
  return true;
}

bool PanelRecording::add(std::int64_t until_ms) {
  shown_.set_pixels(showing_.data());
  // A GIF frame's time is an int of ms: a longer one is added in parts,
  // which the recording joins again.
  std::int64_t left = until_ms - shown_since_;
  do {
    const std::int64_t part = std::min<std::int64_t>(left, std::numeric_limits<int>::max());
    if (!recorder_.add(shown_, static_cast<int>(part))) return false;
    left -= part;
  } while (left > 0);
  shown_since_ = until_ms;
  return true;
}

bool PanelRecording::advance(const panel::Schedule& schedule, std::int64_t now_ms) {
  if (!recorder_.recording()) return false;
  for (;;) {
    const std::int64_t next = schedule.next_sample(sampled_at_);
    if (next > now_ms) break;
    sampled_at_ = next;
    render_panel(schedule.panel(), next, *theme_, rotation_, sample_);
    if (sample_ == showing_) continue;
    if (!add(next)) return false;
    showing_.swap(sample_);
  }
  return true;
}

bool PanelRecording::finish(std::int64_t end_ms, std::FILE* report) {
  if (recorder_.recording() && !add(std::max(end_ms, shown_since_))) {
    std::fprintf(report, "mono-preview: %s\n", recorder_.error().c_str());
  }
  return recorder_.finish(report);
}

bool PanelLog::open(const std::string& path, std::string& error) {
  remove_stale_temporaries(std::filesystem::path(path).parent_path().string());
  if (!file_.open(path, error)) return false;
  std::fprintf(file_.stream(), "%s\n", panel::log_header().c_str());
  return true;
}

void PanelLog::add(const panel::RefreshRecord& record) {
  if (file_.is_open()) std::fprintf(file_.stream(), "%s\n", panel::log_line(record).c_str());
}

bool PanelLog::finish(std::string& error) {
  if (!file_.is_open()) return true;
  return file_.commit(error);
}

}  // namespace preview
