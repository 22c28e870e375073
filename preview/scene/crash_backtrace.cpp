#include "preview/scene/crash_backtrace.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if MONO_HAVE_LIBBACKTRACE
#include MONO_BACKTRACE_HEADER
#else
#include <execinfo.h>
#endif
#if !MONO_HAVE_DEMANGLE_CALLBACK
#include <cxxabi.h>

#include <cstdlib>
#endif

#if MONO_HAVE_DEMANGLE_CALLBACK
// libstdc++'s demangler in the form that hands out the name piece by piece
// instead of in memory from the heap (libsupc++.a; __cxa_demangle is built
// on it).
extern "C" int __gcclibcxx_demangle_callback(const char* mangled,
                                             void (*out)(const char*, std::size_t, void*),
                                             void* data);
#endif

namespace preview {

namespace {

constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int max_frames = 32;
// Enough for the debug information reader and the demangler (whose work
// space on the stack grows with the length of a name).
constexpr std::size_t alternate_stack_size = 512 * 1024;

// Where the scene and this program were loaded, and the scene's name.
const void* scene_base = nullptr;
const void* runner_base = nullptr;
const char* scene_name = nullptr;

const char* short_signal_name(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    case SIGTRAP:
      return "SIGTRAP";
    case SIGSYS:
      return "SIGSYS";
    default:
      return "a fatal signal";
  }
}

// One line of the report, put together without the heap and written to
// standard error in one go.
class Line {
 public:
  Line& text(const char* s) { return text(s, std::strlen(s)); }
  Line& text(const char* s, std::size_t n) {
    if (n > capacity - used) n = capacity - used;
    std::memcpy(buffer + used, s, n);
    used += n;
    return *this;
  }
  Line& number(std::uintmax_t n) {
    char digits[24];
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (count > 0) text(&digits[--count], 1);
    return *this;
  }
  Line& hex(std::uintmax_t n) {
    char digits[24];
    std::size_t count = 0;
    do {
      digits[count++] = "0123456789abcdef"[n % 16];
      n /= 16;
    } while (n != 0);
    text("0x");
    while (count > 0) text(&digits[--count], 1);
    return *this;
  }
  const char* data() const { return buffer; }
  std::size_t size() const { return used; }
  void write_out(bool line_end = true) {
    if (line_end) buffer[used++] = '\n';  // capacity keeps a byte for it
    std::size_t done = 0;
    while (done < used) {
      const ssize_t n = write(STDERR_FILENO, buffer + done, used - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    used = 0;
  }

 private:
  static constexpr std::size_t capacity = 2047;
  char buffer[capacity + 1];
  std::size_t used = 0;
};

// Where the code at `pc` was loaded from.
Dl_info module_of(std::uintptr_t pc) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(pc), &info) == 0) info = {};
  return info;
}

// The address the signal came at: the frames before it are the handler's.
std::uintptr_t signal_pc(const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return 0;  // unknown here: every frame is shown
#endif
}

#if MONO_HAVE_LIBBACKTRACE

constexpr std::size_t longest_demangled_name = 1024;

// A function's name as written in the source when it is a mangled C++ name
// that demangles, else as it is.
void append_function(Line& line, const char* name) {
  const std::size_t length = std::strlen(name);
  if (name[0] != '_' || name[1] != 'Z' || length > longest_demangled_name) {
    line.text(name);
    return;
  }
#if MONO_HAVE_DEMANGLE_CALLBACK
  // The demangler hands out pieces only once the whole name has parsed.
  const auto out = [](const char* piece, std::size_t n, void* data) {
    static_cast<Line*>(data)->text(piece, n);
  };
  if (__gcclibcxx_demangle_callback(name, out, &line) != 0) line.text(name);
#else
  // This one takes memory from the heap, which a crash in malloc may have
  // left locked.
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  line.text(status == 0 && readable != nullptr ? readable : name);
  std::free(readable);
#endif
}

