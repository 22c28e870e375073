/*
 * Plays one-bit pictures through a simulated panel and samples its look at fixed steps of model
 * time, giving the RGBA frames of two GIFs. Each animation function draws its pictures, schedules
 * refreshes on its own panel, and passes samples with a caption strip to a shared function that
 * merges repeats. Time is a plain counter in milliseconds, so nothing waits on a real clock. A
 * refresh has to be given to the panel before the moments it affects are sampled, which is why
 * sampling and refreshing alternate in time order. The last function encodes a finished animation
 * and reports failures as text.
 */
#include "tools/epaper_pictures.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "assets/fonts.h"
#include "preview/frames/gif_recording.h"
#include "preview/panel/panel.h"
#include "preview/scene/theme.h"
#include "renderer/font.h"
#include "renderer/low_level_renderer.h"
#include "tools/picture_frames.h"

namespace epaper_pictures {

namespace {

using preview::panel::Colour;
using PanelFrame = preview::panel::Frame;
using preview::panel::Kind;
using preview::panel::Panel;
using preview::panel::Profile;
using preview::panel::Refresh;
using preview::panel::Timing;

// The panel in the paper theme's colours, a caption strip below it.
constexpr Colour to_colour(preview::Rgb c) { return {c.r, c.g, c.b}; }
constexpr Colour ink = to_colour(preview::theme_table[1].set);
constexpr Colour ground = to_colour(preview::theme_table[1].clear);
constexpr Colour caption_ground{250, 249, 245};
constexpr Colour caption_ink{44, 44, 48};
constexpr int caption_height = 22;

// Model time between samples: the full refresh's phases are 300 ms long, a
// partial refresh's fade 400 ms.
constexpr std::int64_t full_step_ms = 50;
// The 1000 ms between ticks is a multiple of this step, so the sampling loop in ghosts() lands
// exactly on each tick. Both steps are also multiples of 10 ms, the unit of GIF delays.
constexpr std::int64_t ghost_step_ms = 100;

// The profile is copied once into a static, so the reference stays valid for the rest of the run.
// The lookup is dereferenced unchecked: the name must be one that find_profile knows.
const Profile& epd_4_2() {
  static const Profile profile = *preview::panel::find_profile("epd-4.2");
  return profile;
}

// Rows follow each other without padding and only the total is rounded up to a byte: 10 x 3 pixels
// are 30 bits, so 4 bytes.
std::size_t packed_bytes(int width, int height) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 7) / 8;
}

Refresh full_of(const Panel& panel) { return {Kind::full, {0, 0, panel.width(), panel.height()}}; }

// A sample of `step_ms`; equal samples in a row become one longer frame.
void add_sample(Animation& animation, std::vector<std::uint8_t> rgba, std::int64_t step_ms) {
  // Only the last frame is compared, so a look that returns later gets a frame of its own. The
  // caption is part of the pixels, hence a new caption also starts a new frame. Twenty equal
  // samples of 50 ms end as one frame of 1000 ms.
  if (!animation.frames.empty() && animation.frames.back().rgba == rgba) {
    animation.frames.back().duration_ms += static_cast<int>(step_ms);
  } else {
    animation.frames.push_back({std::move(rgba), static_cast<int>(step_ms)});
  }
}

void put(std::uint8_t* p, Colour c) {
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = 255;
}

// The caption strip at the foot of a width-pixel-wide frame.
void draw_caption(std::vector<std::uint8_t>& rgba, int width, int height, const std::string& text) {
  // The strip is drawn as a one-bit picture first, because the renderer sets bits, not colours.
  // The vector starts as zeros, so whatever the text leaves untouched becomes caption_ground.
  std::vector<std::uint8_t> bits(packed_bytes(width, caption_height));
  LowLevelRenderer renderer(bits.data(), width, caption_height);
  renderer.draw_text(8, 16, text.c_str(), font_sans_12);
  const int top = height - caption_height;
  for (int y = 0; y < caption_height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x);
      // The leftmost pixel is the highest bit of its byte: pixel 10 is in byte 1, at bit 7 - 2 =
      // 5.
      const bool set = ((bits[i / 8] >> (7 - i % 8)) & 1) != 0;
      // The strip's rows are shifted down by `top`, and the pixel index is multiplied by 4 for the
      // RGBA bytes. The buffer must therefore hold width x height x 4 bytes, with the strip
      // counted in the height.
      put(&rgba[(static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)) *
                4],
          set ? caption_ink : caption_ground);
    }
  }
}

