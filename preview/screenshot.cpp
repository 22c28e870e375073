/*
 * Saves a shown frame as a PNG in the current directory, under a name made from the local time,
 * and counts up until a name is free.
 */
#include "preview/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace preview {

std::string screenshot_name(std::time_t when, int attempt) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = std::string("screenshot-") + stamp;
  // The first attempt has no number; the second in the same second ends in -2.png.
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + ".png";
}

std::string save_screenshot(ShownFrame& shown, std::string& error) {
  const std::time_t now = std::time(nullptr);
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::string name = screenshot_name(now, attempt);
    // Claims the name first, so that a screenshot never replaces a file.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = "cannot write " + name + ": " + std::strerror(errno);
      return {};
    }
    close(fd);
    if (!shown.write_png(name, error)) return {};
    std::error_code ignored;
    // The error_code form keeps a failed path lookup from throwing once the picture is saved.
    return std::filesystem::absolute(name, ignored).string();
  }
  error = "cannot write a screenshot: too many in this second";
  return {};
}

}  // namespace preview
