#include "emulator/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace emulator {

namespace {

#define MONO_STRINGIFY_(x) #x
#define MONO_STRINGIFY(x) MONO_STRINGIFY_(x)

std::string module_path() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = ".";
  if (n > 0) {
    dir.assign(self, static_cast<std::size_t>(n));
    dir.erase(dir.rfind('/'));
  }
  return dir + "/emulator_window.so";
}

}  // namespace

int run_window_module(const Options& options) {
  const std::string path = module_path();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "emulator: cannot load the window module: %s\n", dlerror());
    return 1;
  }
  auto entry = reinterpret_cast<WindowEntry>(dlsym(module, MONO_STRINGIFY(MONO_WINDOW_ENTRY)));
  if (entry == nullptr) {
    std::fprintf(stderr, "emulator: %s has no window entry point\n", path.c_str());
    return 1;
  }
  // The module stays loaded: the window library's exit handlers live in it.
  return entry(options);
}

}  // namespace emulator