// "0.4 s".
std::string seconds(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
  return text;
}

// The dashboard that the full refresh brings: a title bar, a reading in
// large numerals, two smaller ones and a bar chart of the last twelve hours.
std::vector<std::uint8_t> dashboard(int width, int height) {
  std::vector<std::uint8_t> bits(packed_bytes(width, height));
  LowLevelRenderer r(bits.data(), width, height);
  r.draw_filled_rectangle(0, 0, width, 30, true);
  // The bar above is set, so its texts are drawn with false, as clear pixels.
  r.draw_text(12, 20, "Greenhouse", font_sans_12, false);
  r.draw_text(width - 50, 20, "07:45", font_sans_12, false);
  // The literal is split before the C because C is a hexadecimal digit and would otherwise be read
  // as part of the \xB0 escape.
  r.draw_text(16, 92,
              "21.5\xC2\xB0"
              "C",
              font_digits_40);
  r.draw_text(250, 62, "humidity", font_sans_12);
  r.draw_text(250, 80, "64 %", font_sans_12);
  r.draw_text(250, 102, "soil", font_sans_12);
  r.draw_text(250, 120, "moist", font_sans_12);
  r.draw_line(16, 134, width - 17, 134, true);
  r.draw_text(16, 154, "temperature, last 12 hours", font_sans_12);
  // Heights in pixels, measured up from `base`. The tallest, 108, starts 124 rows above the bottom
  // edge.
  constexpr int bars[12] = {52, 48, 44, 41, 40, 46, 60, 78, 94, 104, 108, 100};
  const int base = height - 16;
  for (int i = 0; i < 12; ++i) {
    // Bars are 22 wide every 30 pixels, leaving gaps of 8; the last covers columns 350 to 371. A
    // bar ends on row base - 1, so one clear row separates it from the axis at base + 1.
    r.draw_filled_rectangle(20 + i * 30, base - bars[i], 22, bars[i], true);
  }
  r.draw_line(16, base + 1, width - 17, base + 1, true);
  return bits;
}

// The panel's look at `t_ms`, a caption below.
std::vector<std::uint8_t> full_sample(const Panel& panel, std::int64_t t_ms, int height,
                                      const std::string& caption) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(panel.width()) *
                                 static_cast<std::size_t>(height) * 4);
  panel.render(t_ms, ink, ground, preview::panel::Rotation::r0, preview::panel::PixelFormat::rgba,
               rgba);
  draw_caption(rgba, panel.width(), height, caption);
  return rgba;
}

// The ghost picture shows this corner of the panel, each pixel as a
// zoom x zoom block.
constexpr int crop_width = 200;
constexpr int crop_height = 110;
constexpr int zoom = 2;
constexpr int partials = 10;

// Tick `k` of the counter: its reading in large numerals and a block that
// moves along a track, inside a frame; only the reading and the block change.
std::vector<std::uint8_t> counter(int width, int height, int k) {
  std::vector<std::uint8_t> bits(packed_bytes(width, height));
  LowLevelRenderer r(bits.data(), width, height);
  // The outline follows the edge of the crop, so it frames the finished picture although it is
  // drawn on the whole panel.
  r.draw_rectangle(0, 0, crop_width, crop_height, true);
  char reading[8];
  // Three digits with leading zeros keep the reading's length constant: tick 3 gives "021", and
  // the last tick, 11, gives "077".
  std::snprintf(reading, sizeof reading, "%03d", 7 * k);
  r.draw_text(14, 54, reading, font_digits_40);
  r.draw_text(112, 30, "count", font_sans_12);
  r.draw_text(112, 48, "every 1 s", font_sans_12);
  // The block moves by half its width, so each tick has pixels that clear, stay and set. From tick
  // 0 to 1, columns 14 to 25 clear, 26 to 37 stay set and 38 to 49 become set.
  r.draw_filled_rectangle(14 + 12 * k, 68, 24, 24, true);
  r.draw_line(10, 96, crop_width - 11, 96, true);
  return bits;
}

