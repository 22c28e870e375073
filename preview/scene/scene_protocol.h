// The messages between the scene host (the window's process) and the scene
// runner (the child process that loads the scene and calls it). They travel
// as fixed-size packets over a SOCK_SEQPACKET socket pair; frames travel
// through the shared frame memory.
//
// With an e-paper panel a draw may take two turns more: the runner draws the
// accent plane too when the draw asks for it, and when the host asks the
// scene for its refresh (a scene with mono_scene_refresh), it answers
// "drawn" with "refresh" carrying its own choice, and the runner "refreshed"
// with the scene's. The frame is the host's once the last of them is in. The host takes nothing
// from the runner on trust: a message of another size or kind, or at another time than it asked
// for, fails the scene.
#pragma once

#include <cstdint>

namespace preview::protocol {

inline constexpr int max_side = 2048;
inline constexpr int max_frame_bytes = (max_side * max_side + 7) / 8;
inline constexpr int line_capacity = 256;

// Descriptors the runner finds its socket, the frame memory and the scene's
// bytes (a copy with no name, sealed against change) on.
inline constexpr int runner_socket_fd = 3;
inline constexpr int runner_frame_fd = 4;
inline constexpr int runner_scene_fd = 5;

// What a scene has of the panel's functions: the c of "loaded".
inline constexpr std::int32_t scene_has_refresh = 1;      // mono_scene_refresh
inline constexpr std::int32_t scene_has_draw_accent = 2;  // mono_scene_draw_accent
// What a draw asks for besides the frame: its b.
inline constexpr std::int32_t draw_accent_plane = 1;  // the accent plane, when the scene draws one
inline constexpr std::int32_t ask_refresh = 2;        // "refresh" comes after "drawn"

enum class Kind : std::int32_t {
  // host to runner
  draw,     // a: tick, b: what else (draw_accent_plane, ask_refresh)
  command,  // text: the line
  key,      // a: key, b: pressed
  click,    // a: x, b: y, c: button
  // runner to host
  loaded,  // a: width, b: height, c: the panel's functions it has; once, while loading
  drawn,   // a: tick; the frame is in the frame memory; once for each draw
  failed,  // text: the cause, one line
  // host to runner, after "drawn" of a draw that asked for it
  refresh,  // a: tick, b: the host's kind, rect: its rectangle
  // runner to host, once for each "refresh"
  refreshed,  // a: tick, b: the kind the scene returned, rect: what it left
};

// What the runner is doing, kept by it at the start of the frame memory so
// that the host can say where a scene that died was.
enum class Call : std::int32_t {
  none,
  load,
  size,
  draw,
  command,
  key,
  click,
  draw_accent,
  refresh
};

struct FrameHeader {
  volatile Call call;
  volatile std::int32_t tick;
};

// The frame memory: the header, then the packed frame, then the packed
// accent plane. Its size is sealed: the runner cannot shrink it under the
// host.
inline constexpr int frame_offset = 64;
inline constexpr int accent_offset = frame_offset + max_frame_bytes;
inline constexpr int frame_memory_size = accent_offset + max_frame_bytes;

struct Message {
  Kind kind = Kind::draw;
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  std::int32_t rect[4] = {};  // x, y, w, h of a refresh
  char text[line_capacity] = {};
};

}  // namespace preview::protocol
