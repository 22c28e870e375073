// Searches, for each drawing operation, the arguments that make it slowest
// on a buffer of the default display's size, and prints a table of what it found: the time of
// the slowest call and its cost per unit of work (per visible pixel set, per
// character, per point). A random start and a hill climb per operation:
// arguments are drawn across and far beyond the buffer, then the slowest
// calls are mutated one argument at a time while that makes them slower.
//
//   worst_search [--seconds=S] [--seed=N] [--out=FILE]
//
// S is the search time per operation (default 2). The table, followed by
// the slowest calls in full, goes to standard output and, with --out, to
// FILE.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "preview/scene/display_size.h"
#include "renderer/low_level_renderer.h"
#include "testing/calls.h"

namespace {

using calls::Call;
using calls::Kind;
using Clock = std::chrono::steady_clock;

constexpr int width = preview::default_display_width;
constexpr int height = preview::default_display_height;
constexpr std::size_t frame_bytes = width * height / 8;
// Strings and point lists cost in proportion to their length; the search
// takes them at a fixed length and reports the cost per character or point.
constexpr int max_text = 255;
constexpr int max_points = 32;

// What one unit of an operation's work is.
enum class Unit { call, pixel, character, point };

struct Operation {
  Kind kind;
  int arguments;  // integer arguments in Call::a
  Unit unit;
  const char* bound;  // what its cost is bounded by, for the table
};

const Operation operations[] = {
    {Kind::set_pixel, 2, Unit::call, "one call"},
    {Kind::draw_bitmap, 4, Unit::pixel, "visible source pixels"},
    {Kind::draw_line, 4, Unit::pixel, "visible pixels"},
    {Kind::draw_rectangle, 4, Unit::pixel, "visible pixels"},
    {Kind::draw_filled_rectangle, 4, Unit::pixel, "visible rows and bytes"},
    {Kind::draw_rounded_rectangle, 5, Unit::pixel, "visible pixels"},
    {Kind::draw_corner_arc, 4, Unit::pixel, "visible pixels"},
    {Kind::draw_circle, 3, Unit::pixel, "visible pixels"},
    {Kind::draw_filled_circle, 3, Unit::pixel, "visible rows and bytes"},
    {Kind::draw_ellipse, 4, Unit::pixel, "visible pixels"},
    {Kind::draw_filled_ellipse, 4, Unit::pixel,
     "visible rows and bytes; with rx < 0 the rows of its row search"},
    {Kind::draw_arc, 5, Unit::pixel, "visible pixels of the circle"},
    {Kind::draw_triangle, 6, Unit::pixel, "visible pixels"},
    {Kind::draw_filled_triangle, 6, Unit::pixel, "visible rows and bytes"},
    {Kind::draw_polygon, 0, Unit::point, "points x visible pixels of an edge"},
    {Kind::draw_filled_polygon, 0, Unit::point, "points x visible rows of a fan triangle"},
    {Kind::draw_char_vcol, 3, Unit::call, "one glyph cell"},
    {Kind::draw_string, 3, Unit::character, "characters x one glyph cell"},
    {Kind::draw_char_scaled, 4, Unit::call, "visible rows and bytes of one glyph"},
    {Kind::draw_string_scaled, 4, Unit::character, "characters x visible part of a glyph"},
    {Kind::invert_buffer, 0, Unit::call, "buffer bytes"},
    {Kind::clear_buffer, 0, Unit::call, "buffer bytes"},
};

const char* name(Kind kind) {
  switch (kind) {
    case Kind::set_pixel:
      return "set_pixel";
    case Kind::draw_bitmap:
      return "draw_bitmap";
    case Kind::draw_line:
      return "draw_line";
    case Kind::draw_rectangle:
      return "draw_rectangle";
    case Kind::draw_filled_rectangle:
      return "draw_filled_rectangle";
    case Kind::draw_rounded_rectangle:
      return "draw_rounded_rectangle";
    case Kind::draw_corner_arc:
      return "draw_corner_arc";
    case Kind::draw_circle:
      return "draw_circle";
    case Kind::draw_filled_circle:
      return "draw_filled_circle";
    case Kind::draw_ellipse:
      return "draw_ellipse";
    case Kind::draw_filled_ellipse:
      return "draw_filled_ellipse";
    case Kind::draw_arc:
      return "draw_arc";
    case Kind::draw_triangle:
      return "draw_triangle";
    case Kind::draw_filled_triangle:
      return "draw_filled_triangle";
    case Kind::draw_polygon:
      return "draw_polygon";
    case Kind::draw_filled_polygon:
      return "draw_filled_polygon";
    case Kind::draw_char_vcol:
      return "draw_char_vcol";
    case Kind::draw_string:
      return "draw_string";
    case Kind::draw_char_scaled:
      return "draw_char_scaled";
    case Kind::draw_string_scaled:
      return "draw_string_scaled";
    case Kind::invert_buffer:
      return "invert_buffer";
    case Kind::clear_buffer:
      return "clear_buffer";
    default:
      return "?";
  }
}

// An argument: near the buffer, at the ends of the range, a round power, or
// anything at all.
int argument(calls::Random& random) {
  switch (random.range(0, 9)) {
    case 0:
    case 1:
    case 2:
      return random.range(-50, 450);
    case 3: {
      const int ends[] = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 0, -1, 1};
      return ends[random.range(0, 6)];
    }
    case 4: {
      const int power = 1 << random.range(0, 30);
      return (random.chance(50) ? power : -power) + random.range(-300, 300);
    }
    case 5:
      return random.range(-100000, 100000);
    default:
      return static_cast<int>(static_cast<std::uint32_t>(random.next()));
  }
}

