// Scenes for the tests of the scene host, one source built several ways:
//   SCENE_PATTERN n    what it draws (a different picture for each n)
//   SCENE_FAULT        how it fails on the third frame it draws:
//                      1 segmentation fault, 2 abort, 3 exception, 4 a 5 s sleep;
//                      or 5: throws an int from mono_scene_command
//   SCENE_NO_DRAW      leaves out mono_scene_draw
//   SCENE_ABI_VERSION  claims this interface version (built without mono_add_scene)
//   SCENE_WIDTH, SCENE_HEIGHT  the display size it asks for (else the default)
//   SCENE_DIAGONALS    also draws both diagonals of that size, which cross the
//                      whole display
//   SCENE_TICKING      also draws a 40 x 40 square at (40, 120) on odd ticks
//                      and at (240, 120) on even ones, and a 5 x 5 mark
//                      centred on the pixel last clicked
//   SCENE_REFRESH n    chooses the panel's refreshes (mono_scene_refresh): the
//                      preview's own choice on tick 1, and after it
//                      1 a partial refresh of the left half only,
//                      2 kind 77, which is no kind,
//                      3 a partial refresh of a rectangle far larger than any
//                        panel, from (-1000000000, -1000000000),
//                      4 the preview's own choice, printing it on standard
//                        output as "offer <tick>: <kind> <x> <y> <w> <h>",
//                      5 the preview's own choice, and an exception on tick 3
//   SCENE_ACCENT       draws a 40 x 30 accent block at (300, 20)
//                      (mono_scene_draw_accent)
#include <sys/mman.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "preview/scene.h"

#ifndef SCENE_PATTERN
#define SCENE_PATTERN 1
#endif
#ifndef SCENE_FAULT
#define SCENE_FAULT 0
#endif

#ifdef SCENE_ABI_VERSION
extern "C" const int mono_scene_abi_version = SCENE_ABI_VERSION;
#endif

#ifndef SCENE_NO_DRAW
// The functions that fail have names of their own, out of line, for the
// backtraces: one of internal linkage, one of external. The tests find the
// lines that fail by their comments.
namespace {
int frames_drawn = 0;
[[maybe_unused]] int clicked_x = -1;
[[maybe_unused]] int clicked_y = -1;

// A real access fault, not one a sanitizer would catch first.
__attribute__((noinline)) void write_to_a_locked_page(int tick) {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  static_cast<volatile int*>(page)[0] = tick;  // segfault here
}
}  // namespace

__attribute__((noinline)) void give_up_on_the_frame(int tick) {
  if (tick > 0) std::abort();  // abort here
}

extern "C" void mono_scene_draw(LowLevelRenderer& renderer, int tick) {
  if (++frames_drawn == 3) {
    switch (SCENE_FAULT) {
      case 1:
        write_to_a_locked_page(tick);
        break;
      case 2:
        give_up_on_the_frame(tick);
        break;
      case 3:
        throw std::runtime_error("the third frame");
      case 4:
        std::this_thread::sleep_for(std::chrono::seconds(5));
        break;
      default:
        break;
    }
  }
  renderer.draw_filled_rectangle(20 * SCENE_PATTERN, 10, 60, 40, true);
  renderer.draw_circle(200, 150, 10 * SCENE_PATTERN, true);
  renderer.draw_string(10, 280, "pattern " + std::to_string(SCENE_PATTERN), 1);
#ifdef SCENE_DIAGONALS
  renderer.draw_line(0, 0, SCENE_WIDTH - 1, SCENE_HEIGHT - 1, true);
  renderer.draw_line(SCENE_WIDTH - 1, 0, 0, SCENE_HEIGHT - 1, true);
#endif
#ifdef SCENE_TICKING
  renderer.draw_filled_rectangle(tick % 2 == 1 ? 40 : 240, 120, 40, 40, true);
  if (clicked_x >= 0) renderer.draw_filled_rectangle(clicked_x - 2, clicked_y - 2, 5, 5, true);
#endif
}
#endif

#ifdef SCENE_TICKING
extern "C" void mono_scene_click(int x, int y, int) {
  clicked_x = x;
  clicked_y = y;
}
#endif

#ifdef SCENE_REFRESH
extern "C" int mono_scene_refresh(int tick, MonoRefresh* what) {
  if (SCENE_REFRESH == 4) {
    std::printf("offer %d: %d %d %d %d %d\n", tick, what->kind, what->x, what->y, what->w, what->h);
  }
  if (SCENE_REFRESH == 5 && tick == 3) throw std::runtime_error("no refresh today");
  if (tick == 1 || SCENE_REFRESH >= 4) return what->kind;
  switch (SCENE_REFRESH) {
    case 1:
      *what = {mono_refresh_partial, 0, 0, 200, 300};
      return mono_refresh_partial;
    case 2:
      return 77;
    default:
      *what = {mono_refresh_partial, -1000000000, -1000000000, INT_MAX, INT_MAX};
      return mono_refresh_partial;
  }
}
#endif

#ifdef SCENE_ACCENT
extern "C" void mono_scene_draw_accent(LowLevelRenderer& renderer, int) {
  renderer.draw_filled_rectangle(300, 20, 40, 30, true);
}
#endif

extern "C" void mono_scene_command(const char*) {
  if (SCENE_FAULT == 5) throw 5;
}

#ifdef SCENE_WIDTH
extern "C" void mono_scene_size(int* width, int* height) {
  *width = SCENE_WIDTH;
  *height = SCENE_HEIGHT;
}
#endif
