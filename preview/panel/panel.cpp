/*
 * Models an electronic paper panel: what it shows, how a refresh changes it over time and which
 * ghosts partial refreshes leave. A frame goes through default_refresh or check_request to settle
 * the kind and area, and then to Panel::refresh, which updates the target pixels and residues at
 * once and fixes a start and an end time. The look, render and status methods are pure readings of
 * that state at a time the caller passes in, so the model has no clock. The state before the
 * latest refresh is kept beside the target, so that readings during the refresh can move from one
 * to the other. Speed scales the durations, not the resulting picture.
 */
#include "preview/panel/panel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace preview::panel {

namespace {

// A time given to the model after 2^62 ms counts as 2^62 ms, and refreshes
// start no later than 1.5 * 2^62 ms (however many wait for the one before),
// so that adding a refresh's length to its start cannot overflow.
constexpr std::int64_t latest_now = std::int64_t{1} << 62;
// Leaves 2^61 ms below the limit of the type for the length of the refresh itself.
constexpr std::int64_t latest_start = latest_now + latest_now / 2;

bool bit_at(std::span<const std::uint8_t> plane, std::size_t index) {
  const std::size_t byte = index / 8;
  // A bit beyond the end of the plane reads as clear, so a short or empty plane is allowed. The
  // top bit of a byte comes first.
  return byte < plane.size() && ((plane[byte] >> (7 - index % 8)) & 1) != 0;
}

std::string quoted(std::string_view text) {
  std::string shown(text.substr(0, 40));
  for (char& c : shown) {
    // Control characters become '?' so that the message stays on one line. The cast matters where
    // char is signed: bytes from 0x80 up would be negative and pass as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return "'" + shown + "'";
}

// NaN fails both comparisons and is refused with the values out of range.
bool valid_speed(double speed) { return speed >= min_speed && speed <= max_speed; }

std::int64_t scaled(std::int64_t ms, double speed) {
  // Rounded to the nearest millisecond, so a high speed can shorten a phase to 0: 1 ms at speed
  // 1000 gives 0. The readers of the timing must cope with that.
  return static_cast<std::int64_t>(std::llround(static_cast<double>(ms) / speed));
}

// A profile with every figure inside the ranges of profile files.
Profile sanitized(Profile p) {
  p.width = std::clamp(p.width, 1, max_side);
  p.height = std::clamp(p.height, 1, max_side);
  if (p.colours != Colours::bwr && p.colours != Colours::bwy) p.colours = Colours::bw;
  p.full_ms = std::clamp<std::int64_t>(p.full_ms, 1, max_profile_ms);
  // Unlike the other times this one may be 0, for which refresh_timing returns no waveform for a
  // partial refresh.
  p.partial_ms = std::clamp<std::int64_t>(p.partial_ms, 0, max_profile_ms);
  p.power_on_ms = std::clamp<std::int64_t>(p.power_on_ms, 1, max_profile_ms);
  p.power_off_ms = std::clamp<std::int64_t>(p.power_off_ms, 1, max_profile_ms);
  p.full_every = std::clamp(p.full_every, 1, max_full_every);
  // The shares are checked for being finite first, because std::clamp would let NaN through.
  for (double* share : {&p.ghost_erase, &p.ghost_draw, &p.ghost_cap}) {
    *share = std::isfinite(*share) ? std::clamp(*share, 0.0, 1.0) : 0.0;
  }
  return p;
}

// "0.7" seconds, or "70 ms" (see Panel::status).
std::string seconds(std::int64_t ms, bool in_ms) {
  // The unit is left to the caller, which writes it once after both figures.
  if (in_ms) return std::to_string(ms);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ms) / 1000.0);
  return text;
}

// The warnings' causes, a bit each.
enum Cause : unsigned { no_partial = 1, accent_on_partial = 2, beyond_advised = 4 };

}  // namespace

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::none:
      return "none";
    case Kind::full:
      return "full";
    case Kind::partial:
      return "partial";
  }
  // Reached when a number outside the enumerators was cast to Kind.
  return "none";
}