// One argument changed a little or a lot.
int mutate(calls::Random& random, int value) {
  const std::int64_t v = value;
  std::int64_t out;
  switch (random.range(0, 6)) {
    case 0:
      out = v + random.range(-3, 3);
      break;
    case 1:
      out = v + random.range(-1000, 1000);
      break;
    case 2:
      out = v * 2;
      break;
    case 3:
      out = v / 2;
      break;
    case 4:
      out = -v;
      break;
    default:
      return argument(random);
  }
  return static_cast<int>(std::clamp<std::int64_t>(out, INT_MIN, INT_MAX));
}

char character(calls::Random& random) {
  // Mostly glyphs with much ink, sometimes any byte.
  const char inky[] = "W#M@B&%8";
  return random.chance(70) ? inky[random.range(0, 7)] : static_cast<char>(random.range(0, 255));
}

// A call of `op` with fresh random arguments.
Call random_call(const Operation& op, calls::Random& random) {
  Call c;
  c.kind = op.kind;
  c.flag = random.chance(80);
  for (int i = 0; i < op.arguments; ++i) c.a[i] = argument(random);
  switch (op.kind) {
    case Kind::draw_bitmap:
      c.a[2] = random.range(-4, width);
      c.a[3] = random.range(-4, height);
      break;
    case Kind::draw_corner_arc:
      if (random.chance(80)) c.a[3] = random.range(0, 3);
      break;
    case Kind::draw_char_vcol:
      c.a[2] = character(random);
      break;
    case Kind::draw_char_scaled:
      c.a[2] = character(random);
      break;
    case Kind::draw_polygon:
    case Kind::draw_filled_polygon:
      for (int i = max_points; i > 0; --i) {
        c.points.emplace_back(argument(random), argument(random));
      }
      break;
    case Kind::draw_string:
    case Kind::draw_string_scaled:
      for (int i = max_text; i > 0; --i) c.text += character(random);
      if (op.kind == Kind::draw_string_scaled)
        c.text.erase(std::find(c.text.begin(), c.text.end(), '\0'), c.text.end());
      break;
    default:
      break;
  }
  return c;
}

// The call with one of its arguments (or points, or characters) changed.
Call mutated(const Operation& op, const Call& from, calls::Random& random) {
  Call c = from;
  if (random.chance(10)) c.flag = !c.flag;
  if (!c.points.empty() && random.chance(70)) {
    auto& p =
        c.points[static_cast<std::size_t>(random.range(0, static_cast<int>(c.points.size()) - 1))];
    (random.chance(50) ? p.first : p.second) =
        mutate(random, random.chance(50) ? p.first : p.second);
    return c;
  }
  if (!c.text.empty() && random.chance(20)) {
    char& changed =
        c.text[static_cast<std::size_t>(random.range(0, static_cast<int>(c.text.size()) - 1))];
    changed = character(random);
    if (changed == '\0' && op.kind == Kind::draw_string_scaled) changed = 'W';
    return c;
  }
  if (op.arguments > 0) {
    const int i = random.range(0, op.arguments - 1);
    if (random.chance(15)) {
      c.a[i] = c.a[random.range(0, op.arguments - 1)];  // two arguments alike
    } else {
      c.a[i] = mutate(random, c.a[i]);
    }
  }
  if (op.kind == Kind::draw_bitmap) {
    c.a[2] = std::clamp(c.a[2], -4, width);
    c.a[3] = std::clamp(c.a[3], -4, height);
  }
  if (op.kind == Kind::draw_char_vcol || op.kind == Kind::draw_char_scaled) {
    c.a[2] = static_cast<char>(c.a[2]);
  }
  return c;
}

