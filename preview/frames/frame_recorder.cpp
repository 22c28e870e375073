/*
 * Records shown frames to a GIF and keeps track of how the recording ended, so that finish() can
 * report it once. start() resets that state, add() counts the frames written, and a change of
 * display size completes the file early through end_file().
 */
#include "preview/frames/frame_recorder.h"

#include <filesystem>

#include "preview/frames/output_file.h"

namespace preview {

bool FrameRecorder::start(const std::string& path, int width, int height, const Look& look,
                          std::string& error) {
  // Stays empty if this start fails, which makes finish() silent and true, since start() has
  // already given its error to the caller.
  path_.clear();
  shown_ = ShownFrame(width, height, look);
  width_ = width;
  height_ = height;
  if (!shown_.fits(error)) {
    error = "cannot record " + path + ": " + error;
    return false;
  }
  error_.clear();
  frames_ = 0;
  complete_ = told_ = false;
  remove_stale_temporaries(std::filesystem::path(path).parent_path().string());
  if (!gif_.open(path, shown_.shown_width(), shown_.shown_height(), error)) return false;
  path_ = path;
  return true;
}

bool FrameRecorder::add(const std::uint8_t* bits, int width, int height, int duration_ms) {
  if (!gif_.is_open()) return false;
  if (width != width_ || height != height_) {
    error_ = "the display changed its size to " + std::to_string(width) + " x " +
             std::to_string(height) + ", a recording keeps its first size";
    // Frames before the change are kept. If completing the file fails too, both causes end up in
    // the message.
    if (!end_file()) error_ += "; " + gif_.error();
    return false;
  }
  shown_.set(bits);
  return add(shown_, duration_ms);
}

bool FrameRecorder::add(ShownFrame& shown, int duration_ms) {
  if (!gif_.is_open()) return false;
  if (gif_.add_frame(shown.rgba(), duration_ms)) {
    ++frames_;
    return true;
  }
  error_ = gif_.error();
  gif_.discard();
  return false;
}

// Gives the file its name with the frames so far; without frames there is
// no file.
bool FrameRecorder::end_file() {
  if (frames_ == 0) {
    gif_.discard();
    return true;
  }
  if (!gif_.finish()) return false;
  complete_ = true;
  return true;
}

bool FrameRecorder::finish(std::FILE* report) {
  if (path_.empty()) return true;
  if (gif_.is_open() && !end_file()) {
    error_ = gif_.error();
    told_ = true;
    std::fprintf(report, "mono-preview: %s\n", error_.c_str());
    return false;
  }
  // If the size changed after 12 frames, the file is already complete: the 12 frames are reported
  // here, yet the result is false because error_ is set. A second call prints nothing.
  if (!told_ && complete_) {
    std::fprintf(report, "mono-preview: recorded %d frame%s to %s\n", frames_,
                 frames_ == 1 ? "" : "s", path_.c_str());
  } else if (!told_ && error_.empty()) {
    std::fprintf(report, "mono-preview: recorded no frames; %s not written\n", path_.c_str());
  }
  told_ = true;
  return error_.empty();
}

}  // namespace preview
