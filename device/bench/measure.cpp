// Runs on the emulated board under QEMU's -icount shift=0 and prints
//   workload <name> <instructions>   for the standard workloads W1 .. W13
//   stack <operation> <bytes>        the deepest stack of each operation
// Instructions are timer ticks of the board's 25 MHz clock times 40 (one
// instruction is 1 ns of virtual time); a workload's arguments are made
// before its timed loop. The stack is measured by painting it: fill the
// unused stack with a pattern, call, and find the lowest word that changed;
// each operation over a few hundred calls of every shape of argument, below
// the frame of its caller (whose stack arguments are not counted).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bench/workloads.h"
#include "device/board/board.h"
#include "device/tests/sequences.h"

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
  r.draw_filled_rectangle(0, 0, 400, 300, true);
  stop("W2");

  start();
  for (int y = 0; y < 300; ++y) r.draw_line(0, y, 399, y, true);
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
}

// The call under measurement, prepared in advance.
const sequences::Call* measured;
sequences::Prepared measured_arguments;
std::uint8_t* entry_sp;

constexpr std::uint32_t paint = 0xA5C3E1F0u;

[[gnu::noinline]] void call_measured() {
  entry_sp = board::stack_pointer();
  sequences::apply(*measured, measured_arguments, renderer);
}

// Bytes of stack below the entry of call_measured that the call used.
int stack_of(const sequences::Call& call) {
  measured = &call;
  sequences::prepare(call, measured_arguments);
  auto* low = reinterpret_cast<std::uint32_t*>(board::stack_limit());
  auto* high = reinterpret_cast<std::uint32_t*>(board::stack_pointer() - 64);
  for (std::uint32_t* p = low; p < high; ++p) *p = paint;
  call_measured();
  std::uint32_t* p = low;
  while (p < high && *p == paint) ++p;
  return static_cast<int>(entry_sp - reinterpret_cast<std::uint8_t*>(p));
}

// The drawing calls whose stack is measured, in the order printed.
constexpr sequences::Kind measured_kinds[] = {
    sequences::Kind::set_pixel,
    sequences::Kind::draw_bitmap,
    sequences::Kind::draw_line,
    sequences::Kind::draw_rectangle,
    sequences::Kind::draw_filled_rectangle,
    sequences::Kind::draw_rounded_rectangle,
    sequences::Kind::draw_corner_arc,
    sequences::Kind::draw_circle,
    sequences::Kind::draw_filled_circle,
    sequences::Kind::draw_ellipse,
    sequences::Kind::draw_filled_ellipse,
    sequences::Kind::draw_arc,
    sequences::Kind::draw_triangle,
    sequences::Kind::draw_filled_triangle,
    sequences::Kind::draw_polygon,
    sequences::Kind::draw_filled_polygon,
    sequences::Kind::draw_char_vcol,
    sequences::Kind::draw_string,
    sequences::Kind::draw_c_string,
    sequences::Kind::draw_char_scaled,
    sequences::Kind::draw_string_scaled,
    sequences::Kind::invert_buffer,
    sequences::Kind::clear_buffer,
};

void run_stacks() {
  // What the measuring calls take themselves: a call of no operation.
  sequences::Call nothing;
  nothing.kind = sequences::Kind::count;
  const int own = stack_of(nothing);
  constexpr int calls_per_range = 150;
  for (const sequences::Kind kind : measured_kinds) {
    int deepest = 0;
    for (int i = 0; i < 2 * calls_per_range; ++i) {
      const auto range = i < calls_per_range ? sequences::Range::near : sequences::Range::extreme;
      sequences::Random random(static_cast<std::uint32_t>(7000 + i));
      const sequences::Call call =
          sequences::random_call(random, workloads::width, workloads::height, range, kind);
      renderer.reset_clip_rect();
      if (i % 3 == 1)
        renderer.set_clip_rect(random.range(-50, 300), random.range(-50, 200), random.range(0, 300),
                               random.range(0, 300));
      const int depth = stack_of(call);
      if (depth > deepest) deepest = depth;
    }
    std::printf("stack %s %d\n", sequences::name(kind), deepest - own);
  }
  renderer.reset_clip_rect();
}

}  // namespace

int main() {
  board::start_timer();
  run_workloads();
  run_stacks();
  std::printf("end\n");
  return 0;
}
