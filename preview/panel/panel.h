// A model of an e-paper panel: what it shows while and after it refreshes.
//
// The scene draws a frame every tick; the panel shows it only once it is
// refreshed, and a refresh takes time. The host asks the model which refresh
// to make (default_refresh, or the scene's own through check_request), starts
// it (Panel::refresh), holds the scene's next tick until the panel is free
// (Panel::free_at), and shows the panel's look at each moment
// (Panel::look, Panel::render). The model has no clock: every time is given
// to it in milliseconds, from any origin the host likes.
//
// Frames are packed bits, the frame buffer's layout: width x height pixels
// row after row, 8 to a byte, the first pixel in the most significant bit,
// no padding between rows; a set bit is ink. Panels with an accent colour
// (red or yellow) take a second plane of the same layout, a set bit being
// the accent, which covers the black plane's pixel; a black-and-white panel
// does not read it.
//
// A refresh, from the moment it starts:
//
//   power on     power_on_ms: the panel still shows what it showed
//   waveform     full_ms or partial_ms: the pixels change (see below)
//   power off    power_off_ms: the panel shows the new picture
//
// each time divided by the speed factor. The panel is busy, and takes no
// other refresh, for the sum of the three.
//
// A full refresh drives every pixel through four phases of a quarter of the
// waveform each: the old picture inverted (ink and accent as ground, ground
// as ink), all ink, all ground, then the new picture. It clears every
// ghost.
//
// A partial refresh changes only the pixels inside its rectangle, and
// without flashing: over the waveform each pixel it changes fades from its
// old look to its new one. A pixel it changes keeps some of its old state,
// a residue (Profile::ghost_erase for ink erased to ground, ghost_draw for
// ground turned to ink, added to what it had, up to ghost_cap): a ground
// pixel with residue r shows a grey of r (0 ground, 1 ink), an ink pixel
// 1 - r. Pixels outside the rectangle keep showing what they showed, however
// the frame changed there. A fast (differential) partial refresh drives only
// the pixels that change; the other kind drives the whole rectangle, and the
// pixels in it that do not change dim toward the other state by up to a
// fifth at the middle of the waveform and come back, without a residue.
// A partial refresh never changes the accent plane: on a panel with accent
// colours a refresh whose rectangle takes in a change of the accent plane is
// made full (with a warning).
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "preview/panel/profile.h"
#include "preview/panel/refresh.h"
#include "preview/panel/rotation.h"

namespace preview::panel {

enum class Kind {
  none = mono_refresh_none,
  full = mono_refresh_full,
  partial = mono_refresh_partial
};

// "none", "full" or "partial".
const char* kind_name(Kind kind);

// A rectangle of panel pixels.
struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle x, y, w, h cut to a width x height panel; empty (all zero)
// when nothing of it is on the panel or w or h is 0 or negative. Any values
// are safe.
Rect clip(int x, int y, int w, int h, int width, int height);

// A refresh to make: its kind and, for a partial one, the rectangle (inside
// the panel, not empty). A full refresh's rectangle is the whole panel.
struct Refresh {
  Kind kind = Kind::none;
  Rect rect;
  friend constexpr bool operator==(const Refresh&, const Refresh&) = default;
};

// `refresh` as the host gives it to mono_scene_refresh in *what.
MonoRefresh mono_refresh(const Refresh& refresh);

// The refresh that a scene's mono_scene_refresh returned `kind` and left
// `what` for, on a width x height panel (see refresh.h): a full one covers
// the panel, a partial one's rectangle is clipped, to no refresh when
// nothing is left of it. False, with `error` one line, for a kind that is
// none of the three; `out` is then no refresh.
bool check_request(int kind, const MonoRefresh& what, int width, int height, Refresh& out,
                   std::string& error);

// The speed factor: refreshes take 1 / speed of their profile's times.
inline constexpr double min_speed = 0.001;
inline constexpr double max_speed = 1'000'000;

// Reads a speed factor from min_speed to max_speed, as digits with at most
// one '.' ("2", "0.5"); false with `error` one line (without an option's
// name) for anything else: 0, signs, exponents, other characters.
bool parse_speed(std::string_view text, double& out, std::string& error);

// Reads a number of partial refreshes between full ones, 1 to
// max_full_every; false with `error` one line for anything else.
bool parse_full_every(std::string_view text, int& out, std::string& error);

// How long a refresh takes, in ms, each step divided by the speed factor
// and rounded to the nearest ms.
struct Timing {
  std::int64_t power_on_ms = 0;
  std::int64_t waveform_ms = 0;
  std::int64_t power_off_ms = 0;
  // The time the panel is busy: the three together.
  std::int64_t busy_ms() const { return power_on_ms + waveform_ms + power_off_ms; }
  friend constexpr bool operator==(const Timing&, const Timing&) = default;
};

// The timing of a refresh of `kind` on a `profile` panel at `speed` (a
// speed outside min_speed to max_speed, or not a number, counts as the
// nearest end of the range, or 1). No refresh, and a partial one on a panel
// without, take no time.
Timing refresh_timing(const Profile& profile, Kind kind, double speed);

// A frame to show: the black plane and, for a panel with accent colours, the
// accent plane (empty: no accent pixel). Bytes past the end of a plane that
// is shorter than its pixels read as 0, so a short plane is safe.
struct Frame {
  std::span<const std::uint8_t> black;
  std::span<const std::uint8_t> accent;
};

// One refresh as made, for the log (log_line).
struct RefreshRecord {
  int tick = 0;
  Kind kind = Kind::none;  // as made: a partial refresh may have been made full
  Rect rect;
  std::int64_t start_ms = 0;        // powering on begins
  std::int64_t end_ms = 0;          // powered off: the panel is free
  std::int64_t pixels_changed = 0;  // pixels whose colour the refresh changed
  std::int64_t ink_erased = 0;      // of which ink or accent pixels turned to ground
  int partials_since_full = 0;      // after this refresh: 0 for a full one
  float largest_residue = 0;        // the largest of the panel after it
};

// The log's first line, without a line end:
// "tick,kind,x,y,w,h,start_ms,end_ms,pixels_changed,ink_erased,partials_since_full,largest_residue"
std::string log_header();
// One line of the log, without a line end, e.g.
// "12,partial,0,40,400,16,6000,6800,213,90,3,0.180".
std::string log_line(const RefreshRecord& record);

// How a pixel looks: a grey from 0 (ground) to 1 (ink), or the accent colour.
struct PixelLook {
  float level = 0;
  bool accent = false;
  friend constexpr bool operator==(const PixelLook&, const PixelLook&) = default;
};

struct Colour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

// The accent colour of a panel with `colours`: a red or a yellow (black for bw,
// which has no accent pixel).
Colour accent_colour(Colours colours);

// The colour of grey `level` between `ground` (0) and `ink` (1), rounded.
Colour mix(Colour ground, Colour ink, float level);

enum class PixelFormat { rgb, rgba };

// The panel's state: what it shows after its latest refresh and before it,
// and the residues, about 10 bytes a pixel (40 MB at 2048 x 2048).
class Panel {
 public:
  // A panel that shows all ground, has never been refreshed and is free. A
  // profile with figures out of the ranges of profile files is brought into
  // them. The speed factor is 1.
  explicit Panel(Profile profile);

