// Benchmarks of the drawing workloads on a buffer of the default display's
// size (testing/workloads.h). Each workload
// is timed three ways, back to back: through LowLevelRenderer; as its
// replay, which ORs into the buffer, one store per byte, exactly the bytes
// that each of its calls changes (recorded untimed before the run), with no
// geometry at all - the memory bound of that workload; and through the
// reference transcription. The table after the run gives each workload's
// time, its replay's and their ratio, with the targets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "emulator/frame.h"
#include "preview/scene/theme.h"
#include "renderer/low_level_renderer.h"
#include "testing/font_list.h"
#include "testing/text_font.h"
#include "testing/workloads.h"
#include "tests/reference/reference_renderer.h"
#include "tools/picture_frames.h"

#ifndef BENCH_FLAGS
#define BENCH_FLAGS "?"
#endif

namespace {

using workloads::height;
using workloads::width;
constexpr std::size_t frame_bytes = width * height / 8;

// Argument lists, made once.
const auto w4_lines = workloads::lines();
const auto w5_rects = workloads::rectangles();
const auto w6_rects = workloads::filled_rectangles();
const auto w7_circles = workloads::circles(7);
const auto w8_circles = workloads::circles(8);
const auto w9_triangles = workloads::triangles();
const auto w13_rects = workloads::rounded_rectangles();
const auto w14_texts = workloads::texts();

const char* const sample_lines[] = {
    "The quick brown fox jumps over the lazy dog.",
    "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
    "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS",
};

// What a workload's time is held against.
enum class Bound {
  memset_frame,  // a memset of the whole frame
  replay,        // the replay of its changed bytes
};

// Each workload is `count` calls; draw(r, i) makes call i, so that a call can
// be recorded alone and the whole workload timed as one loop.
struct W1_clear {
  static constexpr int count = 1;
  static constexpr Bound bound = Bound::memset_frame;
  template <class R>
  static void draw(R& r, int) {
    r.clear_buffer();
  }
};
struct invert {
  static constexpr int count = 1;
  static constexpr Bound bound = Bound::memset_frame;
  template <class R>
  static void draw(R& r, int) {
    r.invert_buffer();
  }
};
struct W2_fill {
  static constexpr int count = 1;
  static constexpr Bound bound = Bound::memset_frame;
  template <class R>
  static void draw(R& r, int) {
    r.draw_filled_rectangle(0, 0, width, height, true);
  }
};
struct W3_hlines {
  static constexpr int count = height;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int y) {
    r.draw_line(0, y, width - 1, y, true);
  }
};
struct W4_lines {
  static constexpr int count = 1000;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    const auto& l = w4_lines[static_cast<std::size_t>(i)];
    r.draw_line(l.a, l.b, l.c, l.d, true);
  }
};
struct W5_rects {
  static constexpr int count = 200;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    const auto& q = w5_rects[static_cast<std::size_t>(i)];
    r.draw_rectangle(q.a, q.b, q.c, q.d, true);
  }
};
struct W6_fillrects {
  static constexpr int count = 200;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    const auto& q = w6_rects[static_cast<std::size_t>(i)];
    r.draw_filled_rectangle(q.a, q.b, q.c, q.d, true);
  }
};
struct W7_circles {
  static constexpr int count = 200;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    const auto& c = w7_circles[static_cast<std::size_t>(i)];
    r.draw_circle(c.cx, c.cy, c.r, true);
  }
};
struct W8_fillcircles {
  static constexpr int count = 200;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    const auto& c = w8_circles[static_cast<std::size_t>(i)];
    r.draw_filled_circle(c.cx, c.cy, c.r, true);
  }
};
struct W9_filltri {
  static constexpr int count = 200;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    const auto& t = w9_triangles[static_cast<std::size_t>(i)];
    r.draw_filled_triangle(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2, true);
  }
};
struct W10_text {
  static constexpr int count = 2000;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    r.draw_char_vcol((i % 66) * 6, (i / 66) * 8, static_cast<char>(32 + i % 95));
  }
};
struct W11_offscreen {
  static constexpr int count = 200;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    const int y = (i * 3) / 2;
    r.draw_line(-100000, y, 100000, y + 1, true);
  }
};
struct W11c_onscreen {
  static constexpr int count = 200;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    const int y = (i * 3) / 2;
    r.draw_line(0, y, 399, y + 1, true);
  }
};
struct W12_bigcircle {
  static constexpr int count = 1;
  static constexpr Bound bound = Bound::memset_frame;
  template <class R>
  static void draw(R& r, int) {
    r.draw_filled_circle(200, 150, 30000, true);
  }
};
struct W13_rrects {
  static constexpr int count = 200;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    const auto& q = w13_rects[static_cast<std::size_t>(i)];
    r.draw_rounded_rectangle(q.x, q.y, q.w, q.h, q.r, true);
  }
};
// 200 strings of 20 glyphs in a proportional font.
struct W14_text {
  static constexpr int count = 200;
  static constexpr int glyphs = count * workloads::text_length;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    const auto& t = w14_texts[static_cast<std::size_t>(i)];
    r.draw_text(t.x, t.y, t.text, workloads::text_font, true);
  }
};
// A page of text in every built-in font: 13 fonts x 3 lines at x = 3.
struct text_every_font {
  static constexpr int count = 39;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    r.set_font(font_list::fonts[i / 3].table);
    r.draw_string(3, (i * 8) % height, sample_lines[i % 3], 0);
    r.set_font(&font_acme_5_outlines);
  }
};
struct text_scaled {
  static constexpr int count = 4;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int i) {
    switch (i) {
      case 0:
        r.draw_string_scaled(0, 0, "Scale 2", 2, 1);
        break;
      case 1:
        r.draw_string_scaled(0, 20, "Scale 3 x", 3, 0);
        break;
      case 2:
        r.draw_string_scaled(0, 50, "BIG 5", 5, 0);
        break;
      default:
        r.draw_string_scaled(10, 100, "Huge", 12, -1);
    }
  }
};
struct bitmap_full_screen {
  static constexpr int count = 1;
  static constexpr Bound bound = Bound::replay;
  template <class R>
  static void draw(R& r, int) {
    r.draw_bitmap(picture_frames::builtin_picture(), 0, 0, picture_frames::width,
                  picture_frames::height, true);
  }
};

