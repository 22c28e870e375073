// Runs on the emulated board under QEMU's -icount shift=0 and prints
//   workload <name> <instructions>   for the standard workloads W1 .. W14
//   stack <operation> <bytes>        the deepest stack of each operation
//   page-workload <name> <instructions>, page-stack <operation> <bytes>
//                                    the same drawn in pages of 8 rows
// Instructions are timer ticks of the board's 25 MHz clock times 40 (one
// instruction is 1 ns of virtual time); a workload's arguments are made
// before its timed loop. The stack is measured by painting it: fill the
// unused stack with a pattern, call, and find the lowest word that changed;
// each operation over a few hundred calls of every shape of argument and
// the calls that take its deepest paths, with and without a clip
// rectangle. Counted is what the operation itself takes
// below its caller's frame (the caller's frame and the stack arguments it
// passes are not).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "device/board/board.h"
#include "device/tests/sequences.h"
#include "renderer/font.h"
#include "renderer/pages.h"
#include "renderer/panel_output.h"
#include "testing/text_font.h"
#include "testing/workloads.h"
#include "tests/test_fonts.h"

namespace {

std::uint8_t frame[workloads::width * workloads::height / 8];
LowLevelRenderer renderer(frame, workloads::width, workloads::height);

std::uint32_t started;
void start() {
  renderer.clear_buffer();
  started = board::timer_ticks();
}
void stop(const char* name) {
  const std::uint32_t ticks = board::timer_ticks() - started;
  std::printf("workload %s %lu\n", name,
              static_cast<unsigned long>(ticks * board::instructions_per_tick));
}

void run_workloads() {
  using namespace workloads;
  LowLevelRenderer& r = renderer;
  start();
  r.clear_buffer();
  stop("W1");

  start();
  r.draw_filled_rectangle(0, 0, width, height, true);
  stop("W2");

  start();
  for (int y = 0; y < height; ++y) r.draw_line(0, y, width - 1, y, true);
  stop("W3");

  {
    const auto args = lines();
    start();
    for (const Quad& q : args) r.draw_line(q.a, q.b, q.c, q.d, true);
    stop("W4");
  }
  {
    const auto args = rectangles();
    start();
    for (const Quad& q : args) r.draw_rectangle(q.a, q.b, q.c, q.d, true);
    stop("W5");
  }
  {
    const auto args = filled_rectangles();
    start();
    for (const Quad& q : args) r.draw_filled_rectangle(q.a, q.b, q.c, q.d, true);
    stop("W6");
  }
  {
    const auto args = circles(7);
    start();
    for (const Circle& c : args) r.draw_circle(c.cx, c.cy, c.r, true);
    stop("W7");
  }
  {
    const auto args = circles(8);
    start();
    for (const Circle& c : args) r.draw_filled_circle(c.cx, c.cy, c.r, true);
    stop("W8");
  }
  {
    const auto args = triangles();
    start();
    for (const Triangle& t : args) r.draw_filled_triangle(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2, true);
    stop("W9");
  }
  start();
  for (int i = 0; i < 2000; ++i)
    r.draw_char_vcol((i % 66) * 6, (i / 66) * 8, static_cast<char>(32 + i % 95));
  stop("W10");

  start();
  for (int i = 0; i < 200; ++i) {
    const int y = (i * 3) / 2;
    r.draw_line(-100000, y, 100000, y + 1, true);
  }
  stop("W11");

  start();
  for (int i = 0; i < 200; ++i) {
    const int y = (i * 3) / 2;
    r.draw_line(0, y, 399, y + 1, true);
  }
  stop("W11c");

  start();
  r.draw_filled_circle(200, 150, 30000, true);
  stop("W12");

  {
    const auto args = rounded_rectangles();
    start();
    for (const RoundedRectangle& q : args) r.draw_rounded_rectangle(q.x, q.y, q.w, q.h, q.r, true);
    stop("W13");
  }
  {
    const auto args = texts();
    start();
    for (const Text& t : args) r.draw_text(t.x, t.y, t.text, text_font, true);
    stop("W14");
  }
}

// The same screen drawn in pages of 8 rows into a buffer of 400 bytes
// (mono::for_each_page): each workload's calls once per page, the pages'
// clearing included, which the full buffer's figures leave out.
constexpr int page_rows = 8;
std::uint8_t page[mono::page_bytes(workloads::width, page_rows)];

template <class Draw>
void paged(const char* name, Draw draw) {
  const std::uint32_t begun = board::timer_ticks();
  mono::for_each_page(page, workloads::width, workloads::height, page_rows, draw,
                      [](LowLevelRenderer&, int, int) {
                        asm volatile("" ::: "memory");  // the page goes out here
                      });
  const std::uint32_t ticks = board::timer_ticks() - begun;
  std::printf("page-workload %s %lu\n", name,
              static_cast<unsigned long>(ticks * board::instructions_per_tick));
}

void run_paged_workloads() {
  using namespace workloads;
  using R = LowLevelRenderer;
  paged("W1", [](R&) {});
  paged("W2", [](R& r) { r.draw_filled_rectangle(0, 0, width, height, true); });
  paged("W3", [](R& r) {
    for (int y = 0; y < height; ++y) r.draw_line(0, y, width - 1, y, true);
  });
  {
    const auto args = lines();
    paged("W4", [&](R& r) {
      for (const Quad& q : args) r.draw_line(q.a, q.b, q.c, q.d, true);
    });
  }
  {
    const auto args = rectangles();
    paged("W5", [&](R& r) {
      for (const Quad& q : args) r.draw_rectangle(q.a, q.b, q.c, q.d, true);
    });
  }
  {
    const auto args = filled_rectangles();
    paged("W6", [&](R& r) {
      for (const Quad& q : args) r.draw_filled_rectangle(q.a, q.b, q.c, q.d, true);
    });
  }
  {
    const auto args = circles(7);
    paged("W7", [&](R& r) {
      for (const Circle& c : args) r.draw_circle(c.cx, c.cy, c.r, true);
    });
  }
  {
    const auto args = circles(8);
    paged("W8", [&](R& r) {
      for (const Circle& c : args) r.draw_filled_circle(c.cx, c.cy, c.r, true);
    });
  }
  {
    const auto args = triangles();
    paged("W9", [&](R& r) {
      for (const Triangle& t : args)
        r.draw_filled_triangle(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2, true);
    });
  }
  {
    // The cells made in advance: the M0+ divides in software, and a page's
    // calls would count the divisions once per page.
    struct Cell {
      std::int16_t x, y;
      char c;
    };
    std::vector<Cell> cells;
    for (int i = 0; i < 2000; ++i) {
      cells.push_back({static_cast<std::int16_t>((i % 66) * 6),
                       static_cast<std::int16_t>((i / 66) * 8), static_cast<char>(32 + i % 95)});
    }
    paged("W10", [&](R& r) {
      for (const Cell& cell : cells) r.draw_char_vcol(cell.x, cell.y, cell.c);
    });
  }
  paged("W11", [](R& r) {
    for (int i = 0; i < 200; ++i) r.draw_line(-100000, (i * 3) / 2, 100000, (i * 3) / 2 + 1, true);
  });
  paged("W11c", [](R& r) {
    for (int i = 0; i < 200; ++i) r.draw_line(0, (i * 3) / 2, 399, (i * 3) / 2 + 1, true);
  });
  paged("W12", [](R& r) { r.draw_filled_circle(200, 150, 30000, true); });
  {
    const auto args = rounded_rectangles();
    paged("W13", [&](R& r) {
      for (const RoundedRectangle& q : args)
        r.draw_rounded_rectangle(q.x, q.y, q.w, q.h, q.r, true);
    });
  }
}

// The call under measurement, made in advance: a call of tests/calls.h, or
// one of text in a proportional font, which those do not make.
const calls::Call* measured;
void (*measured_text)();
std::uint8_t* entry_sp;

constexpr std::uint32_t paint = 0xA5C3E1F0u;

// Flattened, so that the dispatch to the operation is part of this frame,
// which is made before the stack pointer is read: only the operation's own
// stack (its return address included) lies below entry_sp.
[[gnu::noinline, gnu::flatten]] void call_measured() {
  entry_sp = board::stack_pointer();
  if (measured != nullptr) calls::apply(*measured, renderer);
  if (measured_text != nullptr) measured_text();
  asm volatile("" ::: "memory");  // no tail call: the operation runs below this frame
}

// Bytes of stack below the entry of call_measured that the call used.
int stack_of(const calls::Call* call) {
  measured = call;
  auto* low = reinterpret_cast<std::uint32_t*>(board::stack_limit());
  auto* high = reinterpret_cast<std::uint32_t*>(board::stack_pointer() - 64);
  for (std::uint32_t* p = low; p < high; ++p) *p = paint;
  call_measured();
  std::uint32_t* p = low;
  while (p < high && *p == paint) ++p;
  return static_cast<int>(entry_sp - reinterpret_cast<std::uint8_t*>(p));
}

// The drawing operations whose stack is measured, in the order printed.
struct Measured {
  calls::Kind kind;
  const char* name;
};
constexpr Measured measured_kinds[] = {
    {calls::Kind::set_pixel, "set_pixel"},
    {calls::Kind::draw_bitmap, "draw_bitmap"},
    {calls::Kind::draw_line, "draw_line"},
    {calls::Kind::draw_rectangle, "draw_rectangle"},
    {calls::Kind::draw_filled_rectangle, "draw_filled_rectangle"},
    {calls::Kind::draw_rounded_rectangle, "draw_rounded_rectangle"},
    {calls::Kind::draw_corner_arc, "draw_corner_arc"},
    {calls::Kind::draw_circle, "draw_circle"},
    {calls::Kind::draw_filled_circle, "draw_filled_circle"},
    {calls::Kind::draw_ellipse, "draw_ellipse"},
    {calls::Kind::draw_filled_ellipse, "draw_filled_ellipse"},
    {calls::Kind::draw_arc, "draw_arc"},
    {calls::Kind::draw_triangle, "draw_triangle"},
    {calls::Kind::draw_filled_triangle, "draw_filled_triangle"},
    {calls::Kind::draw_polygon, "draw_polygon"},
    {calls::Kind::draw_filled_polygon, "draw_filled_polygon"},
    {calls::Kind::draw_char_vcol, "draw_char_vcol"},
    {calls::Kind::draw_string, "draw_string"},
    {calls::Kind::draw_char_scaled, "draw_char_scaled"},
    {calls::Kind::draw_string_scaled, "draw_string_scaled"},
    {calls::Kind::invert_buffer, "invert_buffer"},
    {calls::Kind::clear_buffer, "clear_buffer"},
};

// Calls whose geometry takes each shape's deepest paths, which random
// arguments seldom meet: huge shapes whose edges cross the buffer far from
// their centres (the clipped walks start in mid-octant and take 64-bit
// square roots), lines and triangles from one end of int to the other,
// long flat edges and large glyphs, which go down to the row writer.
struct DeepCall {
  calls::Kind kind;
  int a[6];
  const char* text = nullptr;
  int point_count = 0;  // polygons: the first point_count points of `points`
  std::pair<int, int> points[4] = {};
};
constexpr int big = 1000000000;
constexpr DeepCall deep_calls[] = {
    {calls::Kind::draw_line, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
    {calls::Kind::draw_line, {INT_MIN, 0, INT_MAX, 299}},
    {calls::Kind::draw_rounded_rectangle, {-2 * big, -2 * big, INT_MAX, INT_MAX, big}},
    {calls::Kind::draw_rounded_rectangle, {-big + 200, 150, 2 * big, 2 * big - 1, big}},
    {calls::Kind::draw_rounded_rectangle, {100, -500, 200, 600, 100}},
    {calls::Kind::draw_corner_arc, {200, 150 + big, big, 1}},
    {calls::Kind::draw_corner_arc, {-big, -big, INT_MAX, 0}},
    {calls::Kind::draw_circle, {200, 150 + big, big}},
    {calls::Kind::draw_circle, {200, 150, INT_MAX}},
    {calls::Kind::draw_circle, {INT_MIN + 1, 150, INT_MAX}},
    {calls::Kind::draw_filled_circle, {200, 150, INT_MAX}},
    {calls::Kind::draw_filled_circle, {200, 150 + big, big}},
    {calls::Kind::draw_ellipse, {200, 150 + big, big, big}},
    {calls::Kind::draw_ellipse, {200, 150, INT_MAX, 1}},
    {calls::Kind::draw_filled_ellipse, {200, 150, INT_MAX, INT_MAX}},
    {calls::Kind::draw_filled_ellipse, {200, 150 + big, big, big}},
    {calls::Kind::draw_arc, {200, 150 + big, big, 1, 0}},
    {calls::Kind::draw_arc, {200, 150, INT_MAX, 10, 350}},
    {calls::Kind::draw_line, {-5, 10, 500, 10}},
    {calls::Kind::draw_triangle, {INT_MIN, INT_MIN, INT_MAX, 150, 0, INT_MAX}},
    {calls::Kind::draw_triangle, {-1000, 100, 1400, 100, 200, 250}},
    {calls::Kind::draw_polygon, {}, nullptr, 4, {{-1000, 100}, {1400, 100}, {200, 250}, {0, 0}}},
    {calls::Kind::draw_filled_polygon,
     {},
     nullptr,
     4,
     {{-1000, 100}, {1400, 100}, {200, 250}, {0, 0}}},
    {calls::Kind::draw_char_scaled, {10, 10, 'W', 30}},
    {calls::Kind::draw_string_scaled, {-50, 10, 40, 2}, "WM"},
    {calls::Kind::draw_filled_triangle, {INT_MIN, INT_MIN, INT_MAX, 150, 0, INT_MAX}},
    {calls::Kind::draw_filled_triangle, {0, -2 * big, 400, 299, -400, 299}},
};

// The deepest stack of the calls above of one kind, with and without a
// clip rectangle.
int deepest_of_deep_calls(calls::Kind kind) {
  int deepest = 0;
  for (const DeepCall& d : deep_calls) {
    if (d.kind != kind) continue;
    calls::Call call;
    call.kind = kind;
    call.flag = true;
    for (int i = 0; i < 6; ++i) call.a[i] = d.a[i];
    if (d.text != nullptr) call.text = d.text;
    call.points.assign(d.points, d.points + d.point_count);
    for (int clipped = 0; clipped < 2; ++clipped) {
      renderer.reset_clip_rect();
      if (clipped != 0) renderer.set_clip_rect(50, 40, 300, 200);
      const int depth = stack_of(&call);
      if (depth > deepest) deepest = depth;
    }
  }
  renderer.reset_clip_rect();
  return deepest;
}

// Text in proportional fonts: every way of writing glyph bitmaps, glyphs
// across the buffer's edges, long lines broken in boxes, ill-formed UTF-8.
using TextCall = void (*)();
struct MeasuredText {
  const char* name;
  TextCall calls[4];
};
const char* const long_text =
    "A line of text long enough to be broken in a box, with some words longer than the box "
    "is wide: Unbreakablewordthatgoesonandon; \xC3\xA9\xE2\x82\xAC\xFF\xED\xA0\x80\n\nThe end.";
const MeasuredText measured_texts[] = {
    {"draw_text",
     {[] { mono::draw_text(renderer, -20, 60, "ABC ABC \xFF?", test_fonts::blocks); },
      [] { mono::draw_text(renderer, 5, 295, long_text, test_fonts::sans, false); },
      [] { mono::draw_text(renderer, INT_MAX - 30, INT_MIN, "ACB", test_fonts::blocks); },
      [] { mono::draw_text(renderer, 380, 5, long_text, test_fonts::small); }}},
    {"draw_text_box",
     {[] {
        mono::draw_text_box(renderer, 10, 10, 150, 280, long_text, test_fonts::sans,
                            mono::Align::middle, mono::Align::end);
      },
      [] {
        mono::draw_text_box(renderer, -30, -30, 90, 400, "ABC AB CAB C", test_fonts::blocks,
                            mono::Align::end, mono::Align::middle);
      },
      [] {
        mono::draw_text_box(renderer, INT_MIN, INT_MIN, INT_MAX, INT_MAX, long_text,
                            test_fonts::small, mono::Align::start, mono::Align::start);
      },
      [] {
        mono::draw_text_box(renderer, 200, 100, 30, 60, long_text, test_fonts::small,
                            mono::Align::middle, mono::Align::middle, false);
      }}},
    {"measure_text",
     {[] { mono::measure_text(long_text, test_fonts::sans); },
      [] { mono::measure_text("ABC\xFF", test_fonts::blocks); }, [] {}, [] {}}},
};

// The deepest stack of a text operation's calls, with and without a clip
// rectangle.
int deepest_of_texts(const MeasuredText& m) {
  int deepest = 0;
  for (TextCall call : m.calls) {
    for (int clipped = 0; clipped < 2; ++clipped) {
      renderer.reset_clip_rect();
      if (clipped != 0) renderer.set_clip_rect(50, 40, 300, 200);
      measured_text = call;
      const int depth = stack_of(nullptr);
      measured_text = nullptr;
      if (depth > deepest) deepest = depth;
    }
  }
  renderer.reset_clip_rect();
  return deepest;
}

// panel::stream in every layout over the whole frame, parts of it and
// rectangles at the edges of int, into a sink that adds the bytes up.
mono::panel::Layout stream_layout;
const int* stream_rect;
volatile std::uint32_t stream_sum;
int deepest_of_streams() {
  static constexpr int rects[][4] = {{0, 0, INT_MAX, INT_MAX},
                                     {13, 7, 200, 100},
                                     {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                                     {-5, 290, INT_MAX, INT_MAX}};
  measured_text = [] {
    mono::panel::stream(frame, workloads::width, workloads::height, stream_layout, stream_rect[0],
                        stream_rect[1], stream_rect[2], stream_rect[3],
                        [](const std::uint8_t* bytes, std::size_t count) {
                          std::uint32_t sum = stream_sum;
                          for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
                          stream_sum = sum;
                        });
  };
  int deepest = 0;
  for (int l = 0; l < 24; ++l) {
    stream_layout = {static_cast<mono::panel::Order>(l / 8),
                     static_cast<mono::panel::Rotation>(l / 2 % 4), l % 2 == 1};
    for (const auto& r : rects) {
      stream_rect = r;
      deepest = std::max(deepest, stack_of(nullptr));
    }
  }
  measured_text = nullptr;
  return deepest;
}

void run_stacks(const char* label) {
  // What the measuring calls take themselves.
  const int own = stack_of(nullptr);
  constexpr int calls_per_range = 150;
  for (const Measured& m : measured_kinds) {
    int deepest = 0;
    for (int i = 0; i < 2 * calls_per_range; ++i) {
      calls::Random random(static_cast<std::uint64_t>(7000 + i));
      const calls::Call call =
          sequences::random_call(random, workloads::width, workloads::height,
                                 static_cast<int>(m.kind), i >= calls_per_range);
      renderer.reset_clip_rect();
      if (i % 3 == 1) {
        const int x = random.range(-50, 300), y = random.range(-50, 200);
        const int w = random.range(0, 300), h = random.range(0, 300);
        renderer.set_clip_rect(x, y, w, h);
      }
      const int depth = stack_of(&call);
      if (depth > deepest) deepest = depth;
    }
    deepest = std::max(deepest, deepest_of_deep_calls(m.kind));
    std::printf("%s %s %d\n", label, m.name, deepest - own);
  }
  for (const MeasuredText& m : measured_texts) {
    std::printf("%s %s %d\n", label, m.name, deepest_of_texts(m) - own);
  }
  std::printf("%s panel_stream %d\n", label, deepest_of_streams() - own);
  renderer.reset_clip_rect();
}

}  // namespace

int main() {
  board::start_timer();
  run_workloads();
  run_stacks("stack");
  run_paged_workloads();
  // The same calls on a renderer of the page of rows 144 .. 151.
  const LowLevelRenderer full = renderer;
  renderer = LowLevelRenderer(page, workloads::width, workloads::height, 144, page_rows);
  run_stacks("page-stack");
  renderer = full;
  std::printf("end\n");
  return 0;
}
