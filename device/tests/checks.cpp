// The frames the device must draw exactly as the desktop does. Each check
// prints one line, its name and the hash of the frame it leaves:
//   scene/<name>       the pictures of the documentation
//   workload/<name>    the frames of the standard benchmark workloads
//   op/<i>             every entry of the table of all operations, three ways
//   edge/<kind>/<j>    one call of each kind with arguments at the edges of int
//   edgeseq/<i>        random sequences with such arguments
//   seq/<i>            random sequences of every operation
//   text/<i>           random UTF-8 in proportional fonts, alone and in boxes
//   stream/<f>/<l>     panel::stream of a frame in each layout, whole and in parts
//   page/<i>           random sequences drawn page by page, the pages put together
// The same program runs on the device and on the host; the two outputs must
// be equal. On the host, `describe NAME...` prints the calls of checks.
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "device/tests/sequences.h"
#include "renderer/font.h"
#include "renderer/panel_output.h"
#include "testing/demo_scene.h"
#include "testing/font_showcase.h"
#include "testing/operations.h"
#include "testing/text_font.h"
#include "testing/workloads.h"
#include "tests/test_fonts.h"

namespace {

constexpr int random_sequences = 5000;
constexpr int wild_sequences = 1000;
constexpr int edge_calls_per_kind = 32;
constexpr int text_checks = 400;
constexpr int paged_sequences = 300;

std::uint8_t frame[font_showcase::width * font_showcase::height / 8];

int bytes_of(int width, int height) { return (width * height + 7) / 8; }

void report(const char* name, int width, int height) {
  std::printf("%s %08lx\n", name,
              static_cast<unsigned long>(sequences::frame_hash(frame, bytes_of(width, height))));
}

void fill_random(std::uint32_t seed, int size) {
  calls::Random random(seed);
  for (int i = 0; i < size; ++i) frame[i] = static_cast<std::uint8_t>(random.next());
}

void scenes() {
  std::memset(frame, 0, sizeof frame);
  LowLevelRenderer demo(frame, demo_scene::width, demo_scene::height);
  demo_scene::draw(demo);
  report("scene/demo", demo_scene::width, demo_scene::height);

  std::memset(frame, 0, sizeof frame);
  LowLevelRenderer fonts(frame, font_showcase::width, font_showcase::height);
  font_showcase::draw(fonts);
  report("scene/fonts", font_showcase::width, font_showcase::height);
}

// The standard workloads, each on a cleared buffer of their size.
void workload_frames() {
  using namespace workloads;
  LowLevelRenderer r(frame, width, height);
  auto done = [&](const char* name) {
    report(name, width, height);
    r.clear_buffer();
  };
  r.clear_buffer();
  r.draw_filled_rectangle(0, 0, width, height, true);
  done("workload/W2");
  for (int y = 0; y < height; ++y) r.draw_line(0, y, width - 1, y, true);
  done("workload/W3");
  for (const Quad& q : lines()) r.draw_line(q.a, q.b, q.c, q.d, true);
  done("workload/W4");
  for (const Quad& q : rectangles()) r.draw_rectangle(q.a, q.b, q.c, q.d, true);
  done("workload/W5");
  for (const Quad& q : filled_rectangles()) r.draw_filled_rectangle(q.a, q.b, q.c, q.d, true);
  done("workload/W6");
  for (const Circle& c : circles(7)) r.draw_circle(c.cx, c.cy, c.r, true);
  done("workload/W7");
  for (const Circle& c : circles(8)) r.draw_filled_circle(c.cx, c.cy, c.r, true);
  done("workload/W8");
  for (const Triangle& t : triangles()) {
    r.draw_filled_triangle(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2, true);
  }
  done("workload/W9");
  for (int i = 0; i < 2000; ++i) {
    r.draw_char_vcol((i % 66) * 6, (i / 66) * 8, static_cast<char>(32 + i % 95));
  }
  done("workload/W10");
  for (int i = 0; i < 200; ++i) r.draw_line(-100000, (i * 3) / 2, 100000, (i * 3) / 2 + 1, true);
  done("workload/W11");
  for (int i = 0; i < 200; ++i) r.draw_line(0, (i * 3) / 2, 399, (i * 3) / 2 + 1, true);
  done("workload/W11c");
  r.draw_filled_circle(200, 150, 30000, true);
  done("workload/W12");
  for (const RoundedRectangle& q : rounded_rectangles()) {
    r.draw_rounded_rectangle(q.x, q.y, q.w, q.h, q.r, true);
  }
  done("workload/W13");
  for (const Text& t : texts()) r.draw_text(t.x, t.y, t.text, text_font, true);
  done("workload/W14");
}

// Each operation of the table in colour on a clear buffer, without colour
// on a full one, and in colour on random bytes inside a clip rectangle.
void operations() {
  constexpr int w = 37, h = 29;
  const auto& ops = all_operations();
  for (std::size_t i = 0; i < ops.size(); ++i) {
    std::uint32_t hashes[3];
    for (int way = 0; way < 3; ++way) {
      if (way == 2) {
        fill_random(static_cast<std::uint32_t>(i), bytes_of(w, h));
      } else {
        std::memset(frame, way == 0 ? 0 : 0xFF, static_cast<std::size_t>(bytes_of(w, h)));
      }
      LowLevelRenderer r(frame, w, h);
      if (way == 2) r.set_clip_rect(5, 4, 20, 15);
      ops[i].draw(r, way != 1);
      hashes[way] = sequences::frame_hash(frame, bytes_of(w, h));
    }
    std::printf("op/%d %08lx%08lx%08lx\n", static_cast<int>(i),
                static_cast<unsigned long>(hashes[0]), static_cast<unsigned long>(hashes[1]),
                static_cast<unsigned long>(hashes[2]));
  }
}

void describe_operation(int i) {
  const auto& ops = all_operations();
  if (i < 0 || i >= static_cast<int>(ops.size())) return;
  std::printf(
      "  \"%s\" of testing/operations.cpp on a 37 x 29 buffer: in colour on a clear one, "
      "without colour on a full one, in colour on random bytes after "
      "set_clip_rect(5, 4, 20, 15)\n",
      ops[static_cast<std::size_t>(i)].name.c_str());
}

// A sequence from its seed: buffer size, starting bytes and calls. With a
// kind, one call of that kind, maybe after a clip rectangle and a font.
struct Sequence {
  int width = 0, height = 0;
  std::uint32_t start_seed = 0;
  std::vector<calls::Call> calls;
};

Sequence make_sequence(std::uint32_t seed, bool wild, int kind) {
  static constexpr int sizes[][2] = {{400, 300}, {37, 29}, {10, 3}, {61, 17},
                                     {1, 1},     {8, 2},   {3, 40}, {129, 64}};
  calls::Random random(seed);
  Sequence s;
  const int pick = random.range(0, static_cast<int>(std::size(sizes)) - 1);
  s.width = sizes[pick][0];
  s.height = sizes[pick][1];
  s.start_seed = static_cast<std::uint32_t>(random.next());
  using calls::Kind;
  if (kind != sequences::any) {
    for (const Kind before : {Kind::set_clip_rect, Kind::set_font}) {
      if (random.chance(30)) {
        s.calls.push_back(
            sequences::random_call(random, s.width, s.height, static_cast<int>(before), wild));
      }
    }
    s.calls.push_back(sequences::random_call(random, s.width, s.height, kind, wild));
    return s;
  }
  const int length = random.range(1, 16);
  for (int i = 0; i < length; ++i) {
    s.calls.push_back(sequences::random_call(random, s.width, s.height, sequences::any, wild));
  }
  return s;
}

// Applies the call; every other polygon as an array and a count, the way
// device code without std::vector draws them.
void apply(const calls::Call& call, bool as_array, LowLevelRenderer& r) {
  if (as_array && call.kind == calls::Kind::draw_polygon) {
    r.draw_polygon(call.points.data(), call.points.size(), call.flag);
  } else if (as_array && call.kind == calls::Kind::draw_filled_polygon) {
    r.draw_filled_polygon(call.points.data(), call.points.size(), call.flag);
  } else {
    calls::apply(call, r);
  }
}

void run_sequence(const char* name, std::uint32_t seed, bool wild, int kind, bool describe) {
  const Sequence s = make_sequence(seed, wild, kind);
  if (describe) {
    std::printf("%s: a %d x %d buffer of random bytes (calls::Random(%lu).next() each), then\n",
                name, s.width, s.height, static_cast<unsigned long>(s.start_seed));
    for (std::size_t i = 0; i < s.calls.size(); ++i) {
      std::string line = calls::describe(s.calls[i]);
      const calls::Kind kind = s.calls[i].kind;
      if (i % 2 == 1 &&
          (kind == calls::Kind::draw_polygon || kind == calls::Kind::draw_filled_polygon)) {
        line += "  // as an array of its points and their count";
      }
      std::printf("  %s\n", line.c_str());
    }
    return;
  }
  fill_random(s.start_seed, bytes_of(s.width, s.height));
  LowLevelRenderer r(frame, s.width, s.height);
  for (std::size_t i = 0; i < s.calls.size(); ++i) apply(s.calls[i], i % 2 == 1, r);
  report(name, s.width, s.height);
}

// Copies `count` bits from bit `from` of `source` to bit `to` of `dest`.
void copy_bits(std::uint8_t* dest, std::uint32_t to, const std::uint8_t* source, std::uint32_t from,
               std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i, ++to, ++from) {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (to & 7));
    const bool on = ((source[from >> 3] >> (7 - (from & 7))) & 1) != 0;
    dest[to >> 3] = static_cast<std::uint8_t>(on ? dest[to >> 3] | mask : dest[to >> 3] & ~mask);
  }
}

