/* The board's functions with C linkage; C++ code uses board.h. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void board_write(const char* text, size_t size);
_Noreturn void board_exit(int status);
void board_start_timer(void);
uint32_t board_timer_ticks(void);
uint8_t* board_stack_limit(void);
uint8_t* board_stack_top(void);

#ifdef __cplusplus
}
#endif
