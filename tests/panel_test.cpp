// The e-paper panel model: refresh requests, the preview's own choice of
// refreshes, timing, ghosts, the panel's look over time, warnings, the log
// and rotation.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "preview/panel/panel.h"

namespace {

using namespace preview::panel;

// An 8 x 4 panel with round figures: full 400 ms, partial 100 ms, powering
// on 10 ms and off 20 ms, a full refresh advised after 3 partial ones.
Profile small_panel(Colours colours = Colours::bw, bool fast = true) {
  // With a width of 8 each row is exactly one byte of a plane. A full refresh holds the panel for
  // 10 + 400 + 20 = 430 ms and a partial one for 10 + 100 + 20 = 130 ms.
  Profile p;
  p.name = "small";
  p.width = 8;
  p.height = 4;
  p.colours = colours;
  p.full_ms = 400;
  p.partial_ms = 100;
  // A fast panel drives only the pixels that change in a partial refresh; a slow one drives all
  // those in the rectangle, which shows while it runs.
  p.fast_partial = fast;
  p.power_on_ms = 10;
  p.power_off_ms = 20;
  p.full_every = 3;
  // Ink turned to ground leaves 0.1 and ground turned to ink 0.04. Residues add up on a pixel
  // until they reach the cap of 0.25.
  p.ghost_erase = 0.1;
  p.ghost_draw = 0.04;
  p.ghost_cap = 0.25;
  return p;
}

// A picture of rows of '.' (ground), '#' (ink) and 'a' (accent), as the two
// planes of a frame.
struct Picture {
  // The first row sets the width, so there must be at least one row and all should be equally
  // long. A single "#" gives one byte with its top bit set, enough to ink pixel (0, 0) of a larger
  // panel, as missing bytes read as ground.
  Picture(std::initializer_list<const char*> rows) {
    const int width = static_cast<int>(std::string(*rows.begin()).size());
    const std::size_t bytes = (static_cast<std::size_t>(width) * rows.size() + 7) / 8;
    black.assign(bytes, 0);
    accent.assign(bytes, 0);
    std::size_t i = 0;
    for (const char* row : rows) {
      for (const char* c = row; *c != '\0'; ++c, ++i) {
        // Pixels run from the high bit down, and rows follow each other without padding: in a
        // picture 8 wide, pixel (1, 2) is number 17, which is bit 0x40 of byte 2.
        const auto bit = static_cast<std::uint8_t>(0x80u >> (i % 8));
        if (*c == '#') black[i / 8] |= bit;
        if (*c == 'a') accent[i / 8] |= bit;
      }
    }
  }
  Frame frame() const { return {black, accent}; }
  std::vector<std::uint8_t> black;
  std::vector<std::uint8_t> accent;
};

// This matches the look of a new panel, so a first frame of it asks for no refresh.
const Picture blank{"........", "........", "........", "........"};

// What the panel shows at `t`, as rows like Picture's, a grey as the digit of
// its tenths ('1' to '9') and a residue's tenths rounded.
std::string shown(const Panel& panel, std::int64_t t) {
  std::string text;
  for (int y = 0; y < panel.height(); ++y) {
    if (y > 0) text += '|';
    for (int x = 0; x < panel.width(); ++x) {
      const PixelLook look = panel.look(x, y, t);
      // Rounding hides the weak residue: new ink at 0.96 gives 10 tenths and reads as '#', and a
      // ground residue of 0.04 reads as '.'. The cap of 0.25 gives 2.5 tenths, rounded away from
      // zero to '3'.
      const long tenths = std::lround(look.level * 10);
      // The accent is looked at first, because an accent pixel has a level too and would otherwise
      // be written as ink.
      text += look.accent ? 'a' : tenths <= 0 ? '.' : tenths >= 10 ? '#' : char('0' + tenths);
    }
  }
  return text;
}

// The rectangle is that of the small panel, but a full refresh ignores it and covers the whole
// panel, so this also serves for the larger profiles.
Refresh full() { return {Kind::full, {0, 0, 8, 4}}; }
Refresh partial(int x, int y, int w, int h) { return {Kind::partial, {x, y, w, h}}; }

TEST(PanelTiming, a_refresh_takes_power_on_waveform_and_power_off_over_the_speed) {
  struct Case {
    const char* profile;
    Kind kind;
    double speed;
    Timing timing;
  };
  // Each of the three times is divided and rounded by itself: at speed 3, 100 / 3 = 33.3 becomes
  // 33, and at a million even 1200 ms becomes 0. Factors below 0.001 are raised to it, while one
  // that is not a number counts as 1.
  const Case cases[] = {
      {"epd-4.2", Kind::full, 1, {100, 1200, 300}},
      {"epd-4.2", Kind::partial, 1, {100, 400, 300}},
      {"epd-4.2", Kind::full, 4, {25, 300, 75}},
      {"epd-4.2", Kind::partial, 0.5, {200, 800, 600}},
      {"epd-4.2", Kind::full, 1000000, {0, 0, 0}},
      {"epd-4.2", Kind::full, 0.001, {100000, 1200000, 300000}},
      {"epd-4.2", Kind::none, 1, {0, 0, 0}},
      {"epd-4.2-bwr", Kind::full, 1, {100, 25000, 250}},
      {"epd-4.2-bwr", Kind::partial, 3, {33, 500, 83}},  // rounded to the nearest ms
      {"epd-2.9-bwr", Kind::partial, 1, {0, 0, 0}},      // it has none
      {"epd-7.5", Kind::full, 1, {140, 4200, 42}},
      {"epd-7.5", Kind::full, 0, {140000, 4200000, 42000}},  // cut to the slowest speed
      {"epd-7.5", Kind::full, -3, {140000, 4200000, 42000}},
      {"epd-7.5", Kind::full, std::nan(""), {140, 4200, 42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + kind_name(c.kind) + " at " +
                 std::to_string(c.speed));
    // The result of find_profile is dereferenced without a check, so each name in the table has to
    // be a known profile.
    EXPECT_EQ(refresh_timing(*find_profile(c.profile), c.kind, c.speed), c.timing);
  }
}

TEST(PanelTiming, the_panel_is_busy_until_powered_off_and_a_refresh_asked_meanwhile_waits) {
  Panel panel(*find_profile("epd-4.2"));
  const Picture picture{"#"};
  // A new panel is free at the earliest time there is, so its first refresh can start at any time
  // asked.
  EXPECT_FALSE(panel.busy(std::numeric_limits<std::int64_t>::min()));
  auto first = panel.refresh(full(), picture.frame(), 1, 1000);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->start_ms, 1000);
  // 1000 + 100 + 1200 + 300: the panel counts as busy while powering on and off, not only during
  // the waveform.
  EXPECT_EQ(first->end_ms, 2600);
  EXPECT_EQ(panel.free_at(), 2600);
  EXPECT_TRUE(panel.busy(2599));
  EXPECT_FALSE(panel.busy(2600));
  // Asked while busy: starts when the panel is free.
  auto second = panel.refresh(partial(0, 0, 400, 300), blank.frame(), 2, 1500);
  ASSERT_TRUE(second);
  // The request came at 1500 but is moved to the end of the first refresh; its 800 ms count from
  // there.
  EXPECT_EQ(second->start_ms, 2600);
  EXPECT_EQ(second->end_ms, 3400);
  // The speed factor counts from the next refresh on; bad factors are refused.
  for (double bad : {0.0, -1.0, 0.0009, 1000001.0, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    // The values include those just outside both ends of the range, 0.0009 and 1000001. Unlike
    // refresh_timing, which brings a bad factor into range, set_speed refuses it.
    EXPECT_FALSE(panel.set_speed(bad)) << bad;
  }
  // A refused factor leaves the former speed in force.
  EXPECT_EQ(panel.speed(), 1);
  ASSERT_TRUE(panel.set_speed(2));
  auto third = panel.refresh(full(), picture.frame(), 3, 5000);
  ASSERT_TRUE(third);
  // At speed 2 the 1600 ms of a full refresh shrink to 800.
  EXPECT_EQ(third->end_ms - third->start_ms, 800);
}

TEST(PanelTiming, hostile_times_neither_overflow_nor_go_back) {
  Panel panel(*find_profile("epd-7.5"));
  const Picture picture{"#"};
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
  auto early = panel.refresh(full(), picture.frame(), 1, min);
  ASSERT_TRUE(early);
  EXPECT_EQ(early->start_ms, min);
  // 140 + 4200 + 42 = 4382 ms for a full refresh of this profile.
  EXPECT_EQ(early->end_ms, min + 4382);
  // Adding 4382 ms to the largest time would overflow. The requested time is therefore cut to 2^62
  // first, which leaves ample room for the end.
  auto late = panel.refresh(full(), blank.frame(), 2, max);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->end_ms - late->start_ms, 4382);
  EXPECT_EQ(late->start_ms, std::int64_t{1} << 62);  // the latest time the model takes
  EXPECT_TRUE(panel.busy(late->end_ms - 1));
  EXPECT_FALSE(panel.busy(late->end_ms));
  EXPECT_EQ(late->start_ms, std::int64_t{1} << 62);  // the latest start
  auto later = panel.refresh(full(), picture.frame(), 3, max);
  ASSERT_TRUE(later);
  // The cut applies to the time asked for, not to the wait: this refresh starts when the one
  // before it ends, which is past 2^62.
  EXPECT_EQ(later->start_ms, late->end_ms);
  EXPECT_EQ(panel.look(0, 0, later->end_ms).level, 1.0f);
  EXPECT_EQ(panel.look(0, 0, min).level, 0.0f);  // before it began: the look it began from
  // Coordinates outside the panel give the default look instead of reading beyond the pixels, even
  // at the ends of int.
  EXPECT_EQ(panel.look(-1, 0, max), PixelLook{});
  EXPECT_EQ(panel.look(800, 479, max), PixelLook{});
  EXPECT_EQ(panel.look(INT_MIN, INT_MAX, max), PixelLook{});
}

TEST(PanelOptions, speed_and_full_every_values_are_read_or_refused_with_one_line) {
  // Each text goes through both parsers. A 0 can mark refusal because neither parser accepts 0 as
  // a value.
  struct Case {
    const char* text;
    double speed;    // 0: refused
    int full_every;  // 0: refused
  };
  // The speed takes plain decimals, so "2.5" and "5." pass, but no sign, exponent, space or word.
  // The count takes whole numbers only and refuses both of those.
  const Case cases[] = {
      {"1", 1, 1},       {"2.5", 2.5, 0}, {"0.001", 0.001, 0}, {"1000000", 1e6, 1000000},
      {"1000001", 0, 0}, {"0", 0, 0},     {"-2", 0, 0},        {"+2", 0, 0},
      {"1e3", 0, 0},     {"inf", 0, 0},   {"nan", 0, 0},       {"", 0, 0},
      {" 2", 0, 0},      {"2x", 0, 0},    {"0.0009", 0, 0},    {"5.", 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The 7 here and the 9 below are values that no accepted text in the table gives, so they show
    // whether a refused text left the variable alone.
    double speed = 7;
    std::string error;
    EXPECT_EQ(parse_speed(c.text, speed, error), c.speed != 0);
    if (c.speed != 0) {
      EXPECT_EQ(speed, c.speed);
    } else {
      EXPECT_EQ(speed, 7);
      EXPECT_EQ(error, "'" + std::string(c.text) + "' is not a speed factor from 0.001 to 1000000");
    }
    int every = 9;
    // The speed parser may have left its message here, and the count is checked on its own.
    error.clear();
    EXPECT_EQ(parse_full_every(c.text, every, error), c.full_every != 0);
    EXPECT_EQ(every, c.full_every != 0 ? c.full_every : 9);
    if (c.full_every == 0) {
      EXPECT_EQ(error, "'" + std::string(c.text) +
                           "' is not a number of partial refreshes from 1 to 1000000");
    }
  }
}

// A request ends in one of three ways: accepted with a clipped rectangle, accepted as no refresh
// when nothing of it lies on the panel, or refused with a message when the kind is unknown.
TEST(PanelRequest, kinds_are_checked_and_rectangles_clipped_to_the_panel) {
  struct Case {
    // This kind decides, not the one inside the struct: the case of kind 3 carries a valid 2
    // inside and is still refused.
    int kind;
    MonoRefresh what;
    Refresh expected;
    const char* error;  // nullptr: accepted
  };
  const int any = 12345;
  // Clipping keeps the part on the panel: x -10 with width 30 covers columns -10 to 19, so 20
  // columns from 0 remain. With x and w both INT_MAX the right edge does not fit an int, so it
  // cannot be summed in one; with INT_MIN and INT_MAX it is -1, left of the panel.
  const Case cases[] = {
      {mono_refresh_none, {0, 0, 0, 10, 10}, {}, nullptr},
      {mono_refresh_full, {0, any, -any, INT_MIN, 0}, {Kind::full, {0, 0, 400, 300}}, nullptr},
      {mono_refresh_partial, {2, 10, 20, 30, 40}, {Kind::partial, {10, 20, 30, 40}}, nullptr},
      {mono_refresh_partial, {0, -10, -5, 30, 40}, {Kind::partial, {0, 0, 20, 35}}, nullptr},
      {mono_refresh_partial, {0, 390, 290, 30, 40}, {Kind::partial, {390, 290, 10, 10}}, nullptr},
      {mono_refresh_partial,
       {0, -10, -10, INT_MAX, INT_MAX},
       {Kind::partial, {0, 0, 400, 300}},
       nullptr},
      {mono_refresh_partial, {0, INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {}, nullptr},
      {mono_refresh_partial, {0, INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {}, nullptr},
      {mono_refresh_partial, {0, 400, 0, 10, 10}, {}, nullptr},
      {mono_refresh_partial, {0, 0, -10, 10, 10}, {}, nullptr},
      {mono_refresh_partial, {0, 5, 5, 0, 10}, {}, nullptr},
      {mono_refresh_partial, {0, 5, 5, 10, -1}, {}, nullptr},
      {mono_refresh_partial, {0, 5, 5, INT_MIN, INT_MIN}, {}, nullptr},
      {3,
       {2, 0, 0, 10, 10},
       {},
       "mono_scene_refresh returned kind 3, not 0 (none), 1 (full) or 2 (partial): no refresh"},
      {-1,
       {0, 0, 0, 10, 10},
       {},
       "mono_scene_refresh returned kind -1, not 0 (none), 1 (full) or 2 (partial): no refresh"},
      {INT_MIN,
       {0, 0, 0, 10, 10},
       {},
       "mono_scene_refresh returned kind -2147483648, not 0 (none), 1 (full) or 2 (partial): "
       "no refresh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " at " + std::to_string(c.what.x) + ", " +
                 std::to_string(c.what.y) + " " + std::to_string(c.what.w) + " x " +
                 std::to_string(c.what.h));
    // It starts with a valid refresh, so a result that was not written would show. A refused
    // request, too, must leave the empty Refresh here.
    Refresh out{Kind::full, {1, 2, 3, 4}};
    std::string error;
    EXPECT_EQ(check_request(c.kind, c.what, 400, 300, out, error), c.error == nullptr);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(error, c.error ? c.error : "");
  }
}

TEST(PanelRequest, what_the_host_offers_comes_back_as_it_was_when_the_scene_keeps_it) {
  // No refresh, a full one and a partial one each have to survive the way out and back; otherwise
  // a scene that returns the offer untouched would get something else.
  for (const Refresh& offered : {Refresh{}, Refresh{Kind::full, {0, 0, 400, 300}},
                                 Refresh{Kind::partial, {0, 17, 400, 3}}}) {
    const MonoRefresh what = mono_refresh(offered);
    Refresh back;
    std::string error;
    // The offered kind is passed as the first argument, in the place of the value the scene
    // returns.
    ASSERT_TRUE(check_request(what.kind, what, 400, 300, back, error));
    EXPECT_EQ(back, offered);
  }
}

TEST(PanelRequest, a_panel_refuses_what_is_no_refresh_and_clips_what_it_is_given) {
  Panel panel(small_panel());
  const Picture picture{"########", "########", "########", "########"};
  // Four requests that come to nothing: the kind none, a rectangle starting at column 8 just off
  // the panel, one of width 0, and a kind that does not exist. None of them may count as a
  // refresh.
  EXPECT_FALSE(panel.refresh({Kind::none, {0, 0, 8, 4}}, picture.frame(), 1, 0));
  EXPECT_FALSE(panel.refresh(partial(8, 0, 5, 5), picture.frame(), 1, 0));
  EXPECT_FALSE(panel.refresh(partial(0, 0, 0, 4), picture.frame(), 1, 0));
  EXPECT_FALSE(panel.refresh({static_cast<Kind>(7), {0, 0, 8, 4}}, picture.frame(), 1, 0));
  EXPECT_EQ(panel.full_count() + panel.partial_count(), 0);
  auto made = panel.refresh(partial(6, -2, INT_MAX, 3), picture.frame(), 1, 0);
  ASSERT_TRUE(made);
  // Rows -2 to 0 leave only row 0, and of the huge width only columns 6 and 7 are on the panel.
  EXPECT_EQ(made->rect, (Rect{6, 0, 2, 1}));
  EXPECT_EQ(made->pixels_changed, 2);
  // The picture is ink all over, yet only the two pixels inside the clipped rectangle take it; the
  // others keep their old look.
  EXPECT_EQ(shown(panel, 1000), "......##|........|........|........");
}

// default_refresh only chooses. Each choice is then carried out, so the next step is compared with
// what the panel shows by then, and the order of the steps matters.
TEST(PanelPolicy, default_refreshes_follow_the_changed_rows_and_go_full_when_they_must) {
  struct Step {
    Picture picture;
    Refresh expected;
  };
  struct Case {
    const char* what;
    Profile profile;
    int full_every;  // 0: the profile's
    std::vector<Step> steps;
  };
  // With a partial time of 0 the profile has no partial refresh to choose.
  Profile no_partial = small_panel();
  no_partial.partial_ms = 0;
  const Picture one{"#.......", "........", "........", "........"};
  // Each of these pictures differs from the one before it in known rows: two adds rows 1 and 2,
  // three adds row 3, four clears row 0 and five clears row 1. Those rows are the rectangles
  // expected below.
  const Picture two{"#.......", ".#......", "..#.....", "........"};
  const Picture three{"#.......", ".#......", "..#.....", "...#...."};
  const Picture four{"........", ".#......", "..#.....", "...#...."};
  const Picture five{"........", "........", "..#.....", "...#...."};
  // In the second case the pictures two, three and four use up the 3 partial refreshes allowed, so
  // five goes full and the count starts again. The unchanged picture in between makes no refresh
  // and does not count.
  const Case cases[] = {
      {"nothing to show on a new panel: no refresh", small_panel(), 0, {{blank, {}}}},
      {"the first is full, then the rows that changed, the 4th after a full one full",
       small_panel(),
       0,
       {{one, full()},
        {one, {}},
        {two, partial(0, 1, 8, 2)},
        {three, partial(0, 3, 8, 1)},
        {four, partial(0, 0, 8, 1)},
        {five, full()},
        {four, partial(0, 1, 8, 1)}}},
      {"every other one full",
       small_panel(),
       1,
       {{one, full()}, {two, partial(0, 1, 8, 2)}, {three, full()}, {two, partial(0, 3, 8, 1)}}},
      {"rows far apart: their bounding box",
       small_panel(),
       0,
       {{one, full()},
        {Picture{"........", "........", "........", "#......#"}, partial(0, 0, 8, 4)}}},
      {"a panel without partial refreshes: every change full",
       no_partial,
       0,
       {{one, full()}, {two, full()}, {two, {}}, {one, full()}}},
      {"on red, only black changing: partial; the accent changing: full",
       small_panel(Colours::bwr),
       0,
       {{Picture{"a.......", "........", "........", "........"}, full()},
        {Picture{"a.......", "........", "#.......", "........"}, partial(0, 2, 8, 1)},
        {Picture{"a.......", "........", "#.......", ".......a"}, full()},
        {Picture{"#.......", "........", "#.......", ".......a"}, full()},
        {Picture{"#.......", "........", "#......#", ".......a"}, partial(0, 2, 8, 1)}}},
      {"yellow as red",
       small_panel(Colours::bwy),
       0,
       {{Picture{"a.......", "........", "........", "........"}, full()}}},
      {"a bw panel takes no accent",
       small_panel(),
       0,
       {{Picture{"a.......", "........", "........", "........"}, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Panel panel(c.profile);
    std::int64_t now = 0;
    int tick = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE("tick " + std::to_string(++tick));
      const Refresh chosen = panel.default_refresh(step.picture.frame(), c.full_every);
      EXPECT_EQ(chosen, step.expected);
      // When the choice is no refresh, this call refuses it and the panel stays as it was, so the
      // loop needs no special case.
      panel.refresh(chosen, step.picture.frame(), tick, now);
      now = panel.free_at();
    }
  }
  // The black plane under an accent pixel: no change that shows.
  Panel panel(small_panel(Colours::bwr));
  Picture accent{"a.......", "........", "........", "........"};
  panel.refresh(full(), accent.frame(), 1, 0);
  // The accent covers black: pixel (0, 0) now has its bit set in both planes but still looks like
  // accent, so no refresh is chosen.
  accent.black[0] = 0x80;
  EXPECT_EQ(panel.default_refresh(accent.frame()), Refresh{});
}

TEST(PanelGhosts, partial_refreshes_leave_residues_that_add_up_until_a_full_one) {
  // Pixel (0, 0) through a sequence of refreshes of the whole panel: F or P
  // for full or partial, then what the pixel becomes ('#' ink, '.' ground).
  struct Case {
    // Each step takes three characters: the kind, the pixel and a space.
    const char* sequence;
    float residue;
    const char* look;  // of the pixel after it, as shown() writes it
  };
  // For the capped case the sum runs 0.04, 0.14, 0.18, then 0.28, which is cut to 0.25. Repeating
  // the same ink adds nothing, because only a pixel that changes gains a residue.
  const Case cases[] = {
      {"F#", 0, "#"},
      {"P#", 0.04f, "#"},           // ground turned to ink: the weaker residue
      {"F# P.", 0.1f, "1"},         // ink erased: the stronger, a grey of 0.1
      {"P# P.", 0.14f, "1"},        // added up
      {"P# P# P#", 0.04f, "#"},     // a partial refresh that does not change it adds nothing
      {"P# P. P# P.", 0.25f, "3"},  // 0.28 is more than the cap
      {"P# P. P# P. P# P. P# P. P# P. F.", 0, "."},  // ten partial, then a full one clears it
      {"P# P. F# P.", 0.1f, "1"},
      {"F# P. P# F#", 0, "#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    // Both kinds of partial drive must end with the same residue, although the slow one also
    // drives pixels that do not change.
    for (bool fast : {true, false}) {
      SCOPED_TRACE(fast ? "fast" : "slow");
      Panel panel(small_panel(Colours::bw, fast));
      const std::string sequence = c.sequence;
      std::int64_t now = 0;
      float largest = 0;
      // The bound looks one character ahead because the last step has no space after it: "F# P."
      // has 5 characters and is read at 0 and 3.
      for (std::size_t i = 0; i + 1 < sequence.size(); i += 3) {
        Picture picture = blank;
        if (sequence[i + 1] == '#') picture.black[0] = 0x80;
        auto made = panel.refresh(sequence[i] == 'F' ? full() : partial(0, 0, 8, 4),
                                  picture.frame(), 1, now);
        ASSERT_TRUE(made);
        now = panel.free_at();
        // The largest residue of the panel is that of pixel (0, 0), since no other pixel changes
        // here.
        largest = made->largest_residue;
      }
      EXPECT_NEAR(panel.residue(0, 0), c.residue, 1e-6);
      EXPECT_NEAR(largest, c.residue, 1e-6);
      EXPECT_EQ(shown(panel, now).substr(0, 1), c.look);
    }
  }
}

TEST(PanelLook, a_full_refresh_inverts_darkens_lightens_then_shows_the_new_picture) {
  Panel panel(small_panel());
  const Picture old_picture{"##......", "........", "........", "........"};
  const Picture new_picture{"#.#.....", "........", "........", "........"};
  // This refresh ends at 430, so the partial one can start at 500 as asked and ends at 500 + 130 =
  // 630.
  panel.refresh(full(), old_picture.frame(), 1, 0);
  // Ghosts on (1, 0) and (2, 0).
  panel.refresh(partial(0, 0, 8, 1), new_picture.frame(), 2, 500);
  ASSERT_EQ(panel.free_at(), 630);
  auto made = panel.refresh(full(), old_picture.frame(), 3, 1000);
  ASSERT_TRUE(made);
  // Compared with what is shown, (1, 0) turns from ground to ink and (2, 0) from ink to ground:
  // two changes, one of them an erasure.
  EXPECT_EQ(made->pixels_changed, 2);
  EXPECT_EQ(made->ink_erased, 1);
  // A full refresh clears both residues, the 0.1 on (1, 0) and the 0.04 on (2, 0).
  EXPECT_EQ(made->largest_residue, 0.0f);
  // Power on 1000 to 1010, the waveform 1010 to 1410 in quarters, power off
  // until 1430.
  struct Case {
    std::int64_t t;
    const char* shown;
  };
  // The ink at (2, 0) has a residue of 0.04 as well, but its level of 0.96 is written as '#'.
  const char* before = "#1#.....|........|........|........";  // a ghost at (1, 0)
  const char* after = "##......|........|........|........";   // no ghosts
  // The 400 ms split into four phases of 100, and each boundary belongs to the phase that starts
  // there. Inverting keeps the ghost visible: its level of 0.1 becomes 0.9.
  const Case cases[] = {
      {999, before},   // before it began: the look it began from
      {1000, before},  // powering on
      {1009, before},
      {1010, ".9.#####|########|########|########"},  // the old look inverted
      {1109, ".9.#####|########|########|########"},
      {1110, "########|########|########|########"},  // all ink
      {1210, "........|........|........|........"},  // all ground
      {1309, "........|........|........|........"},
      {1310, after},  // the new picture
      {1429, after},  // powering off
      {1430, after},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(shown(panel, c.t), c.shown);
    // Busy depends only on the end of the latest refresh, so 999 counts as busy although this
    // refresh starts at 1000.
    EXPECT_EQ(panel.busy(c.t), c.t < 1430);
  }
}

TEST(PanelLook, a_partial_refresh_fades_inside_its_rectangle_and_leaves_the_rest_stale) {
  const Picture old_picture{"####....", "####....", "........", "........"};
  const Picture new_picture{"..##..##", "..##..##", "..##..##", "..##..##"};
  struct Case {
    bool fast;
    std::int64_t t;
    const char* shown;
  };
  // The refresh starts at 1000: power on until 1010, the waveform until
  // 1110, power off until 1130. Its rectangle is columns 0 to 5 of rows 0
  // to 2: columns 6 and 7, and row 3, stay as they were.
  const char* after = "11##....|11##....|..##....|........";  // erased ink's ghosts: 0.1
  // The fade is a straight line to the final level, residue included. A quarter of the way, erased
  // ink is at 1 - 0.25 x 0.9 = 0.775, written '8', and new ink is at 0.25 x 0.96 = 0.24, written
  // '2'. At three quarters they are at 0.325 and 0.72.
  const Case cases[] = {
      {true, 1005, "####....|####....|........|........"},
      {true, 1035, "88##....|88##....|..22....|........"},  // a quarter of the way
      {true, 1085, "33##....|33##....|..77....|........"},
      {true, 1110, after},
      {true, 1200, after},
      // The slow kind drives the rectangle's pixels that do not change too:
      // they dim by a fifth halfway, a tenth a quarter of the way.
      {false, 1005, "####....|####....|........|........"},
      {false, 1035, "889911..|889911..|112211..|........"},
      {false, 1085, "339911..|339911..|117711..|........"},
      {false, 1110, after},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fast ? "fast" : "slow") + " at " + std::to_string(c.t));
    // Each case builds its own panel and plays the same two refreshes, so no case depends on
    // another.
    Panel panel(small_panel(Colours::bw, c.fast));
    panel.refresh(full(), old_picture.frame(), 1, 0);
    auto made = panel.refresh(partial(0, 0, 6, 3), new_picture.frame(), 2, 1000);
    ASSERT_TRUE(made);
    // Inside the rectangle, columns 0 and 1 of rows 0 and 1 lose their ink and columns 2 and 3 of
    // row 2 gain it: 4 + 2 = 6. Columns 2 and 3 of the upper rows are ink before and after.
    EXPECT_EQ(made->pixels_changed, 6);
    EXPECT_EQ(made->ink_erased, 4);
    EXPECT_EQ(shown(panel, c.t), c.shown);
    if (!c.fast && c.t == 1035) {
      // Halfway the dip is deepest: a fifth.
      EXPECT_NEAR(panel.look(2, 0, 1060).level, 0.8f, 1e-6);
      EXPECT_NEAR(panel.look(4, 0, 1060).level, 0.2f, 1e-6);
      // Column 6 lies outside the rectangle, so even the slow kind leaves it undriven and it does
      // not dip.
      EXPECT_EQ(panel.look(6, 0, 1060).level, 0.0f);
    }
    // The stale part is still to be shown.
    EXPECT_EQ(panel.default_refresh(new_picture.frame()), partial(0, 0, 8, 4));
  }
}

TEST(PanelAccent, accent_changes_inside_a_partial_rectangle_make_it_full_with_one_warning) {
  Panel panel(small_panel(Colours::bwr));
  const Picture first{"a.......", "........", "........", "........"};
  const Picture second{"a.......", "#.......", "........", ".......a"};
  panel.refresh(full(), first.frame(), 1, 0);
  EXPECT_TRUE(panel.take_warnings().empty());
  // The accent changed outside the rectangle: a partial refresh of black, the
  // accent pixel not yet shown.
  auto made = panel.refresh(partial(0, 0, 8, 2), second.frame(), 2, 1000);
  ASSERT_TRUE(made);
  // The new accent pixel (7, 3) is not in rows 0 and 1, so the request can stay partial.
  EXPECT_EQ(made->kind, Kind::partial);
  EXPECT_EQ(shown(panel, 2000), "a.......|#.......|........|........");
  EXPECT_TRUE(panel.take_warnings().empty());
  // Inside: made full, and taking the full time.
  made = panel.refresh(partial(4, 2, 4, 2), second.frame(), 3, 3000);
  // Columns 4 to 7 of rows 2 and 3 hold the pixel (7, 3), whose accent is still missing from the
  // panel.
  ASSERT_TRUE(made);
  EXPECT_EQ(made->kind, Kind::full);
  // The refresh grows to the whole panel along with its kind, whatever rectangle was asked for.
  EXPECT_EQ(made->rect, (Rect{0, 0, 8, 4}));
  EXPECT_EQ(made->end_ms - made->start_ms, 430);
  EXPECT_EQ(shown(panel, 4000), "a.......|#.......|........|.......a");
  EXPECT_EQ(panel.take_warnings(),
            std::vector<std::string>{"small: the accent plane changed on a partial refresh, "
                                     "which changes black and white only: made full"});
  // Once only.
  panel.refresh(partial(0, 0, 8, 4), first.frame(), 4, 5000);
  // The first refresh and the two converted ones make three. The last takes the accent at (7, 3)
  // away, which counts as a change of accent just as adding it does.
  EXPECT_EQ(panel.full_count(), 3);
  EXPECT_TRUE(panel.take_warnings().empty());
  // The accent in the look and in the colours shown.
  std::vector<std::uint8_t> rgb(8 * 4 * 3);
  ASSERT_TRUE(panel.render(6000, {0, 0, 0}, {255, 255, 255}, Rotation::r0, PixelFormat::rgb, rgb));
  // Pixel (0, 0) is accent and takes the panel's own colour, not the ink and ground passed in; its
  // neighbour (1, 0) is ground and comes out white.
  EXPECT_EQ((Colour{rgb[0], rgb[1], rgb[2]}), accent_colour(Colours::bwr));
  EXPECT_EQ((Colour{rgb[3], rgb[4], rgb[5]}), (Colour{255, 255, 255}));
  // If both accents were the same colour, the check above could not tell which one had been used.
  EXPECT_NE(accent_colour(Colours::bwr), accent_colour(Colours::bwy));
}

TEST(PanelWarnings, each_cause_is_warned_about_once) {
  // More partial refreshes than advised.
  Panel panel(small_panel());
  const Picture on{"#.......", "........", "........", "........"};
  std::int64_t now = 0;
  std::vector<std::string> warnings;
  // The partial refreshes at 0, 1 and 2 are the 3 advised, so the one at 3 brings the warning. The
  // full refresh at 6 resets the count, and 6 to 9 then make four again without a second warning.
  for (int i = 0; i < 10; ++i) {
    // The partial refresh below is asked for at the same time and simply waits until this full one
    // has ended.
    if (i == 6) panel.refresh(full(), blank.frame(), i, now);
    panel.refresh(partial(0, 0, 1, 1), i % 2 ? blank.frame() : on.frame(), i, now);
    now = panel.free_at();
    // The step number in front shows when a warning came, not only that it did. Taking the
    // warnings on each round also empties the list.
    for (std::string& w : panel.take_warnings()) warnings.push_back(std::to_string(i) + ": " + w);
  }
  EXPECT_EQ(warnings, std::vector<std::string>{"3: small: 4 partial refreshes without a full one, "
                                               "more than the 3 advised: ghosts build up"});
  EXPECT_EQ(panel.partials_since_full(), 4);
  // A partial refresh asked of a panel without: made full.
  Profile none = small_panel();
  // Zero is the one partial time that is not a duration: it says that the panel has no partial
  // refresh.
  none.partial_ms = 0;
  Panel full_only(none);
  for (int i = 0; i < 3; ++i) {
    auto made = full_only.refresh(partial(0, 0, 2, 2), i % 2 ? blank.frame() : on.frame(), i,
                                  full_only.free_at());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind, Kind::full);
  }
  EXPECT_EQ(
      full_only.take_warnings(),
      std::vector<std::string>{"small has no partial refresh: partial refreshes are made full"});
  // The three conversions gave a single message, and taking it left the list empty.
  EXPECT_TRUE(full_only.take_warnings().empty());
}

TEST(PanelLog, records_and_titles_say_what_each_refresh_did) {
  EXPECT_EQ(log_header(),
            "tick,kind,x,y,w,h,start_ms,end_ms,pixels_changed,ink_erased,partials_since_full,"
            "largest_residue");
  Panel panel(*find_profile("epd-4.2"));
  // One bit per pixel, 50 bytes to a row, so byte 50 begins row 1.
  std::vector<std::uint8_t> black(400 * 300 / 8, 0);
  black[0] = 0xff;  // 8 pixels of row 0
  EXPECT_EQ(panel.status(0), "epd-4.2, 0 full, 0 partial");
  auto made = panel.refresh(full(), {black, {}}, 1, 500);
  ASSERT_TRUE(made);
  // 500 + 1600 = 2100 for the end, 8 pixels turned to ink, and no residue after a full refresh.
  EXPECT_EQ(log_line(*made), "1,full,0,0,400,300,500,2100,8,0,0,0.000");
  struct Case {
    std::int64_t t;
    const char* status;
  };
  // The progress counts the waveform alone. At 500 the panel is powering on and shows 0.0; at 1300
  // it is 1300 - 600 = 700 ms in; at 2000 it is powering off and stays at 1.2.
  const Case during_full[] = {
      {500, "epd-4.2, full refresh 0.0 / 1.2 s, 1 full, 0 partial"},
      {1300, "epd-4.2, full refresh 0.7 / 1.2 s, 1 full, 0 partial"},
      {2000, "epd-4.2, full refresh 1.2 / 1.2 s, 1 full, 0 partial"},
      {2100, "epd-4.2, 1 full, 0 partial"},
  };
  for (const Case& c : during_full) EXPECT_EQ(panel.status(c.t), c.status) << c.t;
  // The top four bits are cleared, which erases pixels 0 to 3 of row 0 and keeps 4 to 7.
  black[0] = 0x0f;
  // Byte 60 is byte 10 of row 1, and its lowest bit is pixel 10 x 8 + 7 = 87.
  black[60] = 0x01;  // row 1, pixel 87
  made = panel.refresh(panel.default_refresh({black, {}}), {black, {}}, 7, 2100);
  ASSERT_TRUE(made);
  // Rows 0 and 1 changed, so the rectangle is 400 x 2: four pixels erased and one drawn make 5
  // changes, and 2100 + 800 gives the end.
  EXPECT_EQ(log_line(*made), "7,partial,0,0,400,2,2100,2900,5,4,1,0.060");
  ASSERT_TRUE(panel.set_speed(10));
  made = panel.refresh(partial(0, 0, 8, 1), {black, {}}, 8, 3000);
  ASSERT_TRUE(made);
  // The frame is the one already shown, so no pixel changes and the residue stays at 0.060, but
  // the refresh still counts as the second partial one. At speed 10 it takes 80 ms.
  EXPECT_EQ(log_line(*made), "8,partial,0,0,8,1,3000,3080,0,0,2,0.060");
  // Powering on takes 10 ms at this speed, so the waveform began at 3010 and is 30 ms in. A
  // waveform this short is written in ms instead of seconds.
  EXPECT_EQ(panel.status(3040), "epd-4.2, partial refresh 30 / 40 ms, 1 full, 2 partial");
}

TEST(PanelRotation, display_and_panel_pixels_map_both_ways) {
  // The sides differ, so a rotation that forgot to swap width and height would be noticed.
  const Size panel{5, 3};
  struct Case {
    Rotation rotation;
    Size display;
    Point top_left;  // the panel pixel display (0, 0) shows
    Point top_right;
  };
  // Two corners fix each rotation. At 90 degrees the display's top edge runs down the panel's
  // right side, from (4, 0) to (4, 2), so display (x, y) shows panel (4 - y, x).
  const Case cases[] = {
      {Rotation::r0, {5, 3}, {0, 0}, {4, 0}},
      {Rotation::r90, {3, 5}, {4, 0}, {4, 2}},
      {Rotation::r180, {5, 3}, {4, 2}, {0, 2}},
      {Rotation::r270, {3, 5}, {0, 2}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rotation));
    const Size display = display_size(panel, c.rotation);
    EXPECT_EQ(display, c.display);
    EXPECT_EQ(display_to_panel({0, 0}, panel, c.rotation), c.top_left);
    EXPECT_EQ(display_to_panel({display.width - 1, 0}, panel, c.rotation), c.top_right);
    // Every display pixel shows a panel pixel of its own, and maps back.
    std::vector<int> seen(15, 0);
    for (int y = 0; y < display.height; ++y) {
      for (int x = 0; x < display.width; ++x) {
        const Point p = display_to_panel({x, y}, panel, c.rotation);
        ASSERT_TRUE(p.x >= 0 && p.x < 5 && p.y >= 0 && p.y < 3) << x << ", " << y;
        ++seen[static_cast<std::size_t>(p.y * 5 + p.x)];
        EXPECT_EQ(panel_to_display(p, panel, c.rotation), (Point{x, y}));
      }
    }
    // A count of exactly 1 for all 15 pixels means that none is shown twice and none is left out.
    EXPECT_EQ(seen, std::vector<int>(15, 1));
    // Far outside: no overflow (which the sanitizer would report), only the
    // ends of int.
    const Point far = display_to_panel({INT_MIN, INT_MAX}, panel, c.rotation);
    // Where the subtraction leaves the range of int, as 4 - INT_MIN would, the result has to stop
    // at the end of int. A wrapped value would be large and positive without being INT_MAX.
    for (int v : {far.x, far.y}) EXPECT_TRUE(v == INT_MIN || v == INT_MAX || v < 10) << v;
    // The result is not used; the call is made only so that an overflow inside it would be
    // reported.
    panel_to_display({INT_MAX, INT_MIN}, panel, c.rotation);
  }
  struct Parse {
    const char* text;
    bool good;
  };
  // Only the four exact spellings are accepted, so "090" is refused although its number is right.
  for (Parse p : {Parse{"0", true}, Parse{"90", true}, Parse{"180", true}, Parse{"270", true},
                  Parse{"360", false}, Parse{"-90", false}, Parse{"090", false}, Parse{"", false},
                  Parse{"45", false}}) {
    Rotation r = Rotation::r180;
    std::string error;
    EXPECT_EQ(parse_rotation(p.text, r, error), p.good) << p.text;
    if (p.good) {
      // The values of the enum are the degrees themselves.
      EXPECT_EQ(static_cast<int>(r), std::stoi(p.text));
    } else {
      EXPECT_EQ(error,
                "'" + std::string(p.text) + "' is not a rotation of 0, 90, 180 or 270 degrees");
    }
  }
}

TEST(PanelRender, pixels_are_mixed_between_ground_and_ink_and_shown_as_mounted) {
  Panel panel(small_panel());
  const Picture picture{"#.......", "........", "........", "........"};
  // All three refreshes are asked for at time 0 and queue up one after the other. The last erases
  // the ink of the second, which leaves the residue of 0.1 at (0, 0).
  panel.refresh(full(), blank.frame(), 1, 0);
  panel.refresh(full(), picture.frame(), 2, 0);
  panel.refresh(partial(0, 0, 8, 4), blank.frame(), 3, 0);  // (0, 0): a grey of 0.1
  // By now the last refresh is over, so the look no longer depends on the time.
  const std::int64_t t = panel.free_at();
  const Colour ink{20, 40, 60};
  const Colour ground{220, 240, 250};
  // For red, 220 - 0.1 x (220 - 20) = 200; for green, 240 - 20 = 220; for blue, 250 - 19 = 231.
  const Colour grey{200, 220, 231};  // a tenth of the way from ground to ink, rounded
  EXPECT_EQ(mix(ground, ink, 0.1f), grey);
  // The share of ink is cut to the range 0 to 1, and one that is not a number counts as 0.
  EXPECT_EQ(mix(ground, ink, 2.0f), ink);
  EXPECT_EQ(mix(ground, ink, std::nanf("")), ground);
  struct Case {
    Rotation rotation;
    PixelFormat format;
  };
  for (Case c : {Case{Rotation::r0, PixelFormat::rgb}, Case{Rotation::r90, PixelFormat::rgba},
                 Case{Rotation::r270, PixelFormat::rgb}, Case{Rotation::r180, PixelFormat::rgba}}) {
    SCOPED_TRACE(static_cast<int>(c.rotation));
    const std::size_t channels = c.format == PixelFormat::rgba ? 4 : 3;
    // The 7 appears in none of the colours used, so a byte that render touched would stand out.
    std::vector<std::uint8_t> out(32 * channels, 7);
    // A buffer one byte too short is refused before anything is written, so the caller's pixels
    // stay whole.
    EXPECT_FALSE(
        panel.render(t, ink, ground, c.rotation, c.format, std::span(out).first(out.size() - 1)));
    EXPECT_EQ(out, std::vector<std::uint8_t>(32 * channels, 7));
    ASSERT_TRUE(panel.render(t, ink, ground, c.rotation, c.format, out));
    const Size display = display_size({8, 4}, c.rotation);
    // The one grey pixel serves as a marker: it has to turn up where the rotation puts panel pixel
    // (0, 0), and ground everywhere else.
    const Point at = panel_to_display({0, 0}, {8, 4}, c.rotation);
    for (int y = 0; y < display.height; ++y) {
      for (int x = 0; x < display.width; ++x) {
        // Pixels follow each other without padding at the end of a row, and the row length is the
        // width of the display, not of the panel: 4 when turned by 90 degrees.
        const std::uint8_t* p = &out[static_cast<std::size_t>(y * display.width + x) * channels];
        const Colour expected = Point{x, y} == at ? grey : ground;
        EXPECT_EQ((Colour{p[0], p[1], p[2]}), expected) << x << ", " << y;
        if (channels == 4) {
          // Every pixel is fully opaque in the format with four channels.
          EXPECT_EQ(p[3], 255);
        }
      }
    }
  }
}

TEST(PanelRobustness, short_planes_and_profiles_out_of_range_are_safe) {
  // Planes shorter than the panel read as ground past their end.
  Panel panel(*find_profile("epd-4.2-bwr"));
  // One byte covers pixels 0 to 7 of row 0. It is used for both planes, so these eight are set as
  // black and as accent, and the accent shows.
  const std::uint8_t one_byte[] = {0xff};
  const Frame frame{one_byte, one_byte};
  EXPECT_EQ(panel.default_refresh(frame), (Refresh{Kind::full, {0, 0, 400, 300}}));
  auto made = panel.refresh(full(), frame, 1, 0);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->pixels_changed, 8);
  EXPECT_EQ(panel.look(7, 0, panel.free_at()), (PixelLook{1, true}));
  // Pixel 8 is the first one past the byte and has the plain ground look.
  EXPECT_EQ(panel.look(8, 0, panel.free_at()), PixelLook{});
  made = panel.refresh(full(), {}, 2, 0);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->pixels_changed, 8);
  // Empty planes turn the whole panel to ground. The eight accent pixels count as erased ink, so
  // the figure is not limited to black.
  EXPECT_EQ(made->ink_erased, 8);
  // A profile made by hand with figures no file may have is brought into range.
  Profile wild = small_panel();
  wild.width = 0;
  wild.height = 1 << 30;
  wild.full_ms = -5;
  wild.partial_ms = std::numeric_limits<std::int64_t>::max();
  wild.power_on_ms = 0;
  wild.full_every = -1;
  wild.ghost_erase = std::nan("");
  wild.ghost_cap = 40;
  // The figures are brought into range when the panel is built, so the rest of the model works
  // with usable ones, and profile() gives the corrected values.
  Panel tamed(wild);
  EXPECT_EQ(tamed.width(), 1);
  // Sizes stay within 1 to 2048 here: 0 is raised and 2^30 is cut, which also bounds the memory
  // that a panel can ask for.
  EXPECT_EQ(tamed.height(), 2048);
  EXPECT_EQ(tamed.profile().full_ms, 1);
  EXPECT_EQ(tamed.profile().partial_ms, max_profile_ms);
  EXPECT_EQ(tamed.profile().power_on_ms, 1);
  EXPECT_EQ(tamed.profile().full_every, 1);
  // A figure that is not a number fits no range, so it becomes 0 and erased ink then leaves no
  // residue.
  EXPECT_EQ(tamed.profile().ghost_erase, 0.0);
  EXPECT_EQ(tamed.profile().ghost_cap, 1.0);
}

}  // namespace