// The sequence of seq/<seed> drawn page by page, in pages of 1, 7 or 8 rows
// (by seed), each page starting as its rows of the frame and put back into
// it when drawn: the frame's pixels end as one full draw leaves them.
void run_paged_sequence(const char* name, std::uint32_t seed, bool describe) {
  static constexpr int page_rows[] = {1, 7, 8};
  const int rows = page_rows[seed % 3];
  const Sequence s = make_sequence(seed, false, sequences::any);
  if (describe) {
    std::printf(
        "%s: the calls of seq/%lu drawn in pages of %d rows, each page starting as its "
        "rows of that frame and put back into it\n",
        name, static_cast<unsigned long>(seed), rows);
    return;
  }
  static std::uint8_t page[400 * 8 / 8];
  fill_random(s.start_seed, bytes_of(s.width, s.height));
  const auto w = static_cast<std::uint32_t>(s.width);
  for (int first = 0; first < s.height; first += rows) {
    const int n = rows < s.height - first ? rows : s.height - first;
    const std::uint32_t at = static_cast<std::uint32_t>(first) * w;
    const std::uint32_t count = static_cast<std::uint32_t>(n) * w;
    copy_bits(page, 0, frame, at, count);
    LowLevelRenderer r(page, s.width, s.height, first, n);
    for (std::size_t i = 0; i < s.calls.size(); ++i) apply(s.calls[i], i % 2 == 1, r);
    copy_bits(frame, at, page, 0, count);
  }
  report(name, s.width, s.height);
}

