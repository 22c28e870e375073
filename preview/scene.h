// The interface between the preview and a scene: your own drawing code,
// built as a shared library (mono_add_scene in CMake) and shown live by
//
//   mono-preview --scene path/to/your_scene.so
//
// A scene defines mono_scene_draw and, if it wants them, any of the other
// functions below; the preview looks them up by name. They are called from
// one thread, one at a time, in a process of their own, so a scene that
// crashes or hangs does not take the window with it.
#pragma once

#include "preview/panel/refresh.h"
#include "renderer/low_level_renderer.h"

// The version of this interface. mono_add_scene compiles it into every
// scene as mono_scene_abi_version; a scene built for another version is
// refused with a message saying so. Optional functions added later leave it
// as it is: the preview looks each up by name, a scene that lacks one gets
// what the preview does without it, and a preview that does not know one
// does not call it. It changes only when a function's form or meaning does.
#define MONO_SCENE_ABI_VERSION 1

#define MONO_SCENE_EXPORT __attribute__((visibility("default")))

// Keys passed to mono_scene_key: printable keys as their lower-case ASCII
// character ('a' to 'z', '0' to '9', ' ', and the punctuation keys), the
// others as these codes. Escape closes the window and is not passed on.
enum MonoSceneKey {
  mono_key_backspace = 8,
  mono_key_tab = 9,
  mono_key_enter = 13,
  mono_key_delete = 127,
  mono_key_left = 0x100,
  mono_key_right,
  mono_key_up,
  mono_key_down,
  mono_key_home,
  mono_key_end,
  mono_key_page_up,
  mono_key_page_down,
  mono_key_insert,
  mono_key_shift,
  mono_key_control,
  mono_key_alt,
  mono_key_f1 = 0x200,  // F1 to F15 are mono_key_f1 + 0 to 14
};

// Mouse buttons passed to mono_scene_click.
enum MonoSceneButton { mono_button_left = 0, mono_button_right = 1, mono_button_middle = 2 };

extern "C" {

// Required. Draws frame `tick` (1 for the first, one more every tick period)
// into a frame buffer that has been cleared just before; `renderer` is fresh
// for each call (default font, no clip rectangle). The same tick can be drawn
// again, e.g. after input.
MONO_SCENE_EXPORT void mono_scene_draw(LowLevelRenderer& renderer, int tick);

// Optional. Receives every line typed on the terminal, after the preview
// has printed it as "Command entered: <line>"; the frame is drawn again
// right after.
MONO_SCENE_EXPORT void mono_scene_command(const char* line);

// Optional. A key pressed (`pressed` true) or released in the window; the
// frame is drawn again right after.
MONO_SCENE_EXPORT void mono_scene_key(int key, bool pressed);

// Optional. A mouse button pressed over the display, at display pixel
// (x, y) whatever the window's scale; the frame is drawn again right after.
MONO_SCENE_EXPORT void mono_scene_click(int x, int y, int button);

// Optional. The display's size in pixels, from 1 x 1 to 2048 x 2048; 400 x
// 300 when the scene does not define it. Asked once, when the scene loads.
MONO_SCENE_EXPORT void mono_scene_size(int* width, int* height);

// Optional, with an e-paper panel (mono-preview --panel): chooses how the
// panel is refreshed after mono_scene_draw has drawn frame `tick`, which the
// preview calls it for every time. *what holds the refresh the preview
// would make on its own; the scene returns the kind it wants and, for a
// partial refresh, leaves the rectangle in *what (see
// preview/panel/refresh.h). Without it the preview makes its own choice.
MONO_SCENE_EXPORT int mono_scene_refresh(int tick, MonoRefresh* what);

// Optional, with a panel that has an accent colour (red or yellow): draws
// the accent plane of frame `tick`, right after mono_scene_draw, into a
// second buffer of the display's size cleared just before; a set pixel is
// the accent colour, over whatever the frame has there. Not called for a
// black-and-white panel, nor without a panel.
MONO_SCENE_EXPORT void mono_scene_draw_accent(LowLevelRenderer& renderer, int tick);

// Defined by mono_add_scene: MONO_SCENE_ABI_VERSION as the scene was built.
MONO_SCENE_EXPORT extern const int mono_scene_abi_version;
}
