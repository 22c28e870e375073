// The names of the variables the converter's headers declare.
//
// A header declares NAME (and a bitmap's NAME_width and NAME_height too, and
// NAME_accent with an accent plane) in the global namespace of every file
// that includes it, beside the renderer's header, the C and C++ standard
// libraries and whatever else that file includes. So a name must not only be
// an identifier: it must be none of the names those already take there.
#pragma once

#include <string>
#include <string_view>

namespace convert {

// Why `name` cannot name a header's variables, or empty when it can. Refused:
// - anything but ASCII letters, digits and '_' starting with a letter;
// - reserved identifiers: a leading '_', or "__" anywhere, also in
//   NAME_width (a name that ends in '_');
// - keywords of C++20 (alternative tokens such as `and` included) and of C
//   (`restrict`, `_Bool`, `typeof`, ...), and `final`, `override`,
//   `import` and `module`;
// - `main` and `std`, and `linux`, `unix`, `i386` and `NDEBUG`, which
//   compilers and builds define as macros;
// - the names of the renderer's installed headers (LowLevelRenderer, the
//   built-in fonts, the scene interface);
// - every name that the C library headers, as glibc declares them through
//   the C++ standard headers, put in the global namespace: functions,
//   objects, types and macros of <cstdlib>, <cstdio>, <cstring>, <cmath>
//   (with the f, l, f32, ... variants of each), <ctime>, <csignal>,
//   <cctype>, <cstdint>, <cstddef>, <cerrno>, <climits>, ... and the POSIX
//   ones they bring with them, like `random`, `select`, `index` and those of
//   <unistd.h> and <fcntl.h> (`read`, `write`, `open`, `close`, `sleep`).
std::string name_problem(std::string_view name);

// A name from a file's name: its stem with every other character turned into
// '_', without leading, trailing or doubled '_'. Bitmaps get "image_" in
// front when that is refused by name_problem (4k.png: image_4k, exit.png:
// image_exit). Fonts are "font_" and the stem, unless the stem starts with
// "font_" already, and get another "font_" in front when that is refused
// (5x5.bdf: font_font_5x5, not the built-in font_5x5); the stem of a
// gzipped font is that of its name without ".gz" (helvR12.pcf.gz:
// font_helvR12).
std::string default_name(std::string_view path, bool font);

}  // namespace convert
