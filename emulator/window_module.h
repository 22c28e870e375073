// The window half of the emulator is a module of its own, loaded only when a
// window is wanted, so that headless runs load nothing of the window system.
#pragma once

#include "emulator/options.h"

namespace emulator {

// The module's entry point: runs the window as the options say and returns
// the exit status.
using WindowEntry = int (*)(const Options& options);
#define MONO_WINDOW_ENTRY mono_emulator_window

// Loads the module beside the running executable and runs it; 1, with one
// line on standard error, when it cannot be loaded.
int run_window_module(const Options& options);

}  // namespace emulator
