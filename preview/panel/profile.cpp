/*
 * Turns a panel's name, or a short text of key = value lines, into a Profile. load_profile looks
 * in the built-in table first and takes its argument as a path only when no name matches; the
 * bytes then pass through read_profile to parse_profile, which looks up a line's key in the keys
 * table and lets that entry check and set the value. The two tables are constant and are the only
 * state kept between calls. A reader that fails returns false and leaves `out` as it was, and the
 * loaders also put the first problem found into `error`.
 */
#include "preview/panel/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace preview::panel {

namespace {

// Takes the figures that differ from panel to panel; the rest, such as full_every and the ghost
// figures, keep what a new Profile starts with. A partial_ms of 0 stands for no partial refresh.
Profile builtin(const char* name, int width, int height, Colours colours, std::int64_t full_ms,
                std::int64_t partial_ms, bool fast_partial, std::int64_t power_on_ms,
                std::int64_t power_off_ms) {
  Profile p;
  p.name = name;
  p.width = width;
  p.height = height;
  p.colours = colours;
  p.full_ms = full_ms;
  p.partial_ms = partial_ms;
  p.fast_partial = fast_partial;
  p.power_on_ms = power_on_ms;
  p.power_off_ms = power_off_ms;
  return p;
}

// Built at the first call and kept to the end of the program, so the pointers of find_profile and
// the span of builtin_profiles stay valid. The array's size must follow the number of rows: with
// one row too few it still compiles, and a default Profile joins the list.
const std::array<Profile, 7>& builtin_table() {
  static const std::array<Profile, 7> table{{
      builtin("epd-4.2", 400, 300, Colours::bw, 1200, 400, true, 100, 300),
      // Its partial refresh changes black and white only: the red plane
      // needs a full one.
      builtin("epd-4.2-bwr", 400, 300, Colours::bwr, 25000, 1500, false, 100, 250),
      builtin("epd-2.9", 128, 296, Colours::bw, 1750, 400, true, 100, 150),
      builtin("epd-2.9-bwr", 128, 296, Colours::bwr, 27000, 0, false, 100, 150),
      builtin("epd-2.13", 128, 250, Colours::bw, 1700, 500, true, 100, 150),
      builtin("epd-1.54", 200, 200, Colours::bw, 2000, 500, true, 100, 150),
      builtin("epd-7.5", 800, 480, Colours::bw, 4200, 1600, false, 140, 42),
  }};
  return table;
}

// `text` in quotes for a message, cut to 40 bytes, with control characters
// as '?' so that a binary file's bytes reach no terminal.
std::string quoted(std::string_view text) {
  std::string shown(text.substr(0, 40));
  for (char& c : shown) {
    // Without the cast, where char is signed, bytes from 0x80 up would be negative, count as below
    // 0x20, and turn UTF-8 text into question marks.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return "'" + shown + "'";
}

std::string builtin_names() {
  std::string names;
  for (const Profile& p : builtin_table()) {
    if (!names.empty()) names += ", ";
    names += p.name;
  }
  return names;
}

// The result is a view into `text`, not a copy. Dropping '\r' lets files with CRLF line ends work,
// since parse_profile splits at '\n' alone.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool is_name(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Plain decimal digits from `low` to `high`.
bool read_whole(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& out) {
  // 18 digits make at most 999999999999999999, below the int64 limit, so from_chars cannot
  // overflow and its result needs no check. Leading zeros count toward the 18: "007" reads as 7.
  if (text.empty() || text.size() > 18) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value < low || value > high) return false;
  out = value;
  return true;
}

// A decimal number from 0 to 1: digits with at most one '.', no sign or
// exponent.
bool read_share(std::string_view text, double& out) {
  double value = 0;
  // No test against 0 is needed, because read_decimal accepts no sign. "1.0" passes, "1.01" does
  // not.
  if (!read_decimal(text, value) || value > 1) return false;
  out = value;
  return true;
}

// The profile's name from its file's: the last path part without its last
// extension.
std::string name_from_file(const std::string& file) {
  // The directory goes first, so that a dot in it is not taken for the extension's.
  // "panels/my.epd.txt" gives "my.epd"; ".epd" keeps its leading dot; "my panel.txt" gives
  // "panel", since a space is not allowed in a name.
  std::string_view name = file;
  const auto slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return is_name(name) ? std::string(name) : std::string("panel");
}

// A key of profile files: its name, what a value must be (the cause of an
// error, after "KEY: 'VALUE' "), and how a good value is set; false for a
// bad one.
struct Key {
  std::string_view name;
  std::string_view expected;
  // A plain function pointer, which a lambda without captures converts to. It is null for base, so
  // parse_profile has to branch on that key before it calls this.
  bool (*apply)(Profile&, std::string_view);
};

// Starts at 1, so a written 0 is refused; partial_ms therefore needs its own word, "none".
bool apply_time(std::int64_t& field, std::string_view value) {
  return read_whole(value, 1, max_profile_ms, field);
}

bool apply_side(int& field, std::string_view value) {
  std::int64_t v = 0;
  if (!read_whole(value, 1, max_side, v)) return false;
  field = static_cast<int>(v);
  return true;
}

// The limits in the messages are plain text, while the checks use max_side, max_profile_ms and
// max_full_every: change both together. An entry's position is also its slot in parse_profile's
// given_on.
const std::array<Key, 14> keys{{
    {"base", "is not a built-in panel", nullptr},  // handled by parse_profile
    {"name", "is not a name of letters, digits, '.', '-' and '_' (1 to 64)",
     [](Profile& p, std::string_view v) {
       if (!is_name(v)) return false;
       p.name = v;
       return true;
     }},
    {"width", "is not a size in pixels from 1 to 2048",
     [](Profile& p, std::string_view v) { return apply_side(p.width, v); }},
    {"height", "is not a size in pixels from 1 to 2048",
     [](Profile& p, std::string_view v) { return apply_side(p.height, v); }},
    {"colours", "is not bw, bwr or bwy",
     [](Profile& p, std::string_view v) {
       if (v == "bw") {
         p.colours = Colours::bw;
       } else if (v == "bwr") {
         p.colours = Colours::bwr;
       } else if (v == "bwy") {
         p.colours = Colours::bwy;
       } else {
         return false;
       }
       return true;
     }},
    {"full_ms", "is not a time in ms from 1 to 3600000",
     [](Profile& p, std::string_view v) { return apply_time(p.full_ms, v); }},
    {"partial_ms", "is not a time in ms from 1 to 3600000, nor none",
     [](Profile& p, std::string_view v) {
       if (v == "none") {
         // This lets a file drop the partial refresh it took over from its base. fast_partial may
         // stay true then, which is why describe asks has_partial() as well.
         p.partial_ms = 0;
         return true;
       }
       return apply_time(p.partial_ms, v);
     }},
    {"fast_partial", "is not yes or no",
     [](Profile& p, std::string_view v) {
       if (v != "yes" && v != "no") return false;
       p.fast_partial = v == "yes";
       return true;
     }},
    {"power_on_ms", "is not a time in ms from 1 to 3600000",
     [](Profile& p, std::string_view v) { return apply_time(p.power_on_ms, v); }},
    {"power_off_ms", "is not a time in ms from 1 to 3600000",
     [](Profile& p, std::string_view v) { return apply_time(p.power_off_ms, v); }},
    {"full_every", "is not a count from 1 to 1000000",
     [](Profile& p, std::string_view v) {
       std::int64_t n = 0;
       if (!read_whole(v, 1, max_full_every, n)) return false;
       p.full_every = static_cast<int>(n);
       return true;
     }},
    {"ghost_erase", "is not a number from 0 to 1",
     [](Profile& p, std::string_view v) { return read_share(v, p.ghost_erase); }},
    {"ghost_draw", "is not a number from 0 to 1",
     [](Profile& p, std::string_view v) { return read_share(v, p.ghost_draw); }},
    {"ghost_cap", "is not a number from 0 to 1",
     [](Profile& p, std::string_view v) { return read_share(v, p.ghost_cap); }},
}};

// "1200 ms" or "none".
std::string ms_or_none(std::int64_t ms) { return ms > 0 ? std::to_string(ms) + " ms" : "none"; }

// Longer text is not cut: it pushes the rest of the line to the right.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

const char* colours_name(Colours colours) {
  switch (colours) {
    case Colours::bw:
      return "bw";
    case Colours::bwr:
      return "bwr";
    case Colours::bwy:
      return "bwy";
  }
  // Reached only by a value that is none of the enumerators. The switch has no default, so
  // compilers can warn when a new enumerator is not handled.
  return "bw";
}

std::span<const Profile> builtin_profiles() { return builtin_table(); }

// The match is exact, case included. The pointer leads into the built-in table, so the caller must
// not free it.
const Profile* find_profile(std::string_view name) {
  for (const Profile& p : builtin_table()) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// One line in columns, without a line end. The widths fit the largest usual entries: "2048 x 2048"
// fills its 11 and "full 3600000 ms" its 15.
std::string describe(const Profile& p) {
  std::string partial = "partial " + ms_or_none(p.partial_ms);
  if (p.has_partial() && p.fast_partial) partial += " fast";
  std::string line = padded(p.name, 12) + " ";
  line += padded(std::to_string(p.width) + " x " + std::to_string(p.height), 11) + " ";
  line += padded(colours_name(p.colours), 4) + " ";
  line += padded("full " + ms_or_none(p.full_ms), 15) + " ";
  line += padded(partial, 21) + " ";
  line += padded("power " + std::to_string(p.power_on_ms) + " / " + std::to_string(p.power_off_ms) +
                     " ms",
                 18) +
          " ";
  if (p.has_partial()) {
    line += "full after " + std::to_string(p.full_every) + " partial";
    if (p.full_every != 1) line += "s";
  } else {
    line += "full only";
  }
  return line;
}

std::string profile_listing() {
  std::string listing;
  for (const Profile& p : builtin_table()) listing += describe(p) + "\n";
  return listing;
}

// Works on a local profile and hands it over after the last line, so a bad line leaves nothing
// half set in `out`. A text with no keys is valid and gives the default figures under the file's
// name.
bool parse_profile(std::string_view text, const std::string& file, Profile& out,
                   std::string& error) {
  Profile profile;
  profile.name = name_from_file(file);
  std::array<int, keys.size()> given_on{};  // the line of each key, 0: not given
  bool any_key = false;
  int line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    ++line_number;
    // For a last line without '\n', find returns npos and min turns it into the text's end. With
    // "a\nb" the lines end at 1 and 3, and `start` then becomes 4, past the size, which ends the
    // loop.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::string where = file + ":" + std::to_string(line_number) + ": ";
    // Cut before the search for '=', so a '#' anywhere starts a comment and no value can hold one.
    // Comment lines become empty but are still counted, which keeps the numbers in messages right.
    const auto hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    line = trimmed(line);
    if (line.empty()) continue;
    // The first '=' splits the line: "name = a = b" has the value "a = b", which is_name then
    // refuses for its spaces.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      error = where + quoted(line) + " is not a line of key = value";
      return false;
    }
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (key.empty()) {
      error = where + "a value without a key";
      return false;
    }
    std::size_t index = 0;
    while (index < keys.size() && keys[index].name != key) ++index;
    if (index == keys.size()) {
      error = where + "unknown key " + quoted(key);
      return false;
    }
    const std::string key_part = where + std::string(key) + ": ";
    // Lines count from 1, so 0 is free to mean not given. A repeated key is an error even with the
    // same value, rather than the last one winning.
    if (given_on[index] != 0) {
      error = key_part + "given again (first on line " + std::to_string(given_on[index]) + ")";
      return false;
    }
    given_on[index] = line_number;
    if (value.empty()) {
      error = key_part + "no value";
      return false;
    }
    if (key == "base") {
      // The base replaces the whole profile, so keys set before it would be lost. Blank and
      // comment lines may still come first, as they do not set any_key.
      if (any_key) {
        error = key_part + "must be the first key";
        return false;
      }
      const Profile* base = find_profile(value);
      if (base == nullptr) {
        error = key_part + quoted(value) + " is not a built-in panel (" + builtin_names() + ")";
        return false;
      }
      // Keeps the name taken from the file: "kitchen.txt" with base = epd-4.2 is called "kitchen",
      // unless a later name key changes it.
      const std::string name = profile.name;
      profile = *base;
      profile.name = name;
    } else if (!keys[index].apply(profile, value)) {
      error = key_part + quoted(value) + " " + std::string(keys[index].expected);
      return false;
    }
    any_key = true;
  }
  out = std::move(profile);
  return true;
}

