/*
 * Locates companion files from the running executable's own path, trying its folder first and a
 * folder relative to it second.
 */
#include "preview/scene/helper_files.h"

#include <limits.h>
#include <unistd.h>

#ifndef MONO_HELPERS_FROM_BIN
#define MONO_HELPERS_FROM_BIN "../libexec/mono-preview"
#endif

namespace preview {

std::string program_dir() {
  char self[PATH_MAX];
  // readlink writes no terminating zero, so the length it returns builds the string.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  std::string dir(self, static_cast<std::size_t>(n));
  const std::size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/prog" keeps its slash and gives "/".
  dir.erase(slash == 0 ? 1 : slash);
  return dir;
}

std::string helper_path(const std::string& name) {
  const std::string dir = program_dir();
  const std::string beside = dir + "/" + name;
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return dir + "/" MONO_HELPERS_FROM_BIN "/" + name;
}

}  // namespace preview
