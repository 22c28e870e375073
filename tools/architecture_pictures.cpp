/*
 * Draws two fixed diagrams through the renderer's own drawing calls, at pixel positions worked out
 * by hand. Small helpers build up from text to boxes, dashed outlines and arrows. One diagram
 * comes from a table of layers walked top to bottom, the other from literal coordinates, so there
 * a moved box needs the lines that meet it moved too. Nothing here clears the buffer first.
 */
#include "tools/architecture_pictures.h"

#include <cstring>
#include <initializer_list>

#include "assets/fonts.h"

namespace architecture_pictures {

namespace {

constexpr int cell = 6;  // the width of a character
// From the top of one line to the top of the next: 8 rows of character and 2 blank ones.
constexpr int line_height = 10;

int text_width(const char* text) { return cell * static_cast<int>(std::strlen(text)); }

void text(LowLevelRenderer& r, int x, int y, const char* line) {
  // Set on each call, so that the text does not depend on the font the renderer was left with.
  r.set_font(&font_BMplain);
  r.draw_string(x, y, line, 0);
}

// A rounded box with its lines centred in it.
void box(LowLevelRenderer& r, int x, int y, int w, int h,
         std::initializer_list<const char*> lines) {
  r.draw_rounded_rectangle(x, y, w, h, 4, true);
  // The last line needs no gap under it, hence the + 2. Two lines in a box 28 high start at (28 -
  // 20 + 2) / 2 = 5 and fill 18 rows, which leaves 5 below.
  int line_y = y + (h - line_height * static_cast<int>(lines.size()) + 2) / 2;
  for (const char* line : lines) {
    text(r, x + (w - text_width(line)) / 2, line_y, line);
    line_y += line_height;
  }
}

// A dashed outline: a process's boundary.
void dashed(LowLevelRenderer& r, int x, int y, int w, int h) {
  for (int i = x; i < x + w; i += 6) {
    r.draw_line(i, y, i + 2, y, true);
    r.draw_line(i, y + h - 1, i + 2, y + h - 1, true);
  }
  for (int i = y; i < y + h; i += 6) {
    r.draw_line(x, i, x, i + 2, true);
    r.draw_line(x + w - 1, i, x + w - 1, i + 2, true);
  }
}

// A straight arrow along a row or a column, its head at (x1, y1).
void arrow(LowLevelRenderer& r, int x0, int y0, int x1, int y1) {
  r.draw_line(x0, y0, x1, y1, true);
  // The head's base lies 5 pixels behind the tip and reaches 3 to either side: from (102, 28) to
  // (111, 28) it stands at x = 106, rows 25 to 31. A slanted arrow would get an upright head.
  if (y0 == y1) {
    const int back = x1 > x0 ? -5 : 5;
    r.draw_filled_triangle(x1, y1, x1 + back, y1 - 3, x1 + back, y1 + 3, true);
  } else {
    const int back = y1 > y0 ? -5 : 5;
    r.draw_filled_triangle(x1, y1, x1 - 3, y1 + back, x1 + 3, y1 + back, true);
  }
}

}  // namespace

void layers(LowLevelRenderer& r) {
  struct Layer {
    const char* name;
    const char* note[2];
    const char* call;  // what goes down to the next layer
  };
  const Layer stack[] = {
      {"your drawing code",
       {"a scene, your firmware, a test:", "calls the operations with any ints"},
       "draw_circle(200, 150, 40, true)"},
      {"LowLevelRenderer",
       {"renderer/low_level_renderer.h:", "the font and the clip window"},
       "the shape, cut to the window once"},
      {"shapes and walks",
       {"a source per family; each rule", "in one walk, from where it shows"},
       "runs of pixels in a row or column"},
      {"runs and bits", {"spans.cpp cuts them, bits.h", "writes masks and whole bytes"}, "bytes"},
      {"frame buffer",
       {"(w * h + 7) / 8 bytes of yours;", "pixel (x, y) is bit y * w + x"},
       nullptr},
  };
  constexpr int x = 8;
  constexpr int w = 150;
  constexpr int h = 24;
  // 40 less the box's 24 leaves 16 rows between boxes for the arrow and its label.
  constexpr int step = 40;
  int y = 6;
  for (const Layer& layer : stack) {
    box(r, x, y, w, h, {layer.name});
    text(r, 172, y + 2, layer.note[0]);
    text(r, 172, y + 2 + line_height, layer.note[1]);
    // Null marks the last layer, which has nothing below it to call.
    if (layer.call != nullptr) {
      arrow(r, x + w / 2, y + h, x + w / 2, y + step - 1);
      text(r, x + w / 2 + 8, y + h + 4, layer.call);
    }
    y += step;
  }
  // Where the frame goes.
  const int bottom = y - step + h;
  // The loop leaves y at 206, one step past the last box, so bottom is 190, the row just under
  // that box.
  r.draw_line(x + w / 2, bottom, x + w / 2, bottom + 12, true);
  // The bar spans the centres of the three output boxes: 8 + 142 * i + 70 gives 78, 220 and 362.
  // The 362 is written out, so it must follow a change of spacing or count.
  r.draw_line(x + 70, bottom + 12, 362, bottom + 12, true);
  const char* const outputs[] = {"the device", "preview window", "PNG, GIF, golden"};
  for (int i = 0; i < 3; ++i) {
    const int out_x = x + 142 * i;
    arrow(r, out_x + 70, bottom + 12, out_x + 70, bottom + 23);
    box(r, out_x, bottom + 24, 140, h, {outputs[i]});
  }
}

// Arrows stop one pixel short of the box they point at, or two where they run up to one, so each
// end follows from that box's position and size.
void processes(LowLevelRenderer& r) {
  // The preview's own process.
  dashed(r, 2, 2, 436, 95);
  text(r, 8, 8, "mono-preview");
  box(r, 8, 34, 84, 28, {"command line", "main.cpp"});
  box(r, 112, 14, 120, 28, {"window module", "window, keys"});
  box(r, 112, 56, 120, 28, {"headless run", "PNG and GIF"});
  box(r, 254, 34, 176, 28, {"SceneHost", "watches build/x.so"});
  // The command line picks one of the two; both take frames from the host.
  r.draw_line(92, 48, 102, 48, true);
  // Rows 28 and 70 are the middles of the two boxes on the right, 14 + 14 and 56 + 14.
  r.draw_line(102, 28, 102, 70, true);
  arrow(r, 102, 28, 111, 28);
  arrow(r, 102, 70, 111, 70);
  r.draw_line(232, 28, 243, 28, true);
  r.draw_line(232, 70, 243, 70, true);
  r.draw_line(243, 28, 243, 70, true);
  arrow(r, 243, 48, 253, 48);

  // The child process the scene runs in.
  dashed(r, 2, 146, 436, 98);
  text(r, 8, 154, "scene runner process");
  box(r, 254, 156, 176, 28, {"scene runner", "loads a private copy"});
  box(r, 254, 206, 176, 30, {"your scene .so", "mono_scene_draw ..."});
  arrow(r, 342, 184, 342, 205);
  text(r, 8, 206, "a crash, a hang or an exception");
  text(r, 8, 218, "ends this process only");

  // Messages over one socket, both ways.
  arrow(r, 280, 63, 280, 155);
  // This pair crosses both dashed outlines, as the messages pass from one process to the other.
  arrow(r, 296, 155, 296, 63);
  text(r, 304, 100, "v draw tick, command,");
  text(r, 304, 110, "  key, click");
  text(r, 304, 122, "^ loaded w x h, drawn,");
  text(r, 304, 132, "  tick, failed: cause");

  // Frames through shared memory: the runner writes, the host reads.
  box(r, 60, 106, 160, 30, {"frame memory", "call, tick, frame"});
  // The memory box fills rows 106 to 135, between the outlines that end at 96 and begin at 146, so
  // it belongs to neither process.
  r.draw_line(253, 170, 140, 170, true);
  arrow(r, 140, 170, 140, 137);
  r.draw_line(221, 121, 264, 121, true);
  arrow(r, 264, 121, 264, 63);
}

}  // namespace architecture_pictures
