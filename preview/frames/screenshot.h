// Screenshots of the window: the frame as shown, saved in the current
// directory under the time it was taken.
#pragma once

#include <ctime>
#include <string>

#include "preview/frames/shown_frame.h"

namespace preview {

// "screenshot-YYYYMMDD-HHMMSS.png" for `when` in local time; with `attempt`
// above 1, "screenshot-YYYYMMDD-HHMMSS-2.png" and so on, for a second
// screenshot within the same second.
std::string screenshot_name(std::time_t when, int attempt = 1);

// Saves `shown` as a new screenshot in the current directory, never over an
// existing file. Returns the file's absolute path, or an empty string with
// `error` set.
std::string save_screenshot(ShownFrame& shown, std::string& error);

}  // namespace preview