// A cleared frame and a renderer of type R over it.
template <class R>
struct Frame {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(frame_bytes, 0);
  R r{bytes.data(), width, height};
};

template <class W, class R>
void draw_all(R& r) {
  for (int i = 0; i < W::count; ++i) W::draw(r, i);
}

template <class W, class R>
void timed(benchmark::State& state) {
  Frame<R> frame;
  for (auto _ : state) {
    draw_all<W>(frame.r);
    benchmark::DoNotOptimize(frame.bytes.data());
    benchmark::ClobberMemory();
  }
}

// A replay: one entry per changed byte of each call, the byte's offset in
// the upper 24 bits and the bits the call sets in it in the lower 8.
using Replay = std::vector<std::uint32_t>;

// Draws each call alone on a cleared frame and keeps the bytes it changed.
template <class W>
Replay record() {
  Frame<LowLevelRenderer> frame;
  Replay out;
  for (int i = 0; i < W::count; ++i) {
    std::fill(frame.bytes.begin(), frame.bytes.end(), std::uint8_t{0});
    W::draw(frame.r, i);
    for (std::size_t b = 0; b < frame_bytes; ++b) {
      if (frame.bytes[b] != 0) out.push_back(static_cast<std::uint32_t>(b << 8) | frame.bytes[b]);
    }
  }
  return out;
}

// Unrolled by hand, so that both flag sets time the same loop. Aligned to a
// cache line: where the linker happened to place it, the same loop took a
// third longer from one build to the next (28 against 19 us for W4), which
// moved every ratio with it.
[[gnu::noinline, gnu::aligned(64)]] void play(std::uint8_t* bytes, const std::uint32_t* entries,
                                              std::size_t n) {
  auto put = [bytes](std::uint32_t e) {
    bytes[e >> 8] = static_cast<std::uint8_t>(bytes[e >> 8] | (e & 0xFFu));
  };
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    put(entries[i]);
    put(entries[i + 1]);
    put(entries[i + 2]);
    put(entries[i + 3]);
  }
  for (; i < n; ++i) put(entries[i]);
}

