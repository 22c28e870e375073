// A recording of frames as shown (theme, scale, grid) into an animated GIF,
// one frame per tick, for the window and headless runs alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "preview/frames/gif_recording.h"
#include "preview/frames/shown_frame.h"

namespace preview {

class FrameRecorder {
 public:
  // Starts recording frames of width x height display pixels to `path`,
  // first removing from its folder the temporary files of writers that are
  // gone (see output_file.h). False, with `error` set, when the file cannot
  // be created.
  bool start(const std::string& path, int width, int height, const Look& look, std::string& error);
  bool recording() const { return gif_.is_open(); }

  // Adds a frame of width x height display pixels shown for `duration_ms`.
  // False, with error() set, when it cannot be written or its size is not
  // the recording's; the recording then stops: after a failed write with no
  // file, after a change of size with the frames before it.
  bool add(const std::uint8_t* bits, int width, int height, int duration_ms);
  // The same for a frame already expanded by `shown`.
  bool add(ShownFrame& shown, int duration_ms);

  // Finishes the file and says in one line on `report` how the recording
  // ended: "mono-preview: recorded N frames to FILE" once the file has its
  // name (N the frames added, FILE the path as given to start), that no file
  // was written when no frame was added, or the error when finishing failed.
  // An error that add() returned is left to its caller to tell. True when
  // nothing failed. Nothing is said when no recording was started.
  bool finish(std::FILE* report);
  const std::string& error() const { return error_; }
  int frames() const { return frames_; }

 private:
  bool end_file();

  GifRecording gif_;
  ShownFrame shown_{0, 0, {}};
  int width_ = 0;
  int height_ = 0;
  std::string path_;  // empty until started
  int frames_ = 0;
  bool complete_ = false;  // the file has its name
  bool told_ = false;      // finish() has said how it ended
  std::string error_;
};

}  // namespace preview