// The common part of a rectangle and an area that starts at (0, 0), or an empty rectangle when
// there is none. With x -5, y 10 and sides of 20 in an area of 100 x 25, the result is at (0, 10)
// and measures 15 x 15.
Rect clip(int x, int y, int w, int h, int width, int height) {
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0) return {};
  // In 64 bits the ends cannot overflow.
  const long long x0 = std::max(x, 0);
  const long long y0 = std::max(y, 0);
  const long long x1 = std::min(static_cast<long long>(x) + w, static_cast<long long>(width));
  const long long y1 = std::min(static_cast<long long>(y) + h, static_cast<long long>(height));
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
          static_cast<int>(y1 - y0)};
}

MonoRefresh mono_refresh(const Refresh& r) {
  // The kind crosses over as its number, so the values of Kind are part of the interface with the
  // scene.
  return {static_cast<int>(r.kind), r.rect.x, r.rect.y, r.rect.w, r.rect.h};
}

bool check_request(int kind, const MonoRefresh& what, int width, int height, Refresh& out,
                   std::string& error) {
  // Cleared first, so an unknown kind leaves no refresh in out. The kind comes from the argument,
  // not from a field of what.
  out = {};
  switch (kind) {
    case mono_refresh_none:
      return true;
    case mono_refresh_full:
      // The rectangle in what is ignored for a full refresh, which covers the whole area.
      out = {Kind::full, clip(0, 0, width, height, width, height)};
      if (out.rect.empty()) out = {};
      return true;
    case mono_refresh_partial:
      // A partial refresh wholly outside the panel is a valid request for nothing: the kind stays
      // none and the result is true.
      out.rect = clip(what.x, what.y, what.w, what.h, width, height);
      if (!out.rect.empty()) out.kind = Kind::partial;
      return true;
    default:
      error = "mono_scene_refresh returned kind " + std::to_string(kind) +
              ", not 0 (none), 1 (full) or 2 (partial): no refresh";
      return false;
  }
}

bool parse_speed(std::string_view text, double& out, std::string& error) {
  double value = 0;
  // out is assigned only after both tests, so a bad text leaves the earlier speed in place.
  if (read_decimal(text, value) && valid_speed(value)) {
    out = value;
    return true;
  }
  error = quoted(text) + " is not a speed factor from 0.001 to 1000000";
  return false;
}

bool parse_full_every(std::string_view text, int& out, std::string& error) {
  double value = 0;
  // The point is refused before parsing, so "5.0" is not taken as 5. The range is tested before
  // the cast, which keeps the conversion to int defined.
  if (text.find('.') == std::string_view::npos && read_decimal(text, value) && value >= 1 &&
      value <= max_full_every) {
    out = static_cast<int>(value);
    return true;
  }
  error = quoted(text) + " is not a number of partial refreshes from 1 to 1000000";
  return false;
}

Timing refresh_timing(const Profile& profile, Kind kind, double speed) {
  // NaN is replaced before the clamp, which would pass it on; infinities are brought to the
  // limits.
  if (std::isnan(speed)) speed = 1;
  speed = std::clamp(speed, min_speed, max_speed);
  const Profile p = sanitized(profile);
  std::int64_t waveform = 0;
  if (kind == Kind::full) waveform = p.full_ms;
  if (kind == Kind::partial) waveform = p.partial_ms;
  // Without a waveform there is no power-on or power-off time either. Otherwise the phases are
  // scaled separately: 100, 2000 and 100 ms at speed 2 become 50, 1000 and 50 ms.
  if (waveform == 0) return {};
  return {scaled(p.power_on_ms, speed), scaled(waveform, speed), scaled(p.power_off_ms, speed)};
}

std::string log_header() {
  return "tick,kind,x,y,w,h,start_ms,end_ms,pixels_changed,ink_erased,partials_since_full,"
         "largest_residue";
}

