// The messages between the scene host (the window's process) and the scene
// runner (the child process that loads the scene and calls it). They travel
// as fixed-size packets over a SOCK_SEQPACKET socket pair; frames travel
// through the shared frame memory. The host takes nothing from the runner
// on trust: a message of another size or kind, or at another time than it
// asked for, fails the scene.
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

enum class Kind : std::int32_t {
  // host to runner
  draw,     // a: tick
  command,  // text: the line
  key,      // a: key, b: pressed
  click,    // a: x, b: y, c: button
  // runner to host
  loaded,  // a: width, b: height; once, while loading
  drawn,   // a: tick; the frame is in the frame memory; once for each draw
  failed,  // text: the cause, one line
};

// What the runner is doing, kept by it at the start of the frame memory so
// that the host can say where a scene that died was.
enum class Call : std::int32_t { none, load, size, draw, command, key, click };

struct FrameHeader {
  volatile Call call;
  volatile std::int32_t tick;
};

// The frame memory: the header, then the packed frame. Its size is sealed:
// the runner cannot shrink it under the host.
inline constexpr int frame_offset = 64;
inline constexpr int frame_memory_size = frame_offset + max_frame_bytes;

struct Message {
  Kind kind = Kind::draw;
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  char text[line_capacity] = {};
};

}  // namespace preview::protocol