class Bench {
 public:
  Bench() : frame(frame_bytes, 0), source(frame_bytes, 0xFF), r(frame.data(), width, height) {}

  // Nanoseconds per call: the fastest of `rounds` runs of at least
  // `min_ns` each, each run as many calls as it takes.
  double time(Call& c, int rounds, double min_ns) {
    c.bits.clear();
    double best = 1e30;
    long n = 1;
    for (int round = 0; round < rounds; ++round) {
      for (;;) {
        const auto start = Clock::now();
        for (long i = 0; i < n; ++i) apply(c);
        const double elapsed =
            std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (elapsed >= min_ns) {
          best = std::min(best, elapsed / static_cast<double>(n));
          break;
        }
        n *= 2;
      }
    }
    return best;
  }

  // Pixels the call sets on a cleared buffer.
  long pixels_set(const Call& c) {
    std::fill(frame.begin(), frame.end(), 0);
    Call set = c;
    set.flag = set.kind != Kind::draw_bitmap;  // a bitmap's every visible source pixel
    apply(set);
    long n = 0;
    for (std::uint8_t b : frame) n += __builtin_popcount(b);
    return n;
  }

 private:
  void apply(const Call& c) {
    if (c.kind == Kind::draw_bitmap) {
      r.draw_bitmap(source.data(), c.a[0], c.a[1], c.a[2], c.a[3], c.flag);
    } else {
      calls::apply(c, r);
    }
  }

  std::vector<std::uint8_t> frame;
  std::vector<std::uint8_t> source;  // all set: every visible source pixel is drawn
  LowLevelRenderer r;
};

double units_of(const Operation& op, const Call& c, long pixels) {
  switch (op.unit) {
    case Unit::character:
      return static_cast<double>(std::max<std::size_t>(1, c.text.size()));
    case Unit::point:
      return static_cast<double>(std::max<std::size_t>(1, c.points.size()));
    case Unit::pixel:
      return static_cast<double>(std::max<long>(1, pixels));
    case Unit::call:
      break;
  }
  return 1;
}

std::string arguments_of(const Operation& op, const Call& c) {
  std::ostringstream out;
  auto list = [&](int n) {
    for (int i = 0; i < n; ++i) out << (i ? ", " : "") << c.a[i];
  };
  switch (op.kind) {
    case Kind::draw_bitmap:
      out << "all-set source, ";
      list(4);
      out << ", " << (c.flag ? "inverted" : "plain");
      break;
    case Kind::draw_polygon:
    case Kind::draw_filled_polygon:
      out << c.points.size() << " points: ";
      for (std::size_t i = 0; i < c.points.size() && i < 3; ++i) {
        out << (i ? ", " : "") << "(" << c.points[i].first << ", " << c.points[i].second << ")";
      }
      out << ", … (all below)";
      break;
    case Kind::draw_char_vcol:
    case Kind::draw_char_scaled:
      out << c.a[0] << ", " << c.a[1] << ", char(" << c.a[2] << ")";
      if (op.kind == Kind::draw_char_scaled) out << ", " << c.a[3];
      break;
    case Kind::draw_string:
      out << c.a[0] << ", " << c.a[1] << ", " << c.text.size() << " characters, " << c.a[2];
      break;
    case Kind::draw_string_scaled:
      out << c.a[0] << ", " << c.a[1] << ", " << c.text.size() << " characters, " << c.a[2] << ", "
          << c.a[3];
      break;
    default:
      list(op.arguments);
  }
  return out.str();
}

std::string nanoseconds(double ns) {
  char text[32];
  if (ns >= 1e6) {
    std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
  } else if (ns >= 1e3) {
    std::snprintf(text, sizeof text, "%.2f µs", ns / 1e3);
  } else if (ns >= 10) {
    std::snprintf(text, sizeof text, "%.0f ns", ns);
  } else {
    std::snprintf(text, sizeof text, "%.2f ns", ns);
  }
  return text;
}

