// The frames the device must draw exactly as the desktop does. Each check
// prints one line, its name and the hash of the frame it leaves:
//   scene/<name>   the pictures of the documentation
//   op/<i>         every entry of the table of all operations, three ways
//   edge/<kind>/<j>  one call of each kind with arguments at the edges of int
//   seq/<i>        random sequences of every operation, and edgeseq/<i>
//                  with wild arguments
// The same program runs on the device and on the host; the two outputs must
// be equal. On the host, `describe NAME...` prints the calls of checks.
#include <cstdio>
#include <cstring>
#include <vector>

#include "device/tests/sequences.h"
#include "tests/operations.h"
#include "tools/demo_scene.h"
#include "tools/font_showcase.h"

namespace {

using sequences::Kind;
using sequences::Range;

constexpr int random_sequences = 5000;
constexpr int wild_sequences = 1000;
constexpr int edge_calls_per_kind = 32;

std::uint8_t frame[400 * font_showcase::height / 8];

int bytes_of(int width, int height) { return (width * height + 7) / 8; }

void report(const char* name, int width, int height) {
  std::printf("%s %08lx\n", name,
              static_cast<unsigned long>(sequences::frame_hash(frame, bytes_of(width, height))));
}

void fill_random(std::uint32_t seed, int size) {
  sequences::Random random(seed);
  for (int i = 0; i < size; ++i) frame[i] = static_cast<std::uint8_t>(random.next() >> 24);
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

// Each operation of the table on a clear buffer in colour, on a full one
// clearing, and on random bytes inside a clip rectangle.
void operations(bool describe_only, int only) {
  constexpr int w = 37, h = 29;
  const auto& ops = all_operations();
  for (int i = 0; i < static_cast<int>(ops.size()); ++i) {
    if (describe_only) {
      if (i == only) {
        std::printf(
            "  \"%s\" of tests/operations.cpp on a 37 x 29 buffer: in colour on a clear "
            "one, without colour on a full one, in colour on random bytes after "
            "set_clip_rect(5, 4, 20, 15)\n",
            ops[static_cast<std::size_t>(i)].name.c_str());
      }
      continue;
    }
    std::uint32_t h1, h2, h3;
    {
      std::memset(frame, 0, static_cast<std::size_t>(bytes_of(w, h)));
      LowLevelRenderer r(frame, w, h);
      ops[static_cast<std::size_t>(i)].draw(r, true);
      h1 = sequences::frame_hash(frame, bytes_of(w, h));
    }
    {
      std::memset(frame, 0xFF, static_cast<std::size_t>(bytes_of(w, h)));
      LowLevelRenderer r(frame, w, h);
      ops[static_cast<std::size_t>(i)].draw(r, false);
      h2 = sequences::frame_hash(frame, bytes_of(w, h));
    }
    {
      fill_random(static_cast<std::uint32_t>(i), bytes_of(w, h));
      LowLevelRenderer r(frame, w, h);
      r.set_clip_rect(5, 4, 20, 15);
      ops[static_cast<std::size_t>(i)].draw(r, true);
      h3 = sequences::frame_hash(frame, bytes_of(w, h));
    }
    std::printf("op/%d %08lx%08lx%08lx\n", i, static_cast<unsigned long>(h1),
                static_cast<unsigned long>(h2), static_cast<unsigned long>(h3));
  }
}

sequences::Sequence sequence;
sequences::Prepared prepared;

void run_sequence(const char* name, std::uint32_t seed, Range range, Kind kind, bool describe) {
  sequences::make_sequence(seed, range, kind, sequence);
  if (describe) {
    std::printf("%s: a %d x %d buffer of random bytes (seed %lu), then\n", name, sequence.width,
                sequence.height, static_cast<unsigned long>(sequence.start_seed));
    for (int i = 0; i < sequence.length; ++i) sequences::print(sequence.calls[i]);
    return;
  }
  fill_random(sequence.start_seed, bytes_of(sequence.width, sequence.height));
  LowLevelRenderer r(frame, sequence.width, sequence.height);
  for (int i = 0; i < sequence.length; ++i) {
    sequences::prepare(sequence.calls[i], prepared);
    sequences::apply(sequence.calls[i], prepared, r);
  }
  report(name, sequence.width, sequence.height);
}

// Runs every check, or with `wanted` only describes the one of that name.
void checks(const char* wanted) {
  char name[64];
  if (wanted == nullptr) {
    scenes();
  } else if (std::strncmp(wanted, "scene/", 6) == 0) {
    std::printf("  the %s picture of docs/, as tools/ draws it\n", wanted + 6);
  }
  if (wanted == nullptr) {
    operations(false, 0);
  } else {
    int i = 0;
    if (std::sscanf(wanted, "op/%d", &i) == 1) operations(true, i);
  }
  for (int k = 0; k < static_cast<int>(Kind::count); ++k) {
    for (int j = 0; j < edge_calls_per_kind; ++j) {
      std::snprintf(name, sizeof name, "edge/%s/%d", sequences::name(static_cast<Kind>(k)), j);
      if (wanted != nullptr && std::strcmp(wanted, name) != 0) continue;
      run_sequence(name, static_cast<std::uint32_t>(100000 + k * 1000 + j), Range::extreme,
                   static_cast<Kind>(k), wanted != nullptr);
    }
  }
  for (int i = 0; i < wild_sequences; ++i) {
    std::snprintf(name, sizeof name, "edgeseq/%d", i);
    if (wanted != nullptr && std::strcmp(wanted, name) != 0) continue;
    run_sequence(name, static_cast<std::uint32_t>(50000 + i), Range::extreme, Kind::count,
                 wanted != nullptr);
  }
  for (int i = 0; i < random_sequences; ++i) {
    std::snprintf(name, sizeof name, "seq/%d", i);
    if (wanted != nullptr && std::strcmp(wanted, name) != 0) continue;
    run_sequence(name, static_cast<std::uint32_t>(i), Range::near, Kind::count, wanted != nullptr);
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