std::string log_line(const RefreshRecord& r) {
  char residue[32];
  std::snprintf(residue, sizeof residue, "%.3f", static_cast<double>(r.largest_residue));
  // The fields must stay in the order of the columns in log_header.
  return std::to_string(r.tick) + "," + kind_name(r.kind) + "," + std::to_string(r.rect.x) + "," +
         std::to_string(r.rect.y) + "," + std::to_string(r.rect.w) + "," +
         std::to_string(r.rect.h) + "," + std::to_string(r.start_ms) + "," +
         std::to_string(r.end_ms) + "," + std::to_string(r.pixels_changed) + "," +
         std::to_string(r.ink_erased) + "," + std::to_string(r.partials_since_full) + "," + residue;
}

Colour accent_colour(Colours colours) {
  switch (colours) {
    case Colours::bwr:
      return {200, 32, 28};
    case Colours::bwy:
      return {236, 188, 16};
    case Colours::bw:
      break;
  }
  return {0, 0, 0};
}

Colour mix(Colour ground, Colour ink, float level) {
  // Level 0 is the ground and 1 the ink; NaN counts as 0, as it could not be rounded to a byte.
  // From 200 to 100 at level 0.25 a channel is 175.
  const float l = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
  auto channel = [l](std::uint8_t from, std::uint8_t to) {
    const float v =
        static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * l;
    return static_cast<std::uint8_t>(std::lround(v));
  };
  return {channel(ground.r, ink.r), channel(ground.g, ink.g), channel(ground.b, ink.b)};
}

// The pixel count is taken from the cleaned profile_, not from the argument, which has been moved
// from. A new panel is blank and without ghosts. The arrays for before and after have the same
// length, as look_at uses one index for all of them.
Panel::Panel(Profile profile) : profile_(sanitized(std::move(profile))) {
  const std::size_t pixels =
      static_cast<std::size_t>(profile_.width) * static_cast<std::size_t>(profile_.height);
  shown_.assign(pixels, ground);
  before_ = shown_;
  residue_.assign(pixels, 0.0f);
  residue_before_ = residue_;
}

bool Panel::set_speed(double speed) {
  if (!valid_speed(speed)) return false;
  // Takes effect with the next refresh; one already scheduled keeps the timing computed when it
  // was made.
  speed_ = speed;
  return true;
}

Panel::Value Panel::frame_value(const Frame& frame, std::size_t index) const {
  // Accent wins where both planes have the bit set. On a profile without accent the accent plane
  // is not read.
  if (profile_.has_accent() && bit_at(frame.accent, index)) return accent;
  return bit_at(frame.black, index) ? ink : ground;
}

// Compares the frame with the latest target and suggests the smallest band of full-width rows that
// holds the changes, or a full refresh. Changes in rows 10 and 20 give a band at row 10, 11 rows
// high. It counts nothing itself; refresh does that when the suggestion is carried out.
Refresh Panel::default_refresh(const Frame& frame, int full_every) const {
  const int w = profile_.width;
  const int h = profile_.height;
  int first_row = -1;
  int last_row = -1;
  for (int y = 0; y < h; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    bool changed = false;
    for (std::size_t i = row; i < row + static_cast<std::size_t>(w); ++i) {
      const Value now = frame_value(frame, i);
      if (now == shown_[i]) continue;
      changed = true;
      // A change of the accent plane is a full refresh, whatever else changed.
      if (now == accent || shown_[i] == accent) return {Kind::full, {0, 0, w, h}};
    }
    if (changed) {
      if (first_row < 0) first_row = y;
      last_row = y;
    }
  }
  // An unchanged frame needs no refresh, even when a full one is due.
  if (first_row < 0) return {};
  const int every = full_every > 0 ? full_every : profile_.full_every;
  // The first refresh of a panel is full. With a limit of 5, five partial refreshes may follow a
  // full one and the next is full, since the count is then 5.
  const bool full =
      full_count_ + partial_count_ == 0 || !profile_.has_partial() || partials_since_full_ >= every;
  if (full) return {Kind::full, {0, 0, w, h}};
  return {Kind::partial, {0, first_row, w, last_row - first_row + 1}};
}

