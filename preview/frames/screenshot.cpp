#include "preview/frames/screenshot.h"

#include <sys/stat.h>

#include <filesystem>

#include "preview/frames/output_file.h"

namespace preview {

std::string screenshot_name(std::time_t when, int attempt) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = std::string("screenshot-") + stamp;
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + ".png";
}

namespace {

bool taken(const std::string& name) {
  struct stat ignored {};
  return lstat(name.c_str(), &ignored) == 0;
}

}  // namespace

std::string save_screenshot(ShownFrame& shown, std::string& error) {
  remove_stale_temporaries(".");
  const std::time_t now = std::time(nullptr);
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::string name = screenshot_name(now, attempt);
    if (taken(name)) continue;
    // Written whole, then given the name only while no file has it: a
    // screenshot never replaces a file. One that took the name meanwhile
    // sends this one on to the next.
    if (shown.write_png(name, error, Existing::keep)) {
      std::error_code ignored;
      return std::filesystem::absolute(name, ignored).string();
    }
    if (!taken(name)) return {};
  }
  error = "cannot write a screenshot: too many in this second";
  return {};
}

}  // namespace preview
