// The renderer as an Arduino and PlatformIO library: a sketch includes this
// header, by which the tools find the library, and draws with
// LowLevelRenderer into a buffer of its own (renderer/low_level_renderer.h),
// in the built-in 6 x 8 fonts and the proportional ones (assets/fonts.h,
// renderer/font.h), or a page of rows at a time with mono::for_each_page
// (renderer/pages.h), and sends it to the panel with mono::panel::stream
// (renderer/panel_output.h). The built-in picture is "assets/epd_bitmap.h".
#pragma once

// The library's sources are C++20. The Arduino tools compile them with the
// language standard of the board's core, the sketch's, which must therefore
// be C++20 (GCC 11 or later with -std=gnu++20). PlatformIO and ESP-IDF
// compile them as C++20 whatever their project uses (library.json, the
// component's CMakeLists.txt), and the headers themselves need no more than
// C++17: there this header asks for nothing.
#if defined(ARDUINO) && !defined(PLATFORMIO) && __cplusplus < 202002L
#error "MonoPreview needs C++20: a board core whose GCC (11 or later) builds with -std=gnu++20"
#endif

#include "assets/fonts.h"
#include "renderer/font.h"
#include "renderer/low_level_renderer.h"
#include "renderer/pages.h"
#include "renderer/panel_output.h"
