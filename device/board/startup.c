/* Reset and fault handlers and the vector table of the MPS2 boards,
   semihosting output and exit, the CMSDK timer, and the few system calls
   newlib needs. Written in C, which lets the reset handler call main. */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "device/board/board_c.h"

/* From the linker script. */
extern uint32_t __stack_limit[], __stack_top[];
extern uint32_t __data_start[], __data_end[], __data_load[];
extern uint32_t __bss_start[], __bss_end[];

void __libc_init_array(void);
int main(int argc, char** argv);

_Noreturn void reset_handler(void);
void fault_handler(void);

/* The handle of the program's static destructors, which never run. */
void* __dso_handle = 0;

/* Called by __libc_init_array; the constructors are in .init_array. */
void _init(void) {}
void _fini(void) {}

/* Semihosting: the debugger (here QEMU) serves call `op` with the argument
   block at `arg`. */
static uintptr_t semihost(uintptr_t op, const void* arg) {
  uintptr_t result;
  __asm__ volatile(
      "mov r0, %1\n"
      "mov r1, %2\n"
      "bkpt 0xab\n"
      "mov %0, r0"
      : "=r"(result)
      : "r"(op), "r"(arg)
      : "r0", "r1", "memory");
  return result;
}

enum {
  sys_open = 0x01,
  sys_write = 0x05,
  sys_exit = 0x18,
  application_exit = 0x20026,
  run_time_error = 0x20023,
};

struct vector_table {
  void* initial_stack;
  void (*handlers[15])(void);
};

__attribute__((section(".vectors"), used)) const struct vector_table vectors = {
    __stack_top,
    {reset_handler, fault_handler, fault_handler, fault_handler, fault_handler, fault_handler, 0, 0,
     0, 0, fault_handler, fault_handler, 0, fault_handler, fault_handler}};

void reset_handler(void) {
#if defined(__ARM_FP)
  /* Full access to the FPU (coprocessors 10 and 11) before any float code. */
  *(volatile uint32_t*)0xE000ED88u |= 0xFu << 20;
  __asm__ volatile("dsb\n isb" ::: "memory");
#endif
  memcpy(__data_start, __data_load, (size_t)(__data_end - __data_start) * 4);
  memset(__bss_start, 0, (size_t)(__bss_end - __bss_start) * 4);
  __libc_init_array();
  static char program[] = "device";
  static char* arguments[] = {program, 0};
  board_exit(main(1, arguments));
}

void fault_handler(void) {
  static const char message[] = "fault: the program stopped on a processor exception\n";
  board_write(message, sizeof message - 1);
  board_exit(1);
}

void board_write(const char* text, size_t size) {
  static uintptr_t console;
  static int console_open;
  if (!console_open) {
    static const char name[] = ":tt";
    const uintptr_t open_args[] = {(uintptr_t)name, 4 /* "w" */, sizeof name - 1};
    console = semihost(sys_open, open_args);
    console_open = 1;
  }
  const uintptr_t args[] = {console, (uintptr_t)text, size};
  semihost(sys_write, args);
}

void board_exit(int status) {
  for (;;) {
    semihost(sys_exit, (const void*)(uintptr_t)(status == 0 ? application_exit : run_time_error));
  }
}

/* CMSDK APB timer 0. */
#define TIMER(offset) (*(volatile uint32_t*)(0x40000000u + (offset)))

void board_start_timer(void) {
  TIMER(0x0) = 0; /* stop */
  TIMER(0x8) = 0xFFFFFFFFu;
  TIMER(0x4) = 0xFFFFFFFFu;
  TIMER(0x0) = 1; /* count down from the reload value */
}

uint32_t board_timer_ticks(void) { return 0xFFFFFFFFu - TIMER(0x4); }

uint8_t* board_stack_limit(void) { return (uint8_t*)__stack_limit; }
uint8_t* board_stack_top(void) { return (uint8_t*)__stack_top; }

/* newlib's output (printf, puts) goes to the console; nothing is read. */
int _write(int file, const char* text, int size) {
  (void)file;
  board_write(text, (size_t)size);
  return size;
}
int _read(int file, char* text, int size) {
  (void)file, (void)text, (void)size;
  return 0;
}
_Noreturn void _exit(int status) { board_exit(status); }