void Panel::warn_once(int cause, std::string line) {
  const unsigned bit = static_cast<unsigned>(cause);
  // The bits in warned_ outlast take_warnings, so a cause is reported once in the life of the
  // panel, even after its line was collected.
  if ((warned_ & bit) != 0) return;
  warned_ |= bit;
  warnings_.push_back(std::move(line));
}

// Carries out a refresh in the model: it settles what is really made, schedules it, updates pixels
// and ghosts, and returns a record for the log. The pixel arrays hold the final state as soon as
// this returns; the timing decides what a reading at a given moment shows. An empty area or kind
// none returns nothing and changes no state.
std::optional<RefreshRecord> Panel::refresh(const Refresh& what, const Frame& frame, int tick,
                                            std::int64_t now_ms) {
  const int w = profile_.width;
  const int h = profile_.height;
  // A full refresh covers the panel whatever rectangle was asked for.
  Refresh made{what.kind, {0, 0, w, h}};
  if (what.kind == Kind::partial) {
    made.rect = clip(what.rect.x, what.rect.y, what.rect.w, what.rect.h, w, h);
    if (made.rect.empty()) return std::nullopt;
    if (!profile_.has_partial()) {
      warn_once(no_partial,
                profile_.name + " has no partial refresh: partial refreshes are made full");
      made = {Kind::full, {0, 0, w, h}};
    }
  } else if (what.kind != Kind::full) {
    return std::nullopt;
  }
  // Runs after the partial support check, so a refresh already turned full skips the scan. Just
  // the requested area is examined, as pixels outside it are not updated.
  if (made.kind == Kind::partial && profile_.has_accent()) {
    bool accent_changed = false;
    for (int y = made.rect.y; y < made.rect.y + made.rect.h && !accent_changed; ++y) {
      for (int x = made.rect.x; x < made.rect.x + made.rect.w; ++x) {
        const std::size_t i =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
        // Compares whether a pixel is accent before and after, so both gaining and losing accent
        // count, while a change between ink and ground does not.
        if ((frame_value(frame, i) == accent) != (shown_[i] == accent)) {
          accent_changed = true;
          break;
        }
      }
    }
    if (accent_changed) {
      warn_once(accent_on_partial, profile_.name +
                                       ": the accent plane changed on a partial refresh, which "
                                       "changes black and white only: made full");
      made = {Kind::full, {0, 0, w, h}};
    }
  }
  // A warning, not a refusal: the partial refresh still goes ahead. With 5 advised, the sixth in a
  // row warns and reports 6.
  if (made.kind == Kind::partial && partials_since_full_ >= profile_.full_every) {
    warn_once(beyond_advised, profile_.name + ": " + std::to_string(partials_since_full_ + 1) +
                                  " partial refreshes without a full one, more than the " +
                                  std::to_string(profile_.full_every) +
                                  " advised: ghosts build up");
  }

  RefreshRecord record;
  record.tick = tick;
  record.kind = made.kind;
  record.rect = made.rect;
  // A refresh waits for the one before: asked for at 1000 while the panel is busy until 1500, it
  // starts at 1500. The inner limit bounds the given time, the outer one a start pushed on by a
  // long queue.
  start_ = std::min(std::max(std::min(now_ms, latest_now), end_), latest_start);
  // Uses the kind that is made, so a partial refresh turned full takes the full time.
  timing_ = refresh_timing(profile_, made.kind, speed_);
  end_ = start_ + timing_.busy_ms();
  record.start_ms = start_;
  record.end_ms = end_;
  latest_ = made;
  // Copied before the loop overwrites the target, since look_at fades from this copy to the new
  // state. Pixels and residues must be saved together, as both enter the look.
  before_ = shown_;
  residue_before_ = residue_;

  const float erase = static_cast<float>(profile_.ghost_erase);
  const float draw = static_cast<float>(profile_.ghost_draw);
  const float cap = static_cast<float>(profile_.ghost_cap);
  for (int y = made.rect.y; y < made.rect.y + made.rect.h; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    for (int x = made.rect.x; x < made.rect.x + made.rect.w; ++x) {
      const std::size_t i = row + static_cast<std::size_t>(x);
      const Value old = shown_[i];
      const Value now = frame_value(frame, i);
      // Unchanged pixels gain no residue, even inside the refreshed area.
      if (now != old) {
        ++record.pixels_changed;
        if (now == ground) ++record.ink_erased;
        shown_[i] = now;
        if (made.kind == Kind::partial) {
          // Erasing and drawing add their own shares up to the cap. With 0.05 for erasing, 0.02
          // for drawing and a cap of 0.12, a pixel drawn and erased twice goes 0.02, 0.07, 0.09,
          // 0.12.
          residue_[i] = std::min(cap, std::max(residue_[i], 0.0f) + (now == ground ? erase : draw));
          // A running maximum is enough because residues do not shrink between full refreshes.
          largest_residue_ = std::max(largest_residue_, residue_[i]);
        }
      }
    }
  }
  // A full refresh clears ghosts across the panel, including pixels whose value did not change.
  // The maximum and the partial count have to restart with them.
  if (made.kind == Kind::full) {
    std::fill(residue_.begin(), residue_.end(), 0.0f);
    largest_residue_ = 0;
    ++full_count_;
    partials_since_full_ = 0;
  } else {
    ++partial_count_;
    ++partials_since_full_;
  }
  // Read after the counters moved, so the record of a partial refresh includes itself and that of
  // a full one shows 0.
  record.partials_since_full = partials_since_full_;
  record.largest_residue = largest_residue_;
  return record;
}

