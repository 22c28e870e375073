/*
 * Resolves the window module's path, loads it with dlopen and passes the options to the entry
 * point found by name.
 */
#include "emulator/window_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "preview/scene/helper_files.h"

namespace emulator {

// Two levels expand MONO_WINDOW_ENTRY before quoting it, so dlsym looks up "mono_emulator_window".
#define MONO_STRINGIFY_(x) #x
#define MONO_STRINGIFY(x) MONO_STRINGIFY_(x)

int run_window_module(const Options& options) {
  const std::string path = preview::helper_path(preview::window_module_name);
  // RTLD_NOW makes an unresolved function fail here, with a message, not at its first call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "mono-preview: cannot load the window module: %s\n", dlerror());
    return 1;
  }
  auto entry = reinterpret_cast<WindowEntry>(dlsym(module, MONO_STRINGIFY(MONO_WINDOW_ENTRY)));
  if (entry == nullptr) {
    std::fprintf(stderr, "mono-preview: %s has no window entry point\n", path.c_str());
    return 1;
  }
  // The module stays loaded: the window library's exit handlers live in it.
  return entry(options);
}

}  // namespace emulator
