// What a program on the emulated MPS2 boards uses beside the C library:
// semihosting output and exit, the free-running CMSDK timer, and the stack.
// printf and the rest of stdio print through semihosting too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/board/board_c.h"

namespace board {

// Writes `size` bytes to the host's console.
inline void write(const char* text, std::size_t size) { board_write(text, size); }
// Ends the emulation; status 0 is success, anything else failure.
[[noreturn]] inline void exit(int status) { board_exit(status); }

// The timer counts at the board's 25 MHz. Under QEMU's -icount shift=0 one
// instruction takes 1 ns of virtual time, so one tick is 40 instructions.
inline constexpr std::uint32_t instructions_per_tick = 40;
inline void start_timer() { board_start_timer(); }
// Ticks since start_timer (wraps after 2^32).
inline std::uint32_t timer_ticks() { return board_timer_ticks(); }

// The stack: from stack_limit() (lowest address) up to stack_top().
inline std::uint8_t* stack_limit() { return board_stack_limit(); }
inline std::uint8_t* stack_top() { return board_stack_top(); }
// The current stack pointer.
inline std::uint8_t* stack_pointer() {
  std::uint8_t* sp;
  asm volatile("mov %0, sp" : "=r"(sp));
  return sp;
}

}  // namespace board
