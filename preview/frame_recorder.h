// A recording of frames as shown (theme, scale, grid) into an animated GIF,
// one frame per tick, for the window and headless runs alike.
#pragma once

#include <cstdint>
#include <string>

#include "preview/gif_recording.h"
#include "preview/shown_frame.h"

namespace preview {

class FrameRecorder {
 public:
  // Starts recording frames of width x height display pixels to `path`.
  // False, with `error` set, when the file cannot be created.
  bool start(const std::string& path, int width, int height, const Look& look, std::string& error);
  bool recording() const { return gif_.is_open(); }

  // Adds a frame of width x height display pixels shown for `duration_ms`.
  // False, with error() set, when it cannot be written or its size is not
  // the recording's; the recording then stops.
  bool add(const std::uint8_t* bits, int width, int height, int duration_ms);
  // The same for a frame already expanded by `shown`.
  bool add(ShownFrame& shown, int duration_ms);

  // Finishes the file; false, with error() set, when any write failed.
  bool finish();
  const std::string& error() const { return error_; }

 private:
  GifRecording gif_;
  ShownFrame shown_{0, 0, {}};
  int width_ = 0;
  int height_ = 0;
  std::string error_;
};

}  // namespace preview