// Random text in the test fonts: draw_text and draw_text_box calls at
// places near the buffer or at the edges of int, maybe in a clip rectangle.
void run_text(const char* name, std::uint32_t seed, bool describe) {
  static const char* const pieces[] = {"l",
                                       "o",
                                       "w",
                                       "j",
                                       "?",
                                       "g",
                                       "Q",
                                       "{",
                                       " ",
                                       " ",
                                       "\n",
                                       "\xC3\xA9",
                                       "\xE2\x82\xAC",
                                       "\xF0\x90\x8D\x88",
                                       "\xEF\xBF\xBD",
                                       "\xE4\xB8\x80",
                                       "\xED\xA0\x80",
                                       "\xF5",
                                       "\x80",
                                       "Wo"};
  static const mono::Font* const fonts[] = {&test_fonts::small, &test_fonts::bare,
                                            &test_fonts::sans};
  static const char* const font_names[] = {"small", "bare", "sans"};
  static constexpr int edges[] = {INT_MIN, INT_MIN + 1, -70000, 70000, INT_MAX - 40, INT_MAX};
  calls::Random random(seed);
  const int width = random.range(1, 70), height = random.range(8, 40);
  const auto start_seed = static_cast<std::uint32_t>(random.next());
  const auto value = [&random](int lo, int hi) {
    return random.chance(10) ? edges[random.range(0, 5)] : random.range(lo, hi);
  };
  if (describe) {
    std::printf("%s: a %d x %d buffer of random bytes (calls::Random(%lu).next() each), then\n",
                name, width, height, static_cast<unsigned long>(start_seed));
  } else {
    fill_random(start_seed, bytes_of(width, height));
  }
  LowLevelRenderer r(frame, width, height);
  if (random.chance(40)) {
    const int x = value(-10, width), y = value(-10, height);
    const int w = value(-5, width + 10), h = value(-5, height + 10);
    if (describe) std::printf("  set_clip_rect(%d, %d, %d, %d);\n", x, y, w, h);
    r.set_clip_rect(x, y, w, h);
  }
  for (int n = random.range(1, 4); n > 0; --n) {
    char text[64];
    int length = 0;
    for (int k = random.range(0, 10); k > 0; --k) {
      const char* piece = pieces[random.range(0, static_cast<int>(std::size(pieces)) - 1)];
      while (*piece != '\0' && length < 63) text[length++] = *piece++;
    }
    text[length] = '\0';
    const int f = random.range(0, 2);
    const bool color = random.chance(60);
    const bool box = random.chance(40);
    const int x = value(-30, width + 10), y = value(-10, height + 20);
    const int w = box ? value(-5, 80) : 0, h = box ? value(0, 50) : 0;
    const auto horizontal = static_cast<mono::Align>(random.range(0, 2));
    const auto vertical = static_cast<mono::Align>(random.range(0, 2));
    if (describe) {
      std::string escaped;
      for (int i = 0; i < length; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i]));
        escaped += hex;
      }
      if (box) {
        std::printf(
            "  draw_text_box(r, %d, %d, %d, %d, \"%s\", test_fonts::%s, Align(%d), "
            "Align(%d), %s);\n",
            x, y, w, h, escaped.c_str(), font_names[f], static_cast<int>(horizontal),
            static_cast<int>(vertical), color ? "true" : "false");
      } else {
        std::printf("  draw_text(r, %d, %d, \"%s\", test_fonts::%s, %s);\n", x, y, escaped.c_str(),
                    font_names[f], color ? "true" : "false");
      }
    } else if (box) {
      mono::draw_text_box(r, x, y, w, h, text, *fonts[f], horizontal, vertical, color);
    } else {
      mono::draw_text(r, x, y, text, *fonts[f], color);
    }
  }
  if (!describe) report(name, width, height);
}