PixelLook Panel::look_of(Value value, float residue) const {
  if (value == accent) return {1.0f, true};
  // Residue pulls a pixel towards its opposite: at 0.1, ink shows at level 0.9 and ground at 0.1.
  // Accent has no grey levels.
  return {value == ink ? 1.0f - residue : residue, false};
}

// The look of a pixel at time t: the old state until power-on ends, then the waveform, then the
// new state, which also holds during power-off. The order of the tests matters, since later steps
// rely on the time lying inside the waveform.
PixelLook Panel::look_at(std::size_t i, std::int64_t t) const {
  const PixelLook after = look_of(shown_[i], residue_[i]);
  if (t >= end_) return after;
  const PixelLook old = look_of(before_[i], residue_before_[i]);
  if (t < start_ + timing_.power_on_ms) return old;
  const std::int64_t into = t - start_ - timing_.power_on_ms;
  // Also keeps a waveform rounded down to 0 ms away from the divisions below.
  if (into >= timing_.waveform_ms) return after;
  if (latest_.kind == Kind::full) {
    // A full refresh flashes in four equal parts: the inverse of the old picture, all ink, all
    // ground, then the new picture. For 2000 ms the parts begin at 0, 500, 1000 and 1500 ms. An
    // old accent pixel has no inverse and shows ground in the first part.
    switch (into * 4 / timing_.waveform_ms) {
      case 0:
        return {old.accent ? 0.0f : 1.0f - old.level, false};
      case 1:
        return {1.0f, false};
      case 2:
        return {0.0f, false};
      default:
        return after;
    }
  }
  const float f =
      static_cast<float>(static_cast<double>(into) / static_cast<double>(timing_.waveform_ms));
  if (before_[i] != shown_[i]) {
    // The accent plane does not change on a partial refresh: only greys fade.
    return {old.level + (after.level - old.level) * f, false};
  }
  // An unchanged pixel holds still on a panel with fast partial refreshes. On others it flickers,
  // but accent pixels do not, as a partial refresh drives black and white.
  if (profile_.fast_partial || after.accent) return after;
  const std::size_t w = static_cast<std::size_t>(profile_.width);
  const int x = static_cast<int>(i % w);
  const int y = static_cast<int>(i / w);
  const Rect& r = latest_.rect;
  // Pixels outside the refreshed area do not flicker. The fade above needs no such test, because
  // values change within the area only.
  if (x < r.x || x >= r.x + r.w || y < r.y || y >= r.y + r.h) return after;
  // A triangle over the waveform: 0 at both ends, 0.1 at a quarter and 0.2 in the middle. Dark
  // pixels lighten by it and light ones darken.
  const float dip = 0.2f * (1.0f - std::fabs(2.0f * f - 1.0f));
  return {after.level >= 0.5f ? after.level - dip : after.level + dip, false};
}

