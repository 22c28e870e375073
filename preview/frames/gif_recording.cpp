/*
 * Writes RGBA frames to an endlessly looping GIF through giflib, always holding the newest frame
 * back in pending_. A repeated picture only lengthens the pending frame; a different one makes
 * add_frame() encode it by write_pending(), and finish() encodes the last. The first error stays
 * in error_ and makes add_frame() refuse more frames. finish() commits the output file only when
 * nothing failed, and otherwise discards it.
 */
#include "preview/frames/gif_recording.h"

#include <gif_lib.h>

#include <cstdio>
#include <cstring>

namespace preview {

namespace {

// Delays are in hundredths of a second, at most 65535 in one frame. Times on
// the recording's clock are rounded, so rounding never adds up.
long centiseconds(long ms) { return (ms + 5) / 10; }
constexpr long max_delay_cs = 65535;

std::string describe(int code) {
  // giflib returns null for a code it does not know.
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "giflib error " + std::to_string(code);
}

struct Indexed {
  std::vector<GifColorType> colours;
  std::vector<GifByteType> pixels;
};

// The frame's colours in order of first appearance, and each pixel's index;
// false when there are more than 256.
bool index_colours(const std::vector<std::uint8_t>& rgba, Indexed& out) {
  out.pixels.resize(rgba.size() / 4);
  int last = -1;
  for (std::size_t p = 0; p < out.pixels.size(); ++p) {
    const GifColorType c{rgba[4 * p], rgba[4 * p + 1], rgba[4 * p + 2]};
    auto same = [&c](const GifColorType& o) {
      return o.Red == c.Red && o.Green == c.Green && o.Blue == c.Blue;
    };
    // Neighbouring pixels are mostly alike in such frames, so the table is searched only when the
    // colour differs from the previous pixel's.
    if (last < 0 || !same(out.colours[static_cast<std::size_t>(last)])) {
      last = -1;
      for (std::size_t i = 0; i < out.colours.size(); ++i)
        if (same(out.colours[i])) last = static_cast<int>(i);
      if (last < 0) {
        // An index is one byte, so a 257th colour has no place in the table.
        if (out.colours.size() == 256) return false;
        out.colours.push_back(c);
        last = static_cast<int>(out.colours.size() - 1);
      }
    }
    out.pixels[p] = static_cast<GifByteType>(last);
  }
  return true;
}

}  // namespace

// A recording destroyed before finish() is dropped, not committed.
GifRecording::~GifRecording() { discard(); }

// giflib's writes, into the output file.
int GifRecording::write_bytes(GifFileType* gif, const GifByteType* bytes, int count) {
  // UserData is the pointer given to EGifOpen. A count shorter than asked tells giflib that the
  // write failed.
  auto* self = static_cast<GifRecording*>(gif->UserData);
  return static_cast<int>(
      std::fwrite(bytes, 1, static_cast<std::size_t>(count), self->file_.stream()));
}

// Why giflib failed: a write's own cause when one failed.
std::string GifRecording::cause(int giflib_error) const {
  const int write_errno = file_.write_errno();
  return write_errno != 0 ? std::strerror(write_errno) : describe(giflib_error);
}

bool GifRecording::open(const std::string& path, int width, int height, std::string& error) {
  discard();
  error_.clear();
  if (width < 1 || height < 1 || width > 65535 || height > 65535) {
    error = "cannot record " + path + ": a GIF is at most 65535 pixels on a side";
    return false;
  }
  if (!file_.open(path, error)) return false;
  int code = 0;
  gif_ = EGifOpen(this, write_bytes, &code);
  if (gif_ == nullptr) {
    file_.discard();
    error = "cannot write " + path + ": " + describe(code);
    return false;
  }
  path_ = path;
  width_ = width;
  height_ = height;
  pending_.clear();
  pending_start_ms_ = pending_end_ms_ = 0;
  // Selects GIF89, the version that has the extension blocks used for the loop and the delays.
  EGifSetGifVersion(gif_, true);
  // No global colour table: each frame carries its own.
  // The loop: an application extension "NETSCAPE2.0" with a repeat count of 0.
  static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // The block's number 1, then the repeat count in two bytes, low byte first.
  static const GifByteType forever[] = {1, 0, 0};
  if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR ||
      EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof application, application) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof forever, forever) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    // Must come before discard(), which closes the giflib handle that fail() reads the error code
    // from.
    fail("cannot write " + path);
    error = error_;
    discard();
    return false;
  }
  return true;
}