// The frames that panel::stream sends in every layout: the demo scene (seed
// 0) and random bytes, among them a memory LCD taller than its 255 lines.
struct StreamFrame {
  int width, height;
  std::uint32_t seed;
};
constexpr StreamFrame stream_frames[] = {
    {demo_scene::width, demo_scene::height, 0}, {37, 29, 1}, {61, 17, 2}, {9, 300, 3}, {1, 1, 4}};
// The rectangles of each, the whole frame first.
constexpr int stream_rects[][4] = {
    {0, 0, INT_MAX, INT_MAX},      {3, 2, 20, 9}, {-5, 7, 30, INT_MAX},
    {INT_MIN + 10, 1, INT_MAX, 5}, {5, 5, 1, 1},  {INT_MAX, INT_MAX, INT_MAX, 1}};

// One line a frame and layout (layout l: order l / 8, rotation l / 2 % 4,
// ink_is_one l % 2): each rectangle's bytes as their FNV-1a hash and count.
// With `wanted`, only describes the check of that name.
void panel_streams(const char* wanted) {
  char name[32];
  for (int f = 0; f < static_cast<int>(std::size(stream_frames)); ++f) {
    const StreamFrame& s = stream_frames[f];
    bool made = false;
    for (int l = 0; l < 24; ++l) {
      std::snprintf(name, sizeof name, "stream/%d/%d", f, l);
      if (wanted != nullptr && std::strcmp(wanted, name) != 0) continue;
      const mono::panel::Layout layout{static_cast<mono::panel::Order>(l / 8),
                                       static_cast<mono::panel::Rotation>(l / 2 % 4), l % 2 == 1};
      if (wanted != nullptr) {
        if (s.seed == 0) {
          std::printf("  mono::panel::stream of the demo scene (%d x %d)", s.width, s.height);
        } else {
          std::printf(
              "  mono::panel::stream of a %d x %d frame of random bytes (calls::Random(%lu).next() "
              "each)",
              s.width, s.height, static_cast<unsigned long>(s.seed));
        }
        std::printf(" in Layout{Order(%d), Rotation(%d), %s}, rectangles", l / 8, l / 2 % 4,
                    l % 2 == 1 ? "true" : "false");
        for (const auto& r : stream_rects) std::printf(" (%d, %d, %d, %d)", r[0], r[1], r[2], r[3]);
        std::printf("\n");
        continue;
      }
      if (!made) {
        if (s.seed == 0) {
          std::memset(frame, 0, sizeof frame);
          LowLevelRenderer demo(frame, s.width, s.height);
          demo_scene::draw(demo);
        } else {
          fill_random(s.seed, bytes_of(s.width, s.height));
        }
        made = true;
      }
      std::printf("%s", name);
      for (const auto& r : stream_rects) {
        std::uint32_t hash = 2166136261u;
        unsigned long count = 0;
        mono::panel::stream(frame, s.width, s.height, layout, r[0], r[1], r[2], r[3],
                            [&](const std::uint8_t* bytes, std::size_t n) {
                              for (std::size_t i = 0; i < n; ++i) {
                                hash = (hash ^ bytes[i]) * 16777619u;
                              }
                              count += n;
                            });
        std::printf(" %08lx/%lu", static_cast<unsigned long>(hash), count);
      }
      std::printf("\n");
    }
  }
}

