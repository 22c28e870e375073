// Writes the pictures of docs/ that the renderer draws (the demo scene, the
// font showcase, the operations of docs/drawing.md, the font samples of
// docs/fonts.md and the diagrams of docs/architecture.md), the sheet of the
// converter's dithering methods and the e-paper panel's animations of
// docs/epaper.md into a directory. A picture drawn from a font that the
// build did not find is left as it is, and the exit status is then 1.
//
//   make_doc_pictures DOCS_DIR
#include <cstdio>
#include <string>

#include "tools/convert/test_picture.h"
#include "tools/doc_pictures.h"
#include "tools/epaper_pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_doc_pictures DOCS_DIR\n", stderr);
    return 2;
  }
  int status = 0;
  for (const doc_pictures::Picture& picture : doc_pictures::pictures) {
    const std::string path = std::string(argv[1]) + "/" + picture.file;
    if (picture.draw == nullptr) {
      // The picture as it stands is left alone.
      std::fprintf(stderr,
                   "make_doc_pictures: %s not drawn: %s was not there when this was built\n",
                   path.c_str(), picture.needs);
      status = 1;
      continue;
    }
    if (!preview::png::write_grey(path, doc_pictures::render(picture))) {
      std::fprintf(stderr, "make_doc_pictures: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  const std::string sheet = std::string(argv[1]) + "/dithering.png";
  if (!preview::png::write_grey(sheet, convert::dithering_sheet())) {
    std::fprintf(stderr, "make_doc_pictures: cannot write %s\n", sheet.c_str());
    return 1;
  }
  for (const epaper_pictures::Animation& animation : epaper_pictures::animations()) {
    const std::string path = std::string(argv[1]) + "/" + animation.file;
    if (std::string error; !epaper_pictures::write_gif(path, animation, error)) {
      std::fprintf(stderr, "make_doc_pictures: %s\n", error.c_str());
      return 1;
    }
  }
  return status;
}
