#include "preview/scene/scene_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace preview {

namespace {

// The start of the file at `path` (up to `capacity` - 1 bytes), as a
// string; empty when it cannot be read.
std::string read_small_file(const std::string& path, std::size_t capacity) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text(capacity, '\0');
  std::size_t used = 0;
  ssize_t n;
  while (used < capacity - 1 && (n = read(fd, text.data() + used, capacity - 1 - used)) > 0) {
    used += static_cast<std::size_t>(n);
  }
  close(fd);
  text.resize(used);
  return text;
}

// Whether `pid` is there and not yet dead (a zombie).
bool alive(pid_t pid) {
  const std::string stat = read_small_file("/proc/" + std::to_string(pid) + "/stat", 512);
  // "pid (name) S ...": the name may hold anything, so the state follows the last ')'.
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos || end + 2 >= stat.size()) return false;
  const char state = stat[end + 2];
  return state != 'Z' && state != 'X';
}

}  // namespace

std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return children;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const std::string list = read_small_file(tasks + "/" + entry->d_name + "/children", 64 * 1024);
    const char* c = list.c_str();
    while (*c != '\0') {
      char* end = nullptr;
      const long child = std::strtol(c, &end, 10);
      if (end == c) break;
      if (child > 0) children.push_back(static_cast<pid_t>(child));
      c = end;
    }
  }
  closedir(dir);
  return children;
}

void end_descendants(pid_t root) {
  constexpr int max_looks = 200;
  constexpr std::size_t max_found = 100000;
  for (int look = 0; look < max_looks; ++look) {
    std::vector<pid_t> found{root};
    for (std::size_t i = 0; i < found.size() && found.size() < max_found; ++i) {
      for (const pid_t child : children_of(found[i])) {
        // Killed before its children are looked up: it starts no more,
        // and those it leaves come back to a subreaper `root`.
        kill(child, SIGKILL);
        found.push_back(child);
      }
    }
    bool any_alive = false;
    for (std::size_t i = 1; i < found.size() && !any_alive; ++i) any_alive = alive(found[i]);
    if (!any_alive) return;
    // Time for the killed to die, and for their children to come back.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

}  // namespace preview