std::vector<std::uint8_t> ghost_sample(const Panel& panel, std::int64_t t_ms,
                                       const std::string& caption) {
  const int width = crop_width * zoom;
  const int height = crop_height * zoom + caption_height;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height) * 4);
  const Colour accent = preview::panel::accent_colour(panel.profile().colours);
  for (int y = 0; y < crop_height; ++y) {
    for (int x = 0; x < crop_width; ++x) {
      // Asking for single pixels allows the crop and the enlargement to be done here, where
      // full_sample has the panel render itself whole.
      const preview::panel::PixelLook look = panel.look(x, y, t_ms);
      const Colour c = look.accent ? accent : preview::panel::mix(ground, ink, look.level);
      for (int dy = 0; dy < zoom; ++dy) {
        for (int dx = 0; dx < zoom; ++dx) {
          // Panel pixel (3, 2) fills columns 6 and 7 of rows 4 and 5. Its first index is 4 * 400 +
          // 6 = 1606, which is byte 6424.
          const std::size_t at =
              static_cast<std::size_t>(y * zoom + dy) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(x * zoom + dx);
          put(&rgba[at * 4], c);
        }
      }
    }
  }
  draw_caption(rgba, width, height, caption);
  return rgba;
}

}  // namespace

Animation full_refresh() {
  Panel panel(epd_4_2());
  const int width = panel.width();
  const int height = panel.height() + caption_height;
  Animation animation{files[0], width, height, {}};

  // The built-in picture keeps ink as 0: the panel's frames set it.
  std::vector<std::uint8_t> old_picture(packed_bytes(width, panel.height()));
  for (std::size_t i = 0; i < old_picture.size(); ++i) {
    old_picture[i] = static_cast<std::uint8_t>(~picture_frames::builtin_picture()[i]);
  }
  const std::vector<std::uint8_t> new_picture = dashboard(width, panel.height());

  // This refresh only puts the old picture on the panel. Sampling begins at `shown`, when it is
  // over, so it does not appear in the animation.
  panel.refresh(full_of(panel), PanelFrame{old_picture, {}}, 0, 0);
  const std::int64_t shown = panel.free_at();
  const std::int64_t start = shown + 1000;
  panel.refresh(full_of(panel), PanelFrame{new_picture, {}}, 1, start);
  const Timing timing = preview::panel::refresh_timing(epd_4_2(), Kind::full, panel.speed());
  // With phases of 300 ms the waveform lasts 1200 ms and a quarter is 300.
  const std::int64_t quarter = timing.waveform_ms / 4;
  const std::int64_t waveform = start + timing.power_on_ms;
  const std::int64_t end = panel.free_at();

  // The tests below run in time order, each relying on the earlier ones having failed. The 1500 ms
  // after `end` hold the new picture before the GIF loops.
  for (std::int64_t t = shown; t < end + 1500; t += full_step_ms) {
    std::string caption;
    // Captions give the time at which a step began, counted from `start`, not the time of the
    // sample. The text thus stays the same throughout a step and equal samples can merge.
    const auto at = [start](std::int64_t from) { return seconds(from - start) + "   "; };
    if (t < start) {
      caption = "the old picture, before the full refresh";
    } else if (t < waveform) {
      caption = at(start) + "powering on";
    } else if (t < waveform + timing.waveform_ms) {
      static const char* const phases[4] = {"the old picture inverted", "all ink", "all ground",
                                            "the new picture"};
      // 650 ms into the waveform, 650 / 300 gives 2, the third phase. The limit of 3 keeps the
      // index inside `phases` when the waveform does not divide by 4: with 1203 ms, the sample at
      // 1200 would give 4.
      const std::int64_t phase = std::min<std::int64_t>((t - waveform) / quarter, 3);
      caption = at(waveform + phase * quarter) + "phase " + std::to_string(phase + 1) +
                " of 4: " + phases[phase];
    } else if (t < end) {
      caption = at(waveform + timing.waveform_ms) + "powering off";
    } else {
      caption = at(end) + "done: the panel is free";
    }
    add_sample(animation, full_sample(panel, t, height, caption), full_step_ms);
  }
  return animation;
}