// Whether `full`, a demangled name ("(anonymous namespace)::draw_ball(int)"),
// names the function that debug information calls `name` ("draw_ball").
bool same_function(const char* full, std::size_t length, const char* name) {
  const std::size_t n = std::strlen(name);
  for (const char* at = full; at + n <= full + length; ++at) {
    if (std::strncmp(at, name, n) != 0) continue;
    const bool starts = at == full || (at - full >= 2 && at[-1] == ':' && at[-2] == ':');
    const char after = at + n < full + length ? at[n] : '\0';
    if (starts && (after == '(' || after == '<' || after == '\0')) return true;
  }
  return false;
}

// " (in libc.so.6)": the file the code was loaded from.
void append_module(Line& line, const Dl_info& module) {
  const char* file =
      module.dli_fbase != nullptr && module.dli_fbase == scene_base ? scene_name : module.dli_fname;
  if (file == nullptr || file[0] == '\0') return;
  const char* slash = std::strrchr(file, '/');
  line.text(" (in ").text(slash != nullptr ? slash + 1 : file).text(")");
}

backtrace_state* reader = nullptr;

// A frame without what it needs is shown with less.
void on_reader_error(void*, const char*, int) {}

struct Walk {
  std::uintptr_t start_pc = 0;  // 0: from the first frame
  bool started = false;
  bool in_scene = false;  // a frame in the scene was shown
  int frames = 0;
  bool cut = false;
};

struct Symbol {
  const char* name = nullptr;
  std::uintptr_t start = 0;
};

int on_frame(void* data, std::uintptr_t pc, const char* file, int line_number,
             const char* function) {
  auto& walk = *static_cast<Walk*>(data);
  if (!walk.started) {
    if (walk.start_pc != 0 && pc != walk.start_pc) return 0;
    walk.started = true;
  }
  if (walk.frames == max_frames) {
    walk.cut = true;
    return 1;
  }
  if (pc == 0 || pc == UINTPTR_MAX) return 1;  // the end of the stack
  const Dl_info module = module_of(pc);
  // Below the scene's entry, only this program's own calls: left out.
  if (walk.in_scene && module.dli_fbase != nullptr && module.dli_fbase == runner_base) {
    Line().text("  ... (then the scene runner's own calls)").write_out();
    return 1;
  }
  if (module.dli_fbase != nullptr && module.dli_fbase == scene_base) walk.in_scene = true;
  if (walk.frames == max_frames) {
    walk.cut = true;
    return 1;
  }
  // The symbol table's name of the function the code is in.
  Symbol symbol;
  backtrace_syminfo(
      reader, pc,
      [](void* out, std::uintptr_t, const char* name, std::uintptr_t start, std::uintptr_t) {
        *static_cast<Symbol*>(out) = {name, start};
      },
      on_reader_error, &symbol);
  if (symbol.name == nullptr && module.dli_sname != nullptr) {
    symbol = {module.dli_sname, reinterpret_cast<std::uintptr_t>(module.dli_saddr)};  // exported
  }
  Line line;
  line.text("  #").number(static_cast<std::uintmax_t>(walk.frames++)).text(" ");
  if (function != nullptr) {
    // Debug information may name a function without its scope and
    // parameters (a static one, say); the symbol's full name then, when it
    // is the same function (and not the one an inlined call is in).
    Line full;
    if (symbol.name != nullptr) append_function(full, symbol.name);
    if (full.size() > 0 && std::strcmp(function, symbol.name) != 0 &&
        same_function(full.data(), full.size(), function)) {
      append_function(line, symbol.name);
    } else {
      append_function(line, function);
    }
  } else if (symbol.name != nullptr) {
    append_function(line, symbol.name);
    line.text("+").hex(pc - symbol.start);
  } else {
    line.hex(pc);
  }
  if (file != nullptr && line_number > 0) {
    line.text(" at ").text(file).text(":").number(static_cast<std::uintmax_t>(line_number));
  } else {
    append_module(line, module);
  }
  line.write_out();
  return 0;
}