bool read_profile(const std::string& path, Profile& out, std::string& error) {
  // Not blocking on a FIFO or a device: only regular files are read.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  // Closes the descriptor on every return below. The messages are built before it runs, so close
  // cannot disturb the errno they report.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat info {};
  // Asks about the open descriptor, not the path, so the file checked is the one read even if the
  // path is replaced in between.
  if (fstat(fd, &info) != 0) {
    error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = path + ": not a file, so not a panel profile";
    return false;
  }
  // One byte more than allowed tells a file of exactly max_profile_bytes, which is accepted, from
  // a longer one, without reading the rest of it or relying on its reported size.
  std::string text(max_profile_bytes + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    // A signal that interrupts the read is no failure: try again. A read may also return less than
    // asked, so the loop goes on until 0, the file's end, or a full buffer.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = path + ": cannot be read: " + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > max_profile_bytes) {
    error = path + ": longer than " + std::to_string(max_profile_bytes) +
            " bytes, so not a panel profile";
    return false;
  }
  // Cuts off the unused zero bytes, which would otherwise be parsed as text.
  text.resize(got);
  return parse_profile(text, path, out, error);
}

// A built-in name wins over a file of the same name; "./epd-4.2" reaches the file. A directory
// passes the stat here and is refused by read_profile, with its own message.
bool load_profile(const std::string& name_or_path, Profile& out, std::string& error) {
  if (const Profile* p = find_profile(name_or_path)) {
    out = *p;
    return true;
  }
  struct stat info {};
  if (name_or_path.empty() || stat(name_or_path.c_str(), &info) != 0) {
    error = "panel " + quoted(name_or_path) + " is neither a built-in panel (" + builtin_names() +
            ") nor a profile file";
    return false;
  }
  return read_profile(name_or_path, out, error);
}

// The characters are checked first because from_chars alone would also take "-1", "1e5", "inf" and
// "nan". ".5" and "5." are accepted, "." is not, as it has no digit. The decimal point is '.' in
// any locale.
bool read_decimal(std::string_view text, double& out) {
  if (text.empty() || text.size() > 32) return false;
  int points = 0;
  int digits = 0;
  for (char c : text) {
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  if (points > 1 || digits == 0) return false;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return false;
  }
  out = value;
  return true;
}

}  // namespace preview::panel
