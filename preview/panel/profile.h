// The figures of an e-paper panel: its size, its colours, how long its
// refreshes take and how strongly partial refreshes leave ghosts. Built in
// for the common panels (find_profile), or read from a small text file
// (read_profile). Nothing here keeps time or draws: see panel.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace preview::panel {

// The colours a panel's pixels can take: black and white, or black and white
// and an accent colour (red or yellow) from a second plane of bits.
enum class Colours { bw, bwr, bwy };

// "bw", "bwr" or "bwy".
const char* colours_name(Colours colours);

// The largest panel side, the same as the largest display's.
inline constexpr int max_side = 2048;
// The longest time of a refresh or a power step in a profile: an hour.
inline constexpr std::int64_t max_profile_ms = 3'600'000;
// The most partial refreshes a profile may advise between full ones.
inline constexpr int max_full_every = 1'000'000;

// A panel's figures. A Profile{} is a plain 4.2" black-and-white panel
// (the figures of the built-in epd-4.2, named "panel"): the values a profile
// file starts from when it gives no base.
struct Profile {
  std::string name = "panel";
  int width = 400;  // native pixels, 1 to max_side
  int height = 300;
  Colours colours = Colours::bw;
  std::int64_t full_ms = 1200;      // a full refresh's waveform, ms
  std::int64_t partial_ms = 400;    // a partial refresh's; 0: the panel has none
  bool fast_partial = true;         // partial refreshes drive only the pixels that change
  std::int64_t power_on_ms = 100;   // powering the driver up before each refresh
  std::int64_t power_off_ms = 300;  // and down after it
  // The partial refreshes after which a full one is advised: the preview's
  // own choice of refreshes makes the next one full, and making more partial
  // ones in a row is warned about.
  int full_every = 5;
  // Ghosting: how far a pixel that a partial refresh changes keeps looking
  // like its old state, as a share of the step from ground to ink (0: none,
  // 1: it does not change at all). Ink erased to ground leaves more behind
  // than ground turned to ink. Each partial refresh adds to a pixel's
  // residue, up to ghost_cap; a full refresh clears every residue.
  double ghost_erase = 0.06;
  double ghost_draw = 0.03;
  double ghost_cap = 0.3;

  bool has_partial() const { return partial_ms > 0; }
  bool has_accent() const { return colours != Colours::bw; }
};

// The built-in profiles, in the order of the listing.
std::span<const Profile> builtin_profiles();

// The built-in profile called `name`, or nullptr.
const Profile* find_profile(std::string_view name);

// One line (no line end) with the figures of `profile`, e.g.
// "epd-4.2      400 x 300   bw   full 1200 ms  partial 400 ms fast  power 100 / 300 ms
//  full after 5 partials" (on one line).
std::string describe(const Profile& profile);

// The built-in profiles, one line each as describe() writes them, each ending
// in '\n': the listing of mono-preview --list-panels.
std::string profile_listing();

// Profile files: lines of `key = value`. Blank lines are skipped, and '#'
// starts a comment that runs to the line's end; spaces and tabs around keys
// and values do not count. Each key may be given once; keys not given keep
// the value of the base, or of Profile{} when there is no base:
//
//   base = NAME          a built-in profile to start from; only as the first
//                        key (default: none, the figures of Profile{})
//   name = TEXT          the panel's name in titles and warnings: letters,
//                        digits, '.', '-', '_', 1 to 64 of them (default: the
//                        file's name without its folder and last extension,
//                        or "panel" when that is no such name)
//   width = N            native width in pixels, 1 to 2048 (default 400)
//   height = N           native height in pixels, 1 to 2048 (default 300)
//   colours = bw|bwr|bwy black and white, with red, with yellow (default bw)
//   full_ms = N          a full refresh, ms, 1 to 3600000 (default 1200)
//   partial_ms = N|none  a partial refresh, ms, 1 to 3600000, or none for a
//                        panel without (default 400)
//   fast_partial = yes|no  whether partial refreshes drive only the pixels
//                        that change (default yes)
//   power_on_ms = N      powering up before a refresh, ms, 1 to 3600000
//                        (default 100)
//   power_off_ms = N     powering down after it, ms, 1 to 3600000 (default 300)
//   full_every = N       partial refreshes after which a full one is advised,
//                        1 to 1000000 (default 5)
//   ghost_erase = X      residue that ink erased to ground keeps per partial
//                        refresh, 0 to 1 (default 0.06)
//   ghost_draw = X       residue that ground turned to ink keeps per partial
//                        refresh, 0 to 1 (default 0.03)
//   ghost_cap = X        the largest residue a pixel builds up, 0 to 1
//                        (default 0.3)
//
// Whole numbers are plain decimal digits; X is a decimal number such as 0.05.
//
// Reads profile text; `file` names it in errors. False, with `error` one line
// "FILE:LINE: KEY: cause" (or "FILE:LINE: cause" when the line has no key),
// for the first line that is wrong: an unknown or repeated key, a bad value,
// a line that is not `key = value`. `out` is set only when the text is good.
bool parse_profile(std::string_view text, const std::string& file, Profile& out,
                   std::string& error);

// The files read_profile reads are at most this long.
inline constexpr std::size_t max_profile_bytes = 64 * 1024;

// Reads the profile file at `path`; false with `error` one line naming the
// file and the cause (it cannot be read, is longer than max_profile_bytes,
// or parse_profile's error).
bool read_profile(const std::string& path, Profile& out, std::string& error);

// A panel as the command line names it: a built-in profile's name, or else
// the path of a profile file. False with `error` one line: the file's error,
// or, when `name_or_path` is no built-in name and no file exists there, the
// names of the built-in profiles.
bool load_profile(const std::string& name_or_path, Profile& out, std::string& error);

// A decimal number as profiles and options write it: digits with at most one
// '.', no sign or exponent, at most 32 characters, finite. False, and `out`
// as it was, for anything else.
bool read_decimal(std::string_view text, double& out);

}  // namespace preview::panel
