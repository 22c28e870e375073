/*
 * Reads a whole GIF into memory through giflib and unpacks each image into RGBA bytes with its
 * delay beside it. Failures come back as text in the result's error, so a caller looks there
 * first. Frames unpacked before a bad one stay in the result.
 */
#include "tests/gif_decode.h"

#include <gif_lib.h>

namespace gif_decode {

namespace {

std::string describe(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "giflib error " + std::to_string(code);
}

// Looks for the application block and the data block right after it. Its last two bytes are the
// repeat count, and zero there means for ever, so a finite count is not a loop.
bool is_loop(const SavedImage& image) {
  for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
    const ExtensionBlock& block = image.ExtensionBlocks[e];
    const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
        data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0)
      return true;
  }
  return false;
}

}  // namespace

Animation decode(const std::string& path) {
  Animation out;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    out.error = "cannot open " + path + ": " + describe(code);
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    // The error is read from the handle before closing frees it.
    out.error = "cannot decode " + path + ": " + describe(gif->Error);
    DGifCloseFile(gif, &code);
    return out;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  for (int i = 0; i < gif->ImageCount && out.error.empty(); ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& desc = image.ImageDesc;
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    // Recordings are made of whole frames.
    if (desc.Left != 0 || desc.Top != 0 || desc.Width != out.width || desc.Height != out.height ||
        map == nullptr) {
      out.error = path + ": frame " + std::to_string(i) + " is not a whole frame";
      break;
    }
    out.loops = out.loops || is_loop(image);
    // Zeroed, so a frame without a control block has delay 0.
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    out.delays.push_back(control.DelayTime);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    for (long p = 0; p < static_cast<long>(out.width) * out.height; ++p) {
      // A frame's own colour map wins over the shared one, and the remainder keeps an index inside
      // it.
      const GifColorType& c = map->Colors[image.RasterBits[p] % map->ColorCount];
      rgba.insert(rgba.end(), {c.Red, c.Green, c.Blue, 255});
    }
    out.frames.push_back(std::move(rgba));
  }
  DGifCloseFile(gif, &code);
  return out;
}

}  // namespace gif_decode
