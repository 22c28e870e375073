/*
 * Checks a packed one-bit frame against a reference PNG, or writes the frame as the new reference
 * when the environment asks for it. Both paths of compare share write_reference, so a kept frame
 * has the same form as a reference and can serve as one. The writing helpers create the folder
 * first and hand back an error text, from which compare builds a message that tells which files
 * exist. Targets that are not regular files are refused before anything is written beside them.
 * Leftovers of an earlier mismatch are removed after a match or a successful update.
 */
#include "preview/golden.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "preview/frames/png_file.h"
#include "preview/scene/theme.h"

namespace mono::golden {

namespace {

// Frames beyond this side are refused rather than allocated.
constexpr int max_side = 32768;

// The top bit of a byte is its leftmost pixel, and the index runs on across rows without padding.
// In a frame 10 pixels wide, the second row starts at pixel 10: byte 1, shifted right by 5.
bool bit(const std::uint8_t* buffer, std::size_t p) {
  return ((buffer[p / 8] >> (7 - p % 8)) & 1) != 0;
}

// "dir/battery.png" -> "dir/battery"
std::string stem(const std::string& path) {
  const std::string suffix = ".png";
  // A path that is no longer than the suffix is kept whole, so ".png" does not become an empty
  // name. Other endings, ".PNG" among them, are kept too.
  if (path.size() > suffix.size() &&
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
    return path.substr(0, path.size() - suffix.size());
  return path;
}

bool update_mode() {
  const char* value = std::getenv("MONO_UPDATE_GOLDEN");
  // Compared with exactly "1", so that setting the variable to "0" or leaving it empty does not
  // overwrite references.
  return value != nullptr && std::string(value) == "1";
}

const preview::Theme& paper() {
  for (const preview::Theme& theme : preview::themes()) {
    if (std::string_view(theme.name) == "paper") return theme;
  }
  // Without a theme named "paper" the default theme's colours are used, so a reference can still
  // be written.
  return preview::default_theme();
}

// Removes a file that an earlier comparison left; nothing else.
void remove_left_over(const std::string& path) {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a symbolic link, like a folder or a device, is not
  // a regular file here and stays. A missing file fails the same test and needs no removal.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ignored)))
    std::filesystem::remove(path, ignored);
}

// Creates the folder that `path` is to be written in, when missing.
bool make_folder_of(const std::string& path, std::string& error) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code code;
  // A bare file name has an empty parent and goes to the current folder, so there is nothing to
  // create. An error from this query is not final: create_directories sets the code afresh before
  // it is tested.
  if (parent.empty() || std::filesystem::is_directory(parent, code)) return true;
  std::filesystem::create_directories(parent, code);
  if (!code) return true;
  error = "cannot write " + path + ": cannot create " + parent.string() + ": " + code.message();
  return false;
}

// The frame as a reference: in the paper look, dark ink on light ground,
// which every reader takes as ink on paper.
bool write_reference(const std::string& path, const std::uint8_t* buffer, int width, int height,
                     std::string& error) {
  // Stops at the first failure: when the folder cannot be made, no write is tried and error holds
  // the folder's reason.
  return make_folder_of(path, error) &&
         preview::png::write_palette(path, buffer, width, height, paper().set, paper().clear,
                                     error);
}

// Pixels only in the frame red, only in the reference blue, the rest faded.
bool write_diff(const std::string& path, const std::uint8_t* buffer, int width, int height,
                const std::vector<std::uint8_t>& ink, std::string& error) {
  // Four bytes for a pixel, starting at 255, so the alpha byte is opaque without being set in the
  // loop.
  std::vector<std::uint8_t> rgba(ink.size() * 4, 255);
  for (std::size_t p = 0; p < ink.size(); ++p) {
    const bool in_frame = bit(buffer, p);
    const bool in_reference = ink[p] != 0;
    std::uint8_t* px = &rgba[p * 4];
    if (in_frame && !in_reference) {
      px[0] = 230, px[1] = 0, px[2] = 0;
    } else if (!in_frame && in_reference) {
      px[0] = 0, px[1] = 80, px[2] = 255;
    } else {
      // Pixels that agree stay visible as context: light grey where both are set, white where both
      // are clear.
      const std::uint8_t grey = in_frame ? 200 : 255;
      px[0] = grey, px[1] = grey, px[2] = grey;
    }
  }
  return make_folder_of(path, error) &&
         preview::png::write_rgb(path, rgba.data(), width, height, error);
}

// Where the frame was written as `<name>.actual.png`, or why it was not.
std::string keep_frame(const std::string& path, const std::uint8_t* buffer, int width, int height) {
  std::string error;
  // The result is a phrase for the brackets of a message, so a frame that could not be written
  // does not hide the reason for the mismatch.
  if (write_reference(path, buffer, width, height, error)) return "frame in " + path;
  return "frame not kept: " + error;
}

std::string size_text(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

Result compare(const std::uint8_t* buffer, int width, int height, const std::string& png_path) {
  Result result;
  // Checked before the buffer is read or a path is touched. With sides up to 32768 the pixel count
  // is at most 2^30, so the counts below fit even a 32-bit long.
  if (buffer == nullptr || width < 1 || height < 1 || width > max_side || height > max_side) {
    result.message = png_path + ": no frame to compare (" +
                     (buffer == nullptr ? std::string("null buffer") : size_text(width, height)) +
                     ")";
    return result;
  }
  const std::string name = stem(png_path);
  const std::string actual_path = name + ".actual.png";
  const std::string diff_path = name + ".diff.png";

  if (update_mode()) {
    // Renaming over a FIFO or a device would put the file in its place.
    const std::string special = preview::png::not_a_file(png_path);
    // Tested before write_reference, since the rename at the end of a write would replace the
    // special file.
    if (!special.empty()) {
      result.message = "MONO_UPDATE_GOLDEN=1: " + special + ": refused";
      return result;
    }
    std::error_code ignored;
    // Asked before the write, because the failure message has to tell whether an older reference
    // is still in place.
    const bool reference_there = std::filesystem::is_regular_file(png_path, ignored);
    std::string error;
    if (!write_reference(png_path, buffer, width, height, error)) {
      // The reference is written under a temporary name and renamed: one
      // that was there is as it was.
      result.message = "MONO_UPDATE_GOLDEN=1: " + error + "; the update failed, " +
                       (reference_there ? "the reference is as it was" : "no reference written");
      return result;
    }
    // Done after the write has succeeded, so a failed update leaves the images of the last
    // mismatch for inspection.
    remove_left_over(actual_path);
    remove_left_over(diff_path);
    result.matches = true;
    result.message = "updated " + png_path + " (MONO_UPDATE_GOLDEN=1)";
    return result;
  }

  preview::png::Size size;
  std::vector<std::uint8_t> ink;
  std::string error;
  preview::png::ReadFailure failure = preview::png::ReadFailure::none;
  // The frame's size is passed along with the path; the picture's own size comes back in size for
  // the message below. The failure kind separates a refused special file from a reference that is
  // missing or unreadable.
  if (!preview::png::read_ink(png_path, {width, height}, size, ink, error, &failure)) {
    if (failure == preview::png::ReadFailure::not_a_file) {
      // Nothing is written beside a FIFO or a device either.
      result.message = error + ": refused";
      return result;
    }
    result.message = "no reference: " + error + "; run with MONO_UPDATE_GOLDEN=1 to write it (" +
                     keep_frame(actual_path, buffer, width, height) + ")";
    return result;
  }
  // The read succeeded but gave no pixels, which stands for a picture of another size. There is
  // nothing to compare pixel by pixel, so the box is the whole frame and no diff is made.
  if (ink.empty()) {
    result.differing = static_cast<long>(width) * height;
    result.left = 0, result.top = 0, result.right = width - 1, result.bottom = height - 1;
    result.message = png_path + ": the reference is " + size_text(size.width, size.height) +
                     ", the frame " + size_text(width, height) + " (" +
                     keep_frame(actual_path, buffer, width, height) + ")";
    return result;
  }

  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x);
      if (bit(buffer, p) == (ink[p] != 0)) continue;
      // The counter is still 0 at the first difference, which replaces the -1 sides. After that,
      // left and right widen as needed, bottom follows the scan down and top is settled.
      // Differences at (7, 1) and (2, 3) give the box (2, 1) to (7, 3).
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
    remove_left_over(actual_path);
    remove_left_over(diff_path);
    result.matches = true;
    result.message = png_path + ": matches";
    return result;
  }