void replayed(benchmark::State& state, const Replay* replay) {
  std::vector<std::uint8_t> bytes(frame_bytes, 0);
  for (auto _ : state) {
    play(bytes.data(), replay->data(), replay->size());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
}

// Replays live as long as the run; keyed by workload name.
std::map<std::string, Replay>& replays() {
  static std::map<std::string, Replay> all;
  return all;
}

// Every workload, its replay and memset are timed in this many rounds,
// each round going through all of them once, so that each one's runs are
// spread over the whole run rather than made one after the other.
constexpr int rounds = 5;

// Registers the workload's renderer run and its replay, back to back, for
// one round; its reference run only in the first.
template <class W>
void register_workload(const char* name, int round, bool reference = true) {
  benchmark::RegisterBenchmark((std::string(name) + "/renderer").c_str(),
                               timed<W, LowLevelRenderer>)
      ->MinTime(0.05);
  if (W::bound == Bound::replay) {
    if (round == 0) replays()[name] = record<W>();
    benchmark::RegisterBenchmark((std::string(name) + "/replay").c_str(), replayed,
                                 &replays()[name])
        ->MinTime(0.05);
  }
  if (reference && round == 0) {
    benchmark::RegisterBenchmark((std::string(name) + "/reference").c_str(),
                                 timed<W, ReferenceRenderer>)
        ->MinTime(0.1);
  }
}

// The worst arguments found for each operation: huge and extreme values
// whose plain walks would run for seconds or minutes. Renderer only.
constexpr int big = 1000000000;
const std::string long_text(200, 'W');
const std::vector<std::pair<int, int>> extreme_points = {
    {INT32_MIN, INT32_MIN}, {INT32_MAX, 150}, {200, INT32_MAX}, {-big, 100}, {200, -big}};

struct Worst {
  const char* name;
  const char* arguments;
  void (*draw)(LowLevelRenderer& r);
};

const Worst worst_cases[] = {
    {"set_pixel", "(INT32_MIN, INT32_MAX)",
     [](LowLevelRenderer& r) { r.set_pixel(INT32_MIN, INT32_MAX, true); }},
    {"draw_bitmap", "full screen, inverted",
     [](LowLevelRenderer& r) {
       r.draw_bitmap(picture_frames::builtin_picture(), 0, 0, picture_frames::width,
                     picture_frames::height, true);
     }},
    {"draw_line", "(INT32_MIN, INT32_MIN) to (INT32_MAX, INT32_MAX)",
     [](LowLevelRenderer& r) { r.draw_line(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, true); }},
    {"draw_line", "(INT32_MIN, 0) to (INT32_MAX, 299)",
     [](LowLevelRenderer& r) { r.draw_line(INT32_MIN, 0, INT32_MAX, 299, true); }},
    {"draw_rectangle", "(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX)",
     [](LowLevelRenderer& r) {
       r.draw_rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, true);
     }},
    {"draw_filled_rectangle", "(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX)",
     [](LowLevelRenderer& r) {
       r.draw_filled_rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, true);
     }},
    {"draw_rounded_rectangle", "(-10^9, 150, 2·10^9, 2·10^9, 10^9): corners through the screen",
     [](LowLevelRenderer& r) {
       r.draw_rounded_rectangle(-big + 200, 150, 2 * big, 2 * big - 1, big, true);
     }},
    {"draw_corner_arc", "(200, 150 + 10^9, 10^9, 1)",
     [](LowLevelRenderer& r) { r.draw_corner_arc(200, 150 + big, big, 1, true); }},
    {"draw_circle", "(200, 150 + 10^9, 10^9): its top crosses the screen",
     [](LowLevelRenderer& r) { r.draw_circle(200, 150 + big, big, true); }},
    {"draw_circle", "(200, 150, INT32_MAX)",
     [](LowLevelRenderer& r) { r.draw_circle(200, 150, INT32_MAX, true); }},
    {"draw_filled_circle", "(200, 150, INT32_MAX)",
     [](LowLevelRenderer& r) { r.draw_filled_circle(200, 150, INT32_MAX, true); }},
    {"draw_filled_circle", "(200, 150 + 10^9, 10^9)",
     [](LowLevelRenderer& r) { r.draw_filled_circle(200, 150 + big, big, true); }},
    {"draw_ellipse", "(200, 150 + 10^9, 10^9, 10^9)",
     [](LowLevelRenderer& r) { r.draw_ellipse(200, 150 + big, big, big, true); }},
    {"draw_ellipse", "(200, 150, INT32_MAX, 1)",
     [](LowLevelRenderer& r) { r.draw_ellipse(200, 150, INT32_MAX, 1, true); }},
    {"draw_filled_ellipse", "(200, 150, INT32_MAX, INT32_MAX)",
     [](LowLevelRenderer& r) { r.draw_filled_ellipse(200, 150, INT32_MAX, INT32_MAX, true); }},
    {"draw_filled_ellipse", "(200, 150, -1, 20724): the longest row search",
     [](LowLevelRenderer& r) { r.draw_filled_ellipse(200, 150, -1, 20724, true); }},
    {"draw_arc", "(200, 150 + 10^9, 10^9, 1, 0): two passes",
     [](LowLevelRenderer& r) { r.draw_arc(200, 150 + big, big, 1, 0, true); }},
    {"draw_triangle", "corners at the ends of the int range",
     [](LowLevelRenderer& r) {
       r.draw_triangle(INT32_MIN, INT32_MIN, INT32_MAX, 150, 0, INT32_MAX, true);
     }},
    {"draw_filled_triangle", "corners at the ends of the int range",
     [](LowLevelRenderer& r) {
       r.draw_filled_triangle(INT32_MIN, INT32_MIN, INT32_MAX, 150, 0, INT32_MAX, true);
     }},
    {"draw_filled_triangle", "(0, -2·10^9), (400, 299), (-400, 299)",
     [](LowLevelRenderer& r) { r.draw_filled_triangle(0, -2 * big, 400, 299, -400, 299, true); }},
    {"draw_polygon", "5 extreme points",
     [](LowLevelRenderer& r) { r.draw_polygon(extreme_points, true); }},
    {"draw_filled_polygon", "5 extreme points",
     [](LowLevelRenderer& r) { r.draw_filled_polygon(extreme_points, true); }},
    {"draw_char_vcol", "(INT32_MAX, INT32_MAX, 'W')",
     [](LowLevelRenderer& r) { r.draw_char_vcol(INT32_MAX, INT32_MAX, 'W'); }},
    {"draw_string", "200 characters, spacing INT32_MIN",
     [](LowLevelRenderer& r) { r.draw_string(INT32_MAX, 0, long_text, INT32_MIN); }},
    {"draw_char_scaled", "('W', scale INT32_MAX) over the screen",
     [](LowLevelRenderer& r) { r.draw_char_scaled(-big, -big, 'W', INT32_MAX); }},
    {"draw_string_scaled", "200 characters, scale INT32_MAX, spacing INT32_MAX",
     [](LowLevelRenderer& r) {
       r.draw_string_scaled(-big, -big, long_text.c_str(), INT32_MAX, INT32_MAX);
     }},
};

