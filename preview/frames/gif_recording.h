// Animated GIF recordings of shown frames: each frame with the time it is
// shown, looping forever, runs of equal frames merged into one longer frame.
// The file is written under a temporary name and given its own once it is
// finished (see output_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preview/frames/output_file.h"

struct GifFileType;

namespace preview {

class GifRecording {
 public:
  GifRecording() = default;
  GifRecording(const GifRecording&) = delete;
  GifRecording& operator=(const GifRecording&) = delete;
  ~GifRecording();  // discards a file that was not finished

  // Starts `path` for frames of width x height pixels. False, with `error`
  // set, when the file cannot be created.
  bool open(const std::string& path, int width, int height, std::string& error);

  // Adds a frame of width x height pixels of four bytes (red, green, blue
  // and an alpha that is ignored), row-major, shown for `duration_ms`. A frame equal to the one
  // before lengthens it. False, with error() set, when the file cannot be written or the frame has
  // more than 256 colours.
  bool add_frame(const std::uint8_t* rgba, int duration_ms);

  // Writes the last frame, closes the file and gives it its name; false,
  // with error() set and no file written, when any write failed.
  bool finish();

  // Ends the recording without a file.
  void discard();

  bool is_open() const { return gif_ != nullptr; }
  const std::string& error() const { return error_; }

 private:
  bool write_pending();
  bool fail(const std::string& what);
  std::string cause(int giflib_error) const;
  static int write_bytes(GifFileType* gif, const unsigned char* bytes, int count);

  OutputFile file_;
  GifFileType* gif_ = nullptr;
  std::string path_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pending_;  // the frame not written yet, RGBA
  long pending_start_ms_ = 0;          // its start and end on the recording's clock
  long pending_end_ms_ = 0;
  std::string error_;
};

}  // namespace preview
