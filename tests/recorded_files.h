// What the emulator leaves of the files it writes: the temporary names of
// those not finished, and the line that tells where a recording went.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/gif_decode.h"

namespace recorded_files {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The names of the entries of `dir`.
inline std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename());
  }
  return names;
}

// The names in `dir` that the emulator gives the files it is writing.
inline std::vector<std::string> temporaries_in(const std::filesystem::path& dir) {
  const std::string suffix = ".mono-tmp";
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      names.push_back(name);
    }
  }
  return names;
}

// N in the line "mono-preview: recorded N frames to FILE" of `out`; -1 when
// there is no such line.
inline int recorded_frames(const std::string& out, const std::string& file) {
  const std::string head = "mono-preview: recorded ";
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(head, 0) != 0) continue;
    const int frames = std::atoi(line.c_str() + head.size());
    if (line == head + std::to_string(frames) + (frames == 1 ? " frame to " : " frames to ") + file)
      return frames;
  }
  return -1;
}

// The animation's length in hundredths of a second.
inline int total_delay(const gif_decode::Animation& animation) {
  int total = 0;
  for (int delay : animation.delays) total += delay;
  return total;
}

}  // namespace recorded_files