  // Names only the files that were written, and says why of the others.
  std::string actual_error;
  std::string diff_error;
  // Both writes are tried whatever becomes of the first, and each has its own error text, so the
  // message can report them separately.
  const bool actual_kept = write_reference(actual_path, buffer, width, height, actual_error);
  const bool diff_kept = write_diff(diff_path, buffer, width, height, ink, diff_error);
  std::string see;
  if (actual_kept && diff_kept) {
    see = "see " + actual_path + " and " + diff_path;
  } else if (actual_kept) {
    see = "see " + actual_path + "; diff not kept: " + diff_error;
  } else if (diff_kept) {
    see = "see " + diff_path + "; frame not kept: " + actual_error;
  } else {
    see = "frame and diff not kept: " + actual_error + "; " + diff_error;
  }
  // With two values to a pixel, a difference at each position can only be the exact inverse; the
  // box would be the whole frame and say less.
  if (result.differing == static_cast<long>(width) * height) {
    result.message = png_path +
                     ": every pixel differs: it matches the frame inverted (ink and ground are "
                     "swapped); " +
                     see;
  } else {
    result.message = png_path + ": " + std::to_string(result.differing) +
                     (result.differing == 1 ? " pixel differs" : " pixels differ") +
                     " in the box (" + std::to_string(result.left) + ", " +
                     std::to_string(result.top) + ") to (" + std::to_string(result.right) + ", " +
                     std::to_string(result.bottom) + "); " + see;
  }
  return result;
}

}  // namespace mono::golden