// True while a queued refresh waits for its start as well; at end_ itself the panel is free.
bool Panel::busy(std::int64_t now_ms) const { return now_ms < end_; }

PixelLook Panel::look(int x, int y, std::int64_t t_ms) const {
  // look_at does not check its index, so points off the panel are answered here with a default
  // look.
  if (x < 0 || y < 0 || x >= profile_.width || y >= profile_.height) return {};
  return look_at(static_cast<std::size_t>(y) * static_cast<std::size_t>(profile_.width) +
                     static_cast<std::size_t>(x),
                 t_ms);
}

// Draws the panel at time t_ms into out, in display orientation and without padding between rows.
// Inside this method ink is the colour passed in, not the pixel value of that name.
bool Panel::render(std::int64_t t_ms, Colour ink, Colour ground_colour, Rotation rotation,
                   PixelFormat format, std::span<std::uint8_t> out) const {
  const Size panel{profile_.width, profile_.height};
  const Size display = display_size(panel, rotation);
  const std::size_t channels = format == PixelFormat::rgba ? 4 : 3;
  const std::size_t pixels =
      static_cast<std::size_t>(display.width) * static_cast<std::size_t>(display.height);
  // Tested before the first write, so a buffer that is too small is left untouched. A larger one
  // is filled from its start and the remainder kept.
  if (out.size() < pixels * channels) return false;
  const Colour accent_shown = accent_colour(profile_.colours);
  std::uint8_t* p = out.data();
  for (int dy = 0; dy < display.height; ++dy) {
    for (int dx = 0; dx < display.width; ++dx) {
      // Walks the display and looks up the panel pixel behind each point, so the output is written
      // in sequence for any rotation.
      const Point at = display_to_panel({dx, dy}, panel, rotation);
      const PixelLook look =
          look_at(static_cast<std::size_t>(at.y) * static_cast<std::size_t>(panel.width) +
                      static_cast<std::size_t>(at.x),
                  t_ms);
      const Colour c = look.accent ? accent_shown : mix(ground_colour, ink, look.level);
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      if (channels == 4) p[3] = 255;
      p += channels;
    }
  }
  return true;
}

std::vector<std::string> Panel::take_warnings() {
  std::vector<std::string> taken;
  // Leaves the member list empty, so a line is handed out once.
  taken.swap(warnings_);
  return taken;
}

std::string Panel::status(std::int64_t now_ms) const {
  const std::int64_t now = now_ms;
  std::string text = profile_.name;
  if (now >= start_ && now < end_ && latest_.kind != Kind::none) {
    // The progress shown is that of the waveform: it stands at 0 during power-on and at the full
    // length during power-off.
    const std::int64_t into =
        std::clamp<std::int64_t>(now - start_ - timing_.power_on_ms, 0, timing_.waveform_ms);
    const bool in_ms = timing_.waveform_ms < 100;
    text += std::string(", ") + kind_name(latest_.kind) + " refresh " + seconds(into, in_ms) +
            " / " + seconds(timing_.waveform_ms, in_ms) + (in_ms ? " ms" : " s");
  }
  // A refresh is counted when it is requested, so the totals include one still running or waiting.
  return text + ", " + std::to_string(full_count_) + " full, " + std::to_string(partial_count_) +
         " partial";
}

float Panel::residue(int x, int y) const {
  if (x < 0 || y < 0 || x >= profile_.width || y >= profile_.height) return 0;
  // The residue after the latest refresh, even if that has not finished yet.
  return residue_[static_cast<std::size_t>(y) * static_cast<std::size_t>(profile_.width) +
                  static_cast<std::size_t>(x)];
}

}  // namespace preview::panel
