/*
 * Compares a packed one-bit frame with a reference PNG, or replaces the reference when the
 * environment asks for it. A call to compare checks the arguments, settles the sibling paths for
 * the actual frame and the diff, and then takes either the update path or the read-and-scan path.
 * The helpers that write images return text to append to the message, so a failed side file shows
 * up there and does not change the verdict. A match or an update removes side files left by an
 * earlier mismatch. No state is kept between calls.
 */
#include "preview/golden.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "preview/png_file.h"

namespace mono::golden {

namespace {

// Frames beyond this side are refused rather than allocated.
constexpr int max_side = 32768;

// Pixels are packed from the top bit of a byte down, and rows follow one another without padding.
// Pixel 10 is in byte 1, shifted right by 7 - 2 = 5.
bool bit(const std::uint8_t* buffer, std::size_t p) {
  return ((buffer[p / 8] >> (7 - p % 8)) & 1) != 0;
}

// "dir/battery.png" -> "dir/battery"
std::string stem(const std::string& path) {
  const std::string suffix = ".png";
  // The strict comparison keeps a path that is just ".png" whole. The match is case-sensitive, so
  // "a.PNG" also stays whole and gives "a.PNG.actual.png".
  if (path.size() > suffix.size() &&
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
    return path.substr(0, path.size() - suffix.size());
  return path;
}

bool update_mode() {
  const char* value = std::getenv("MONO_UPDATE_GOLDEN");
  // Just the exact value "1" switches updating on; unset, "0" or "true" leave it off. The variable
  // is read again at each comparison.
  return value != nullptr && std::string(value) == "1";
}

void remove_quietly(const std::string& path) {
  std::error_code ignored;
  // The overload with an error code does not throw for a file that cannot be removed, and a
  // missing file is no error.
  std::filesystem::remove(path, ignored);
}

// The frame as a reference would show it: set pixels black.
std::string write_actual(const std::string& path, const std::uint8_t* buffer, int width,
                         int height) {
  std::string error;
  // Empty on success, else "; " and the reason, ready to be joined to a message.
  return preview::png::write_bits(path, buffer, width, height, false, error) ? "" : "; " + error;
}

// Pixels only in the frame red, only in the reference blue, the rest faded.
std::string write_diff(const std::string& path, const std::uint8_t* buffer, int width, int height,
                       const std::vector<std::uint8_t>& dark) {
  // Filled with 255 so that the fourth byte of a pixel is opaque; the loop sets the first three.
  std::vector<std::uint8_t> rgba(dark.size() * 4, 255);
  for (std::size_t p = 0; p < dark.size(); ++p) {
    const bool in_frame = bit(buffer, p);
    const bool in_reference = dark[p] != 0;
    std::uint8_t* px = &rgba[p * 4];
    if (in_frame && !in_reference) {
      px[0] = 230, px[1] = 0, px[2] = 0;
    } else if (!in_frame && in_reference) {
      px[0] = 0, px[1] = 80, px[2] = 255;
    } else {
      const std::uint8_t grey = in_frame ? 200 : 255;
      px[0] = grey, px[1] = grey, px[2] = grey;
    }
  }
  std::string error;
  return preview::png::write_rgb(path, rgba.data(), width, height, error) ? "" : "; " + error;
}

std::string size_text(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

Result compare(const std::uint8_t* buffer, int width, int height, const std::string& png_path) {
  Result result;
  // The null test comes before any read of the buffer. The side limit also bounds the pixel count
  // to 32768 * 32768 = 2^30, which fits a 32-bit long.
  if (buffer == nullptr || width < 1 || height < 1 || width > max_side || height > max_side) {
    result.message = png_path + ": no frame to compare (" +
                     (buffer == nullptr ? std::string("null buffer") : size_text(width, height)) +
                     ")";
    return result;
  }
  const std::string name = stem(png_path);
  const std::string actual_path = name + ".actual.png";
  const std::string diff_path = name + ".diff.png";

  // The old reference is not read here, so an update reports a match whatever was there before.
  if (update_mode()) {
    const std::filesystem::path parent = std::filesystem::path(png_path).parent_path();
    std::error_code ignored;
    // A failure to create the folder is left for write_bits to report, as it then has nowhere to
    // write.
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    std::string error;
    if (!preview::png::write_bits(png_path, buffer, width, height, false, error)) {
      result.message = "MONO_UPDATE_GOLDEN=1: " + error;
      return result;
    }
    remove_quietly(actual_path);
    remove_quietly(diff_path);
    result.matches = true;
    result.message = "updated " + png_path + " (MONO_UPDATE_GOLDEN=1)";
    return result;
  }

  preview::png::Size size;
  std::vector<std::uint8_t> dark;
  std::string error;
  if (!preview::png::read_dark(png_path, {width, height}, size, dark, error)) {
    result.message = "no reference: " + error +
                     "; run with MONO_UPDATE_GOLDEN=1 to write it (frame in " + actual_path +
                     write_actual(actual_path, buffer, width, height) + ")";
    return result;
  }
  // A successful read that yields no pixels means that the sizes differ. The whole frame then
  // counts as differing, and the scan below, which indexes dark by frame position, is not reached.
  if (dark.empty()) {
    result.differing = static_cast<long>(width) * height;
    result.left = 0, result.top = 0, result.right = width - 1, result.bottom = height - 1;
    result.message = png_path + ": the reference is " + size_text(size.width, size.height) +
                     ", the frame " + size_text(width, height) + " (frame in " + actual_path +
                     write_actual(actual_path, buffer, width, height) + ")";
    return result;
  }

  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x);
      if (bit(buffer, p) == (dark[p] != 0)) continue;
      // The first difference sets all four sides. Rows are scanned downwards, so top stays as it
      // is and bottom is the latest row; left and right can still widen. Differences at (5, 2) and
      // (3, 4) give the box (3, 2) to (5, 4).
      if (result.differing++ == 0) {
        result.left = result.right = x;
        result.top = result.bottom = y;
      }
      if (x < result.left) result.left = x;
      if (x > result.right) result.right = x;
      result.bottom = y;
    }
  }
  if (result.differing == 0) {
    remove_quietly(actual_path);
    remove_quietly(diff_path);
    result.matches = true;
    result.message = png_path + ": matches";
    return result;
  }

  const std::string written = actual_path + " and " + diff_path +
                              write_actual(actual_path, buffer, width, height) +
                              write_diff(diff_path, buffer, width, height, dark);
  // A pixel has two values, so a difference everywhere means an exact inverse, which gets its own
  // hint in place of a box.
  if (result.differing == static_cast<long>(width) * height) {
    result.message = png_path +
                     ": every pixel differs: it matches the frame inverted (a reference is dark "
                     "where pixels are set; the mono theme shows set pixels white); see " +
                     written;
  } else {
    result.message = png_path + ": " + std::to_string(result.differing) +
                     (result.differing == 1 ? " pixel differs" : " pixels differ") +
                     " in the box (" + std::to_string(result.left) + ", " +
                     std::to_string(result.top) + ") to (" + std::to_string(result.right) + ", " +
                     std::to_string(result.bottom) + "); see " + written;
  }
  return result;
}

}  // namespace mono::golden