struct Found {
  Call call;
  double ns = 0;
  double score = 0;
};

Found search(const Operation& op, Bench& bench, calls::Random& random, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  constexpr std::size_t elite_size = 8;
  std::vector<Found> elite;
  auto consider = [&](Call c) {
    Found f{c, bench.time(c, 1, 2e4), 0};
    f.call = c;
    f.score = f.ns;
    if (elite.size() < elite_size) {
      elite.push_back(f);
    } else {
      auto weakest =
          std::min_element(elite.begin(), elite.end(),
                           [](const Found& a, const Found& b) { return a.score < b.score; });
      if (f.score > weakest->score) *weakest = f;
    }
  };
  // Random start: a quarter of the time.
  const auto climb_from = Clock::now() + std::chrono::duration<double>(seconds / 4);
  do {
    consider(random_call(op, random));
  } while (Clock::now() < climb_from);
  // Hill climb from the slowest.
  while (Clock::now() < deadline) {
    const Found& parent =
        elite[static_cast<std::size_t>(random.range(0, static_cast<int>(elite.size()) - 1))];
    consider(mutated(op, parent.call, random));
  }
  // Measured again, longer, to keep noise from picking the winner.
  Found best;
  for (Found& f : elite) {
    f.ns = bench.time(f.call, 5, 2e5);
    f.score = f.ns;
    if (f.score > best.score) best = f;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 2;
  std::uint64_t seed = 1;
  std::string out_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--seconds=", 0) == 0) {
      seconds = std::atof(arg.c_str() + 10);
    } else if (arg.rfind("--seed=", 0) == 0) {
      seed = std::strtoull(arg.c_str() + 7, nullptr, 10);
    } else if (arg.rfind("--out=", 0) == 0) {
      out_path = arg.substr(6);
    } else if (arg == "--help") {
      std::printf("usage: worst_search [--seconds=S] [--seed=N] [--out=FILE]\n");
      return 0;
    } else {
      std::fprintf(stderr, "worst_search: unknown argument %s (see --help)\n", arg.c_str());
      return 2;
    }
  }
  if (!(seconds > 0)) {
    std::fprintf(stderr, "worst_search: --seconds must be positive\n");
    return 2;
  }

  Bench bench;
  calls::Random random(seed);
  std::ostringstream table;
  std::ostringstream calls_found;  // every slowest call in full, as code
  table << "| operation | cost bounded by | slowest arguments found | time | unit | per unit |\n"
        << "|---|---|---|---:|---:|---:|\n";
  for (const Operation& op : operations) {
    Found f =
        search(op, bench, random, op.unit == Unit::call && op.arguments == 0 ? 0.05 : seconds);
    const long pixels = bench.pixels_set(f.call);
    const double units = units_of(op, f.call, pixels);
    const char* unit = op.unit == Unit::pixel       ? (units == 1 ? " pixel set" : " pixels set")
                       : op.unit == Unit::character ? " characters"
                       : op.unit == Unit::point     ? " points"
                                                    : " call";
    std::ostringstream count;
    count << static_cast<long>(units) << unit;
    // Per unit only where the units are many: otherwise the call's fixed
    // part (finding where a huge shape is visible) is what costs.
    const bool per_unit = op.unit != Unit::pixel || units >= 100;
    table << "| `" << name(op.kind) << "` | " << op.bound << " | " << arguments_of(op, f.call)
          << " | " << nanoseconds(f.ns) << " | " << count.str() << " | "
          << (per_unit ? nanoseconds(f.ns / units) : std::string("fixed part")) << " |\n";
    calls_found << calls::describe(f.call) << "  // " << nanoseconds(f.ns) << "\n";
    std::cerr << name(op.kind) << ": " << nanoseconds(f.ns) << "\n";
  }
  table << "\nThe calls in full (the bitmap's source is all set, " << width << " x " << height
        << "):\n\n```cpp\n"
        << calls_found.str() << "```\n";
  std::cout << table.str();
  if (!out_path.empty()) {
    std::ofstream out(out_path);
    out << table.str();
    if (!out) {
      std::fprintf(stderr, "worst_search: cannot write %s\n", out_path.c_str());
      return 1;
    }
  }
  return 0;
}