  const Profile& profile() const { return profile_; }
  int width() const { return profile_.width; }
  int height() const { return profile_.height; }

  // Sets the speed factor for the refreshes started from now on; false, and
  // the factor kept, for one outside min_speed to max_speed or not a number.
  bool set_speed(double speed);
  double speed() const { return speed_; }

  // The refresh the preview makes on its own for `frame`, a scene without
  // mono_scene_refresh: none when the frame shows what the panel shows
  // after its latest refresh; else full for the first refresh of the panel,
  // on a panel without partial refreshes, when the accent plane changed,
  // and when `full_every` (the profile's full_every when 0 or less) partial
  // refreshes have been made since the last full one; else partial, of the
  // bounding box of the rows that changed, whole rows wide.
  Refresh default_refresh(const Frame& frame, int full_every = 0) const;

  // Starts refreshing `what` with `frame` at `now_ms`, or when the panel is
  // free if it is busy then (a time after 2^62 ms counts as 2^62 ms); `tick` is only recorded. A
  // partial refresh is made full on a panel without partial refreshes and when its rectangle takes
  // in a change of the accent plane (each warned about once), and warned about once when it is more
  // than the profile's full_every in a row. Returns the refresh as made, or nothing for no refresh
  // (a partial one of an empty rectangle included).
  std::optional<RefreshRecord> refresh(const Refresh& what, const Frame& frame, int tick,
                                       std::int64_t now_ms);

  // When the latest refresh ends and the panel can take the next one: the
  // host holds the scene's next tick until then. The smallest int64 before
  // the first refresh.
  std::int64_t free_at() const { return end_; }
  bool busy(std::int64_t now_ms) const;

  // How panel pixel (x, y) looks at `t_ms` (a pixel outside the panel looks
  // like ground). Times before the latest refresh began show the look it
  // began from.
  PixelLook look(int x, int y, std::int64_t t_ms) const;

  // Fills `out` with the panel as it looks at `t_ms`, mounted at `rotation`:
  // display_size() pixels row after row, 3 bytes (rgb) or 4 (rgba, alpha
  // 255) each, greys mixed from `ground` to `ink`, accent pixels in
  // accent_colour(). False, and nothing written, when `out` is too small.
  bool render(std::int64_t t_ms, Colour ink, Colour ground, Rotation rotation, PixelFormat format,
              std::span<std::uint8_t> out) const;

  // The warnings since the last call, one line each without a line end, for
  // standard error; each cause is warned about once in the panel's life.
  std::vector<std::string> take_warnings();

  // For the window's title: "epd-4.2, 3 full, 12 partial" when free at
  // `now_ms`; while refreshing, "epd-4.2, full refresh 0.7 / 1.2 s, 3 full,
  // 12 partial", the time into the waveform and its length (without the
  // power steps, in ms when shorter than 0.1 s).
  std::string status(std::int64_t now_ms) const;

  int full_count() const { return full_count_; }
  int partial_count() const { return partial_count_; }
  int partials_since_full() const { return partials_since_full_; }
  // The residue of pixel (x, y) after the latest refresh (0 outside).
  float residue(int x, int y) const;
  float largest_residue() const { return largest_residue_; }

 private:
  // The colour of each pixel: ground, ink or accent.
  enum Value : std::uint8_t { ground = 0, ink = 1, accent = 2 };
  Value frame_value(const Frame& frame, std::size_t index) const;
  PixelLook look_of(Value value, float residue) const;
  PixelLook look_at(std::size_t index, std::int64_t t) const;
  void warn_once(int cause, std::string line);

  Profile profile_;
  double speed_ = 1;
  std::vector<Value> shown_;    // after the latest refresh
  std::vector<Value> before_;   // before it
  std::vector<float> residue_;  // after the latest refresh
  std::vector<float> residue_before_;
  Refresh latest_;
  Timing timing_;
  std::int64_t start_ = 0;
  std::int64_t end_ = std::numeric_limits<std::int64_t>::min();
  int full_count_ = 0;
  int partial_count_ = 0;
  int partials_since_full_ = 0;
  float largest_residue_ = 0;
  unsigned warned_ = 0;  // a bit for each cause warned about
  std::vector<std::string> warnings_;
};

}  // namespace preview::panel
