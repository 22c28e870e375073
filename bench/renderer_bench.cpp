// Benchmarks of the drawing workloads, each run through LowLevelRenderer and
// through the reference transcription, on a 400 x 300 buffer. After the run
// a table gives each workload's time per iteration and its speed-up over the
// reference (and the raw-memory baselines' ratios).
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/workloads.h"
#include "emulator/frame.h"
#include "renderer/low_level_renderer.h"
#include "tests/reference/reference_renderer.h"
#include "tools/font_list.h"
#include "tools/picture_frames.h"

namespace {

using workloads::height;
using workloads::width;
constexpr std::size_t frame_bytes = width * height / 8;

// A cleared frame and a renderer of type R over it.
template <class R>
struct Frame {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(frame_bytes, 0);
  R r{bytes.data(), width, height};
};

template <class R, class Draw>
void run(benchmark::State& state, Draw draw) {
  Frame<R> frame;
  for (auto _ : state) {
    draw(frame.r);
    benchmark::DoNotOptimize(frame.bytes.data());
    benchmark::ClobberMemory();
  }
}

template <class R>
void W1_clear(benchmark::State& s) {
  run<R>(s, [](R& r) { r.clear_buffer(); });
}
template <class R>
void invert(benchmark::State& s) {
  run<R>(s, [](R& r) { r.invert_buffer(); });
}
template <class R>
void W2_fill(benchmark::State& s) {
  run<R>(s, [](R& r) { r.draw_filled_rectangle(0, 0, 400, 300, true); });
}
template <class R>
void W3_hlines(benchmark::State& s) {
  run<R>(s, [](R& r) {
    for (int y = 0; y < 300; ++y) r.draw_line(0, y, 399, y, true);
  });
}
template <class R>
void W4_lines(benchmark::State& s) {
  const auto lines = workloads::lines();
  run<R>(s, [&](R& r) {
    for (const auto& l : lines) r.draw_line(l.a, l.b, l.c, l.d, true);
  });
}
template <class R>
void W5_rects(benchmark::State& s) {
  const auto rects = workloads::rectangles();
  run<R>(s, [&](R& r) {
    for (const auto& q : rects) r.draw_rectangle(q.a, q.b, q.c, q.d, true);
  });
}
template <class R>
void W6_fillrects(benchmark::State& s) {
  const auto rects = workloads::filled_rectangles();
  run<R>(s, [&](R& r) {
    for (const auto& q : rects) r.draw_filled_rectangle(q.a, q.b, q.c, q.d, true);
  });
}
template <class R>
void W7_circles(benchmark::State& s) {
  const auto circles = workloads::circles(7);
  run<R>(s, [&](R& r) {
    for (const auto& c : circles) r.draw_circle(c.cx, c.cy, c.r, true);
  });
}
template <class R>
void W8_fillcircles(benchmark::State& s) {
  const auto circles = workloads::circles(8);
  run<R>(s, [&](R& r) {
    for (const auto& c : circles) r.draw_filled_circle(c.cx, c.cy, c.r, true);
  });
}
template <class R>
void W9_filltri(benchmark::State& s) {
  const auto triangles = workloads::triangles();
  run<R>(s, [&](R& r) {
    for (const auto& t : triangles)
      r.draw_filled_triangle(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2, true);
  });
}
template <class R>
void W10_text(benchmark::State& s) {
  run<R>(s, [](R& r) {
    for (int i = 0; i < 2000; ++i) {
      r.draw_char_vcol((i % 66) * 6, (i / 66) * 8, static_cast<char>(32 + i % 95));
    }
  });
}
template <class R>
void W11_offscreen(benchmark::State& s) {
  run<R>(s, [](R& r) {
    for (int i = 0; i < 200; ++i) {
      const int y = (i * 3) / 2;
      r.draw_line(-100000, y, 100000, y + 1, true);
    }
  });
}
template <class R>
void W11c_onscreen(benchmark::State& s) {
  run<R>(s, [](R& r) {
    for (int i = 0; i < 200; ++i) {
      const int y = (i * 3) / 2;
      r.draw_line(0, y, 399, y + 1, true);
    }
  });
}
template <class R>
void W12_bigcircle(benchmark::State& s) {
  run<R>(s, [](R& r) { r.draw_filled_circle(200, 150, 30000, true); });
}

const char* const sample_lines[] = {
    "The quick brown fox jumps over the lazy dog.",
    "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
    "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS",
};

// A page of text in every built-in font: 13 fonts x 3 lines at x = 3.
template <class R>
void text_every_font(benchmark::State& s) {
  run<R>(s, [](R& r) {
    int y = 0;
    for (const auto& font : font_list::fonts) {
      r.set_font(font.table);
      for (const char* line : sample_lines) {
        r.draw_string(3, y, line, 0);
        y = (y + 8) % 300;
      }
    }
    r.set_font(&font_acme_5_outlines);
  });
}
template <class R>
void text_scaled(benchmark::State& s) {
  run<R>(s, [](R& r) {
    r.draw_string_scaled(0, 0, "Scale 2", 2, 1);
    r.draw_string_scaled(0, 20, "Scale 3 x", 3, 0);
    r.draw_string_scaled(0, 50, "BIG 5", 5, 0);
    r.draw_string_scaled(10, 100, "Huge", 12, -1);
  });
}
template <class R>
void bitmap_full_screen(benchmark::State& s) {
  const std::uint8_t* picture = picture_frames::builtin_picture();
  run<R>(s, [&](R& r) { r.draw_bitmap(picture, 0, 0, 400, 300, true); });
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
       r.draw_bitmap(picture_frames::builtin_picture(), 0, 0, 400, 300, true);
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

const int registered_worst_cases = [] {
  for (const Worst& w : worst_cases) {
    benchmark::RegisterBenchmark((std::string("worst/") + w.name + " " + w.arguments).c_str(),
                                 worst_case, &w);
  }
  return 0;
}();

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
    emulator::expand_to_rgba(bits.data(), rgba.data(), emulator::frame_pixels);
    benchmark::DoNotOptimize(rgba.data());
    benchmark::ClobberMemory();
  }
}

