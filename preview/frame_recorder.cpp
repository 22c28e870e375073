/*
 * Expands display bits into shown frames and hands them to a GIF writer, holding every recording
 * to the display size given to start().
 */
#include "preview/frame_recorder.h"

namespace preview {

bool FrameRecorder::start(const std::string& path, int width, int height, const Look& look,
                          std::string& error) {
  shown_ = ShownFrame(width, height, look);
  width_ = width;
  height_ = height;
  if (!shown_.fits(error)) {
    error = "cannot record " + path + ": " + error;
    return false;
  }
  error_.clear();
  return gif_.open(path, shown_.shown_width(), shown_.shown_height(), error);
}

bool FrameRecorder::add(const std::uint8_t* bits, int width, int height, int duration_ms) {
  if (!gif_.is_open()) return false;
  if (width != width_ || height != height_) {
    error_ = "the display changed its size to " + std::to_string(width) + " x " +
             std::to_string(height) + ", a recording keeps its first size";
    gif_.finish();
    return false;
  }
  shown_.set(bits);
  return add(shown_, duration_ms);
}

bool FrameRecorder::add(ShownFrame& shown, int duration_ms) {
  if (!gif_.is_open()) return false;
  if (gif_.add_frame(shown.rgba(), duration_ms)) return true;
  // Copied before finish() runs, so that error() gives the cause of the failed frame.
  error_ = gif_.error();
  gif_.finish();
  return false;
}

bool FrameRecorder::finish() {
  // With nothing open the answer rests on the error an earlier add() may have left, so a recording
  // that stopped early still counts as failed.
  if (!gif_.is_open()) return error_.empty();
  if (!gif_.finish()) error_ = gif_.error();
  return error_.empty();
}

}  // namespace preview