void worst_case(benchmark::State& s, const Worst* w) {
  Frame<LowLevelRenderer> frame;
  frame.r.set_clip_rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);  // a clip beyond everything
  frame.r.reset_clip_rect();
  for (auto _ : s) {
    w->draw(frame.r);
    benchmark::DoNotOptimize(frame.bytes.data());
    benchmark::ClobberMemory();
  }
}

void register_worst_cases() {
  for (const Worst& w : worst_cases) {
    benchmark::RegisterBenchmark((std::string("worst/") + w.name + " " + w.arguments).c_str(),
                                 worst_case, &w)
        ->MinTime(0.1);
  }
}

// Raw-memory limits for comparison.
void baseline_memset(benchmark::State& s) {
  std::vector<std::uint8_t> bytes(frame_bytes);
  for (auto _ : s) {
    std::memset(bytes.data(), 0xFF, bytes.size());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
}
void baseline_memcpy_rgba(benchmark::State& s) {
  std::vector<std::uint8_t> from(emulator::rgba_bytes, 7);
  std::vector<std::uint8_t> to(emulator::rgba_bytes);
  for (auto _ : s) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
void host_expand_frame(benchmark::State& s) {
  std::vector<std::uint8_t> bits(picture_frames::builtin_picture(),
                                 picture_frames::builtin_picture() + frame_bytes);
  std::vector<std::uint8_t> rgba(emulator::rgba_bytes);
  for (auto _ : s) {
    preview::expand_frame(bits.data(), width, height, preview::default_theme(), rgba.data());
    benchmark::DoNotOptimize(rgba.data());
    benchmark::ClobberMemory();
  }
}

void register_round(int round) {
  benchmark::RegisterBenchmark("baseline_memset", baseline_memset)->MinTime(0.05);
  register_workload<W1_clear>("W1_clear", round);
  register_workload<invert>("invert", round);
  register_workload<W2_fill>("W2_fill", round);
  register_workload<W3_hlines>("W3_hlines", round);
  register_workload<W4_lines>("W4_lines", round);
  register_workload<W5_rects>("W5_rects", round);
  register_workload<W6_fillrects>("W6_fillrects", round);
  register_workload<W7_circles>("W7_circles", round);
  register_workload<W8_fillcircles>("W8_fillcircles", round);
  register_workload<W9_filltri>("W9_filltri", round);
  register_workload<W10_text>("W10_text", round);
  register_workload<W11_offscreen>("W11_offscreen", round);
  register_workload<W11c_onscreen>("W11c_onscreen", round);
  // The reference walks all 2.8 * 10^9 pixels of W12: timed once, below.
  register_workload<W12_bigcircle>("W12_bigcircle", round, false);
  register_workload<W13_rrects>("W13_rrects", round);
  register_workload<W14_text>("W14_text", round);
  register_workload<text_every_font>("text_every_font", round);
  register_workload<text_scaled>("text_scaled", round);
  register_workload<bitmap_full_screen>("bitmap_full_screen", round);
}

void register_all() {
  for (int round = 0; round < rounds; ++round) register_round(round);
  benchmark::RegisterBenchmark("W12_bigcircle/reference", timed<W12_bigcircle, ReferenceRenderer>)
      ->Iterations(1);
  benchmark::RegisterBenchmark("baseline_memcpy_rgba", baseline_memcpy_rgba);
  benchmark::RegisterBenchmark("host_expand_frame", host_expand_frame);
  register_worst_cases();
}

// Keeps each run's time per iteration, one a round, besides printing it as
// usual.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> ns;
  std::vector<std::string> order;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type == Run::RT_Aggregate) continue;
      const std::string name = run.run_name.function_name;
      const double unit = run.time_unit == benchmark::kMicrosecond   ? 1e3
                          : run.time_unit == benchmark::kMillisecond ? 1e6
                          : run.time_unit == benchmark::kSecond      ? 1e9
                                                                     : 1.0;
      if (ns.count(name) == 0) order.push_back(name);
      ns[name].push_back(run.GetAdjustedRealTime() * unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// The least of the rounds' times: other work on the machine only ever adds
// time, so the least is the nearest to a quiet machine's.
double least(const std::vector<double>& times) {
  return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

// The median over the rounds of a / b, both timed in each round.
double median_ratio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (b[i] > 0) ratios.push_back(a[i] / b[i]);
  }
  if (ratios.empty()) return 0;
  std::sort(ratios.begin(), ratios.end());
  const std::size_t half = ratios.size() / 2;
  return ratios.size() % 2 == 1 ? ratios[half] : (ratios[half - 1] + ratios[half]) / 2;
}

std::string format_time(double ns) {
  char text[32];
  if (ns < 1e3) {
    std::snprintf(text, sizeof text, "%.0f ns", ns);
  } else if (ns < 1e6) {
    std::snprintf(text, sizeof text, "%.2f µs", ns / 1e3);
  } else if (ns < 1e9) {
    std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.2f s", ns / 1e9);
  }
  return text;
}

std::string ratio_text(double r) {
  char text[32];
  std::snprintf(text, sizeof text, r >= 100 ? "%.0f ×" : r >= 10 ? "%.1f ×" : "%.2f ×", r);
  return text;
}

// The targets by workload: the largest ratio to its bound.
const std::map<std::string, double> targets = {
    {"W1_clear", 1.2},      {"W2_fill", 1.2},    {"W3_hlines", 2},     {"W4_lines", 2},
    {"W5_rects", 2},        {"W6_fillrects", 2}, {"W7_circles", 2},    {"W8_fillcircles", 2},
    {"W9_filltri", 2},      {"W10_text", 2},     {"W11_offscreen", 2}, {"W11c_onscreen", 2},
    {"W12_bigcircle", 1.2}, {"W14_text", 2},
};

// The table for the README: each workload's least time over the rounds,
// its bound's (the replay, or memset for the whole-frame ones), their ratio
// and its target, the median of the ratios of the rounds, and the
// reference's time; then the comparisons between workloads and the worst
// cases.
std::string table(const CollectingReporter& runs) {
  static const std::vector<double> none;
  auto times = [&](const std::string& key) -> const std::vector<double>& {
    auto it = runs.ns.find(key);
    return it == runs.ns.end() ? none : it->second;
  };
  auto get = [&](const std::string& key) { return least(times(key)); };
  std::string out = std::string("Flags: `") + BENCH_FLAGS + "`\n\n";
  out +=
      "| workload | renderer | bound | renderer / bound | target | median of the rounds' ratios "
      "| reference |\n"
      "|---|---:|---:|---:|---:|---:|---:|\n";
  int missed = 0;
  for (const std::string& name : runs.order) {
    const std::string suffix = "/renderer";
    if (name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string base = name.substr(0, name.size() - suffix.size());
    const bool replayed = !times(base + "/replay").empty();
    const std::string bound_name = replayed ? base + "/replay" : "baseline_memset";
    const double time = get(name);
    const double bound = get(bound_name);
    const double ratio = bound > 0 ? time / bound : 0;
    std::string target = "–";
    auto t = targets.find(base);
    if (t != targets.end()) {
      char text[32];
      const bool met = ratio <= t->second;
      missed += met ? 0 : 1;
      std::snprintf(text, sizeof text, "≤ %.1f × %s", t->second, met ? "met" : "**missed**");
      target = text;
    }
    const double reference = get(base + "/reference");
    out += "| " + base + " | " + format_time(time) + " | " + (replayed ? "replay " : "memset ") +
           format_time(bound) + " | " + ratio_text(ratio) + " | " + target + " | " +
           ratio_text(median_ratio(times(name), times(bound_name))) + " | " +
           (reference > 0 ? format_time(reference) : "–") + " |\n";
  }
  out += "\n| comparison | ratio | target | median of the rounds' ratios |\n|---|---:|---:|---:|\n";
  auto line = [&](const std::string& what, const std::string& a, const std::string& b,
                  double target) {
    if (get(a) <= 0 || get(b) <= 0) return;
    const double r = get(a) / get(b);
    char text[32];
    std::snprintf(text, sizeof text, "≤ %.1f × %s", target, r <= target ? "met" : "**missed**");
    missed += r <= target ? 0 : 1;
    out += "| " + what + " | " + ratio_text(r) + " | " + text + " | " +
           ratio_text(median_ratio(times(a), times(b))) + " |\n";
  };
  line("W11 off-screen lines / W11c on-screen lines", "W11_offscreen/renderer",
       "W11c_onscreen/renderer", 1.1);
  line("host expansion of one frame / memcpy of 480 000 bytes", "host_expand_frame",
       "baseline_memcpy_rgba", 3);
  if (get("W14_text/renderer") > 0) {
    char text[160];
    std::snprintf(
        text, sizeof text,
        "\nW14 per glyph (%d glyphs): renderer %.1f ns, replay %.1f ns, reference %.1f ns\n",
        W14_text::glyphs, get("W14_text/renderer") / W14_text::glyphs,
        get("W14_text/replay") / W14_text::glyphs, get("W14_text/reference") / W14_text::glyphs);
    out += text;
  }
  out += "\nTargets missed: " + std::to_string(missed) + "\n";
  out += "\n| worst case | arguments | time |\n|---|---|---:|\n";
  for (const std::string& name : runs.order) {
    if (name.compare(0, 6, "worst/") != 0) continue;
    const std::string rest = name.substr(6);
    const std::size_t space = rest.find(' ');
    out += "| `" + rest.substr(0, space) + "` | " + rest.substr(space + 1) + " | " +
           format_time(get(name)) + " |\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_all();
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const std::string result = table(reporter);
  std::printf("\n%s", result.c_str());
  std::ofstream("bench-results.md") << result;
  return 0;
}