#define WORKLOAD(name)                                                 \
  BENCHMARK_TEMPLATE(name, LowLevelRenderer)->Name(#name "/renderer"); \
  BENCHMARK_TEMPLATE(name, ReferenceRenderer)->Name(#name "/reference")

WORKLOAD(W1_clear);
WORKLOAD(invert);
WORKLOAD(W2_fill);
WORKLOAD(W3_hlines);
WORKLOAD(W4_lines);
WORKLOAD(W5_rects);
WORKLOAD(W6_fillrects);
WORKLOAD(W7_circles);
WORKLOAD(W8_fillcircles);
WORKLOAD(W9_filltri);
WORKLOAD(W10_text);
WORKLOAD(W11_offscreen);
WORKLOAD(W11c_onscreen);
BENCHMARK_TEMPLATE(W12_bigcircle, LowLevelRenderer)->Name("W12_bigcircle/renderer");
BENCHMARK_TEMPLATE(W12_bigcircle, ReferenceRenderer)
    ->Name("W12_bigcircle/reference")
    ->Iterations(1);
WORKLOAD(text_every_font);
WORKLOAD(text_scaled);
WORKLOAD(bitmap_full_screen);
BENCHMARK(baseline_memset);
BENCHMARK(baseline_memcpy_rgba);
BENCHMARK(host_expand_frame);

// Keeps every run's time per iteration besides printing it as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // (name, nanoseconds per iteration) in the order run; names lose the
  // suffixes that options such as a fixed iteration count add.
  std::vector<std::pair<std::string, double>> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      std::string name = run.benchmark_name();
      const std::size_t first = name.find('/');
      if (first != std::string::npos && name.compare(0, 6, "worst/") != 0) {
        name = name.substr(0, name.find('/', first + 1));
      }
      const double unit = run.time_unit == benchmark::kMicrosecond   ? 1e3
                          : run.time_unit == benchmark::kMillisecond ? 1e6
                          : run.time_unit == benchmark::kSecond      ? 1e9
                                                                     : 1.0;
      ns.emplace_back(name, run.GetAdjustedRealTime() * unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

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
  std::snprintf(text, sizeof text, r >= 100 ? "%.0f ×" : "%.1f ×", r);
  return text;
}

// The table for the README: every workload's time, the reference's, and the
// speed-up; then the targets that compare with raw memory or other workloads.
std::string table(const std::vector<std::pair<std::string, double>>& runs) {
  const std::map<std::string, double> ns(runs.begin(), runs.end());
  std::string out = "| workload | renderer | reference | speed-up |\n|---|---:|---:|---:|\n";
  for (const auto& [name, time] : runs) {
    const std::string suffix = "/renderer";
    if (name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string base = name.substr(0, name.size() - suffix.size());
    auto ref = ns.find(base + "/reference");
    out += "| " + base + " | " + format_time(time) + " | " +
           (ref != ns.end() ? format_time(ref->second) + " | " + ratio_text(ref->second / time)
                            : std::string("– | –")) +
           " |\n";
  }
  auto get = [&](const std::string& key) {
    auto it = ns.find(key);
    return it == ns.end() ? 0.0 : it->second;
  };
  out += "\n| comparison | ratio | target |\n|---|---:|---:|\n";
  auto line = [&](const std::string& what, const std::string& a, const std::string& b,
                  const std::string& target) {
    if (get(a) > 0 && get(b) > 0)
      out += "| " + what + " | " + ratio_text(get(a) / get(b)) + " | " + target + " |\n";
  };
  line("W2 full-screen fill / memset of 15 000 bytes", "W2_fill/renderer", "baseline_memset",
       "≤ 4 ×");
  line("W12 filled circle r = 30 000 / W2 full-screen fill", "W12_bigcircle/renderer",
       "W2_fill/renderer", "≤ 2 ×");
  line("W11 off-screen lines / W11c on-screen lines", "W11_offscreen/renderer",
       "W11c_onscreen/renderer", "≤ 2 ×");
  line("host expansion of one frame / memcpy of 480 000 bytes", "host_expand_frame",
       "baseline_memcpy_rgba", "≤ 3 ×");
  out += "\n| worst case | arguments | time |\n|---|---|---:|\n";
  for (const auto& [name, time] : runs) {
    if (name.compare(0, 6, "worst/") != 0) continue;
    const std::string rest = name.substr(6);
    const std::size_t space = rest.find(' ');
    out += "| `" + rest.substr(0, space) + "` | " + rest.substr(space + 1) + " | " +
           format_time(time) + " |\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const std::string result = table(reporter.ns);
  std::printf("\n%s", result.c_str());
  std::ofstream("bench-results.md") << result;
  return 0;
}