Animation ghosts() {
  Panel panel(epd_4_2());
  Animation animation{files[1], crop_width * zoom, crop_height * zoom + caption_height, {}};
  const auto frame_of = [&panel](int k) { return counter(panel.width(), panel.height(), k); };

  // The first refresh of a panel is full; the preview's own choice with
  // --full-every 10 then makes ten partial refreshes, one a second, and a
  // full one.
  std::vector<std::uint8_t> bits = frame_of(0);
  panel.refresh(panel.default_refresh(PanelFrame{bits, {}}, partials), PanelFrame{bits, {}}, 0, 0);
  std::int64_t t = panel.free_at();
  std::int64_t tick = t + 1000;
  std::string caption = "after a full refresh: no ghosts";
  // One pass more than `partials`: the eleventh tick is the one that brings the full refresh.
  for (int k = 1; k <= partials + 1; ++k, tick += 1000) {
    // The time up to this tick is sampled before the tick's refresh is made, so these samples
    // still carry the caption set by the previous pass.
    for (; t < tick; t += ghost_step_ms) {
      add_sample(animation, ghost_sample(panel, t, caption), ghost_step_ms);
    }
    bits = frame_of(k);
    const PanelFrame frame{bits, {}};
    const std::optional<preview::panel::RefreshRecord> made =
        panel.refresh(panel.default_refresh(frame, partials), frame, k, tick);
    if (made && made->kind == Kind::partial) {
      // Each partial refresh is named, with the residue it leaves, from its
      // start to the next tick.
      char residue[16];
      std::snprintf(residue, sizeof residue, "%.2f", static_cast<double>(made->largest_residue));
      caption = "partial refresh " + std::to_string(k) + " of " + std::to_string(partials) +
                ": largest residue " + residue;
    } else {
      caption = "full refresh after " + std::to_string(partials) + " partial ones";
    }
  }
  // The loop above stops right after making the last refresh, so its samples are taken here.
  for (; t < panel.free_at(); t += ghost_step_ms) {
    add_sample(animation, ghost_sample(panel, t, caption), ghost_step_ms);
  }
  caption = "after the full refresh: every ghost cleared";
  // `end` is fixed before `t` advances, giving 15 samples of the settled panel.
  for (const std::int64_t end = t + 1500; t < end; t += ghost_step_ms) {
    add_sample(animation, ghost_sample(panel, t, caption), ghost_step_ms);
  }
  return animation;
}

std::vector<Animation> animations() {
  std::vector<Animation> all;
  all.push_back(full_refresh());
  all.push_back(ghosts());
  return all;
}

bool write_gif(const std::string& path, const Animation& animation, std::string& error) {
  preview::GifRecording gif;
  if (!gif.open(path, animation.width, animation.height, error)) return false;
  // Frame is this namespace's RGBA frame; the panel's own type is called PanelFrame here to keep
  // them apart. add_frame gets a bare pointer, so each frame must have the size given to open.
  for (const Frame& frame : animation.frames) {
    if (!gif.add_frame(frame.rgba.data(), frame.duration_ms)) {
      error = gif.error();
      gif.discard();
      return false;
    }
  }
  if (!gif.finish()) {
    error = gif.error();
    return false;
  }
  return true;
}

}  // namespace epaper_pictures