void report_frames(std::uintptr_t start_pc) {
  if (reader == nullptr) return;
  Walk walk;
  walk.start_pc = start_pc;
  backtrace_full(reader, 0, on_frame, on_reader_error, &walk);
  if (!walk.started && start_pc != 0) {
    // The walk never came to the frame the signal came at: every frame.
    walk = {};
    backtrace_full(reader, 0, on_frame, on_reader_error, &walk);
  }
  if (walk.cut) Line().text("  ... (more calls left out)").write_out();
}

#else  // only the C library's backtrace: names from the dynamic symbol table

void report_frames(std::uintptr_t start_pc) {
  void* frames[max_frames + 16];
  const int count = backtrace(frames, max_frames + 16);
  int first = 0;
  while (first < count && reinterpret_cast<std::uintptr_t>(frames[first]) != start_pc) ++first;
  if (first == count) first = 0;
  const int shown = count - first < max_frames ? count - first : max_frames;
  for (int i = 0; i < shown; ++i) {
    Line line;
    line.text("  #").number(static_cast<std::uintmax_t>(i)).text(" ");
    line.write_out(false);
    backtrace_symbols_fd(frames + first + i, 1, STDERR_FILENO);  // "file(symbol+offset)[address]"
  }
}

#endif

void on_fatal_signal(int signal_number, siginfo_t*, void* context) {
  // The first thread to crash reports; any other waits for the end.
  static std::atomic_flag reporting = ATOMIC_FLAG_INIT;
  if (reporting.test_and_set()) {
    for (;;) pause();
  }
  const int saved_errno = errno;
  Line()
      .text("mono-scene-runner: ")
      .text(short_signal_name(signal_number))
      .text("; backtrace, innermost call first:")
      .write_out();
  report_frames(signal_pc(context));
  errno = saved_errno;
  // SA_RESETHAND has put back the default action; the signal, blocked while
  // this runs, ends the process as soon as this returns.
  raise(signal_number);
}

}  // namespace

void install_crash_backtrace() {
#if MONO_HAVE_LIBBACKTRACE
  reader = backtrace_create_state(nullptr, 0, on_reader_error, nullptr);
#else
  void* warm[1];
  backtrace(warm, 1);  // loads the unwinder now rather than in the handler
#endif
  const long page = sysconf(_SC_PAGESIZE);
  const std::size_t guard = page > 0 ? static_cast<std::size_t>(page) : 4096;
  void* memory = mmap(nullptr, guard + alternate_stack_size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory != MAP_FAILED) {
    mprotect(memory, guard, PROT_NONE);  // an overflow of the handler faults at once
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + guard;
    stack.ss_size = alternate_stack_size;
    sigaltstack(&stack, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = on_fatal_signal;
  action.sa_flags = static_cast<int>(SA_SIGINFO | SA_ONSTACK | SA_RESETHAND);
  sigfillset(&action.sa_mask);
  for (int signal_number : fatal_signals) sigaction(signal_number, &action, nullptr);
}

void prepare_crash_backtrace(const void* scene_code, const char* shown_name) {
  scene_base = module_of(reinterpret_cast<std::uintptr_t>(scene_code)).dli_fbase;
  runner_base = module_of(reinterpret_cast<std::uintptr_t>(&prepare_crash_backtrace)).dli_fbase;
  scene_name = shown_name;
#if MONO_HAVE_LIBBACKTRACE
  if (reader == nullptr) return;
  // The first look-up finds every loaded file and reads its symbols and
  // debug information; the handler only looks up in what was read.
  backtrace_pcinfo(
      reader, reinterpret_cast<std::uintptr_t>(&prepare_crash_backtrace),
      [](void*, std::uintptr_t, const char*, int, const char*) { return 0; }, on_reader_error,
      nullptr);
  backtrace_simple(
      reader, 0, [](void*, std::uintptr_t) { return 0; }, on_reader_error, nullptr);
#endif
}

}  // namespace preview