bool GifRecording::fail(const std::string& what) {
  // Later errors are often consequences of the first, so only the first is kept.
  if (error_.empty()) error_ = what + (gif_ != nullptr ? ": " + cause(gif_->Error) : "");
  return false;
}

bool GifRecording::add_frame(const std::uint8_t* rgba, int duration_ms) {
  if (gif_ == nullptr || !error_.empty()) return false;
  const std::size_t bytes =
      static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
  // A negative duration counts as 0, so the recording's clock never runs backwards.
  const long duration = duration_ms > 0 ? duration_ms : 0;
  if (!pending_.empty() && std::memcmp(pending_.data(), rgba, bytes) == 0) {
    pending_end_ms_ += duration;
    return true;
  }
  // The pending frame can be written only now, when a different picture fixes its end time.
  if (!pending_.empty() && !write_pending()) return false;
  pending_.assign(rgba, rgba + bytes);
  // Frames follow without gaps. Three different frames of 16 ms end at 16, 32 and 48 ms, which
  // round to 2, 3 and 5, so their delays are 2, 1 and 2 hundredths.
  pending_start_ms_ = pending_end_ms_;
  pending_end_ms_ += duration;
  return true;
}

bool GifRecording::write_pending() {
  Indexed frame;
  if (!index_colours(pending_, frame))
    return fail("cannot record " + path_ + ": more than 256 colours in a frame");
  int bits = 1;
  while ((1 << bits) < static_cast<int>(frame.colours.size())) ++bits;
  // A GIF colour table holds a power of two entries, at least 2. Five colours give bits = 3 and a
  // table of 8, the last three filled with black.
  frame.colours.resize(static_cast<std::size_t>(1) << bits, GifColorType{0, 0, 0});
  ColorMapObject* map = GifMakeMapObject(1 << bits, frame.colours.data());
  if (map == nullptr) return fail("cannot record " + path_ + ": out of memory");
  // A frame longer than the longest delay is written several times.
  long delay = centiseconds(pending_end_ms_) - centiseconds(pending_start_ms_);
  bool ok = true;
  // The body runs at least once, so a frame with a delay of 0 is still written. A frame of 700000
  // ms, or 70000 hundredths, is written twice, with 65535 and then 4465.
  do {
    const long part = delay > max_delay_cs ? max_delay_cs : delay;
    delay -= part;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(part);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_ERROR &&
         EGifPutImageDesc(gif_, 0, 0, width_, height_, false, map) != GIF_ERROR;
    for (int y = 0; ok && y < height_; ++y) {
      ok = EGifPutLine(
               gif_,
               frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
               width_) != GIF_ERROR;
    }
  } while (ok && delay > 0);
  // The loop has no early return, so the table is freed after a failed write as well.
  GifFreeMapObject(map);
  return ok ? true : fail("cannot write " + path_);
}

bool GifRecording::finish() {
  if (gif_ == nullptr) return error_.empty();
  // The result is not needed here: a failure is already in error_, which is checked below.
  if (!pending_.empty() && error_.empty()) write_pending();
  pending_.clear();
  int code = 0;
  // giflib does not check the trailer's write: the file tells.
  if ((EGifCloseFile(gif_, &code) == GIF_ERROR || file_.write_errno() != 0) && error_.empty())
    error_ = "cannot write " + path_ + ": " + cause(code);
  gif_ = nullptr;
  if (!error_.empty()) {
    file_.discard();
    return false;
  }
  std::string error;
  // Committed only after giflib has written the trailer and closed its handle, so the file is
  // complete when it gets its name.
  if (!file_.commit(error)) error_ = error;
  return error_.empty();
}

void GifRecording::discard() {
  // Closing may still write the trailer through write_bytes(), so it has to happen while the
  // output file is open.
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  pending_.clear();
  file_.discard();
}

}  // namespace preview