// Runs every check, or with `wanted` only describes the one of that name.
void checks(const char* wanted) {
  const bool describe = wanted != nullptr;
  int index = 0;
  if (!describe) {
    scenes();
    workload_frames();
    operations();
    panel_streams(nullptr);
  } else if (std::strncmp(wanted, "stream/", 7) == 0) {
    panel_streams(wanted);
  } else if (std::strncmp(wanted, "scene/", 6) == 0) {
    std::printf("  the %s picture of docs/, as tools/ draws it\n", wanted + 6);
  } else if (std::strncmp(wanted, "workload/", 9) == 0) {
    std::printf("  the benchmark workload %s on a cleared %d x %d buffer\n", wanted + 9,
                workloads::width, workloads::height);
  } else if (std::sscanf(wanted, "op/%d", &index) == 1) {
    describe_operation(index);
  }
  char name[64];
  for (int k = 0; k < calls::kind_count; ++k) {
    for (int j = 0; j < edge_calls_per_kind; ++j) {
      std::snprintf(name, sizeof name, "edge/%d/%d", k, j);
      if (describe && std::strcmp(wanted, name) != 0) continue;
      run_sequence(name, static_cast<std::uint32_t>(100000 + k * 1000 + j), true, k, describe);
    }
  }
  for (int i = 0; i < wild_sequences; ++i) {
    std::snprintf(name, sizeof name, "edgeseq/%d", i);
    if (describe && std::strcmp(wanted, name) != 0) continue;
    run_sequence(name, static_cast<std::uint32_t>(50000 + i), true, sequences::any, describe);
  }
  for (int i = 0; i < random_sequences; ++i) {
    std::snprintf(name, sizeof name, "seq/%d", i);
    if (describe && std::strcmp(wanted, name) != 0) continue;
    run_sequence(name, static_cast<std::uint32_t>(i), false, sequences::any, describe);
  }
  for (int i = 0; i < paged_sequences; ++i) {
    std::snprintf(name, sizeof name, "page/%d", i);
    if (describe && std::strcmp(wanted, name) != 0) continue;
    run_paged_sequence(name, static_cast<std::uint32_t>(i), describe);
  }
  for (int i = 0; i < text_checks; ++i) {
    std::snprintf(name, sizeof name, "text/%d", i);
    if (describe && std::strcmp(wanted, name) != 0) continue;
    run_text(name, static_cast<std::uint32_t>(70000 + i), describe);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "describe") == 0) {
    for (int i = 2; i < argc; ++i) checks(argv[i]);
    return 0;
  }
  checks(nullptr);
  std::printf("end\n");
  return 0;
}
