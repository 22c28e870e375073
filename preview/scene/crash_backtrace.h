// The scene runner's report of a crash. On a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) the crashing thread's calls,
// innermost first, go to standard error, one a line:
//
//   mono-scene-runner: SIGSEGV; backtrace, innermost call first:
//     #0 draw_ball(LowLevelRenderer&, int) at /home/me/scene/scene.cpp:42
//     #1 mono_scene_draw+0x2c (in scene.so)
//     ... (then the scene runner's own calls)
//
// with file and line where the code has debug information and the function
// from the symbol table where it has none, up to 32 calls; then the signal
// ends the process as it would have, for the host to name. The report needs no heap, so a
// crash inside malloc is reported too.
#pragma once

namespace preview {

// Sets up the backtrace reader and the handlers, on an alternate stack of
// their own (so that a stack overflow is reported too). Call once, early,
// from the main thread; it replaces any handler that was there (a
// sanitizer's).
void install_crash_backtrace();

// Reads where the code of everything loaded now is, and its debug
// information. Call once the scene is loaded and while the file it was
// loaded from still exists; `scene_code` is any of its functions, and its
// frames that have no debug information are shown as in `shown_name`, which
// must live as long as the process.
void prepare_crash_backtrace(const void* scene_code, const char* shown_name);

}  // namespace preview
