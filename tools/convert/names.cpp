/*
 * Checks whether a name can be given to what a generated header declares, and derives a default
 * name from a file's path. name_problem tests the characters, then looks up the name and the
 * longer names built from it in constant tables of words already taken, each table carrying the
 * reason to report. The first reason found is returned, and an empty string means the name can be
 * used. default_name reduces the file name to letters, digits and single underscores and asks
 * name_problem whether a prefix is needed, so both follow one set of rules. Lookup is by binary
 * search, so order within each table matters.
 */
#include "tools/convert/names.h"

#include <algorithm>
#include <filesystem>
#include <span>

namespace convert {

namespace {

// The tables are packed by hand, a few names a line.
// clang-format off

// Keywords of C++20, alternative tokens included, and of C up to C23; and the
// identifiers that have a meaning of their own in C++ (final, override) or
// start a line of their own in C++20 (import, module).
constexpr std::string_view keywords[] = {
    "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex", "_Decimal128", "_Decimal32",
    "_Decimal64", "_Generic", "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local",
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class", "co_await", "co_return",
    "co_yield", "compl", "concept", "const", "const_cast", "consteval", "constexpr", "constinit",
    "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
    "explicit", "export", "extern", "false", "final", "float", "for", "friend", "goto", "if",
    "import", "inline", "int", "long", "module", "mutable", "namespace", "new", "noexcept", "not",
    "not_eq", "nullptr", "operator", "or", "or_eq", "override", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "restrict", "return", "short", "signed", "sizeof",
    "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
    "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "typeof",
    "typeof_unqual", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t",
    "while", "xor", "xor_eq"};

// Names that C++ itself takes in the global namespace.
constexpr std::string_view cpp_names[] = {
    "main", "std"};

// Macros of g++ and clang++ in their GNU modes (-std=gnu++20: linux and unix,
// i386 on 32-bit x86), and the one that release builds define.
constexpr std::string_view build_macros[] = {
    "NDEBUG", "i386", "linux", "unix"};

// What the renderer's installed headers declare in the global namespace:
// renderer/low_level_renderer.h, assets/fonts.h (the built-in fonts, which
// the library defines), preview/scene.h and preview/golden.h.
constexpr std::string_view renderer_names[] = {
    "LowLevelRenderer", "MONO_SCENE_ABI_VERSION", "MONO_SCENE_EXPORT", "MonoSceneButton",
    "MonoSceneKey", "font_5x5", "font_7linedigital", "font_BMplain", "font_Blokus", "font_HISKYF21",
    "font_Minimum", "font_SUPERDIG", "font_acme_5_outlines", "font_aztech", "font_crackers",
    "font_haiku", "font_sloth", "font_zxpix", "mono", "mono_button_left", "mono_button_middle",
    "mono_button_right", "mono_key_alt", "mono_key_backspace", "mono_key_control",
    "mono_key_delete", "mono_key_down", "mono_key_end", "mono_key_enter", "mono_key_f1",
    "mono_key_home", "mono_key_insert", "mono_key_left", "mono_key_page_down", "mono_key_page_up",
    "mono_key_right", "mono_key_shift", "mono_key_tab", "mono_key_up", "mono_scene_abi_version",
    "mono_scene_click", "mono_scene_command", "mono_scene_draw", "mono_scene_key",
    "mono_scene_size"};

// The names that glibc 2.36's headers declare (functions, objects, types,
// enumerators) or define as macros outside namespace std when libstdc++ 12
// includes them through each of these headers, for g++ 12 and clang++ 14. A
// name is listed under the first header in this order that brings it: so
// <cstdlib> holds `select` (from <sys/select.h>), and <unistd.h> what
// <csignal> brings of it as well. Names starting with '_' are left out, as
// they are refused anyway. Of the <cmath> functions only the double version
// is listed: sinf, sinl, sinf32, sinf64x and the others are matched by their
// suffixes (math_suffixes).
constexpr std::string_view cstddef_declared[] = {
    "max_align_t", "nullptr_t", "ptrdiff_t", "rsize_t", "size_t"};
// Macros are kept apart from declared names because they clash differently: the preprocessor
// replaces the word wherever it stands, even inside a namespace or a function, before the compiler
// sees a declaration. The split lets the reported reason say which of the two it is.
constexpr std::string_view cstddef_macros[] = {
    "NULL", "offsetof"};
// Sorting here is by byte value, as std::string_view compares: digits come before '_', and '_'
// before small letters. So int8_t stands before int_fast16_t, since '8' is 0x38 and '_' is 0x5F.
constexpr std::string_view cstdint_declared[] = {
    "int16_t", "int32_t", "int64_t", "int8_t", "int_fast16_t", "int_fast32_t", "int_fast64_t",
    "int_fast8_t", "int_least16_t", "int_least32_t", "int_least64_t", "int_least8_t", "intmax_t",
    "intptr_t", "uint16_t", "uint32_t", "uint64_t", "uint8_t", "uint_fast16_t", "uint_fast32_t",
    "uint_fast64_t", "uint_fast8_t", "uint_least16_t", "uint_least32_t", "uint_least64_t",
    "uint_least8_t", "uintmax_t", "uintptr_t"};
// Capitals also sort before '_', which puts INTPTR_WIDTH ahead of INT_FAST16_MAX ('P' is 0x50, '_'
// is 0x5F). A sort that ignores case or punctuation gives another order and stops the build at the
// static_assert below. The WCHAR_ limits are found here, so the <cwchar> macros do not repeat
// them.
constexpr std::string_view cstdint_macros[] = {
    "INT16_C", "INT16_MAX", "INT16_MIN", "INT16_WIDTH", "INT32_C", "INT32_MAX", "INT32_MIN",
    "INT32_WIDTH", "INT64_C", "INT64_MAX", "INT64_MIN", "INT64_WIDTH", "INT8_C", "INT8_MAX",
    "INT8_MIN", "INT8_WIDTH", "INTMAX_C", "INTMAX_MAX", "INTMAX_MIN", "INTMAX_WIDTH", "INTPTR_MAX",
    "INTPTR_MIN", "INTPTR_WIDTH", "INT_FAST16_MAX", "INT_FAST16_MIN", "INT_FAST16_WIDTH",
    "INT_FAST32_MAX", "INT_FAST32_MIN", "INT_FAST32_WIDTH", "INT_FAST64_MAX", "INT_FAST64_MIN",
    "INT_FAST64_WIDTH", "INT_FAST8_MAX", "INT_FAST8_MIN", "INT_FAST8_WIDTH", "INT_LEAST16_MAX",
    "INT_LEAST16_MIN", "INT_LEAST16_WIDTH", "INT_LEAST32_MAX", "INT_LEAST32_MIN",
    "INT_LEAST32_WIDTH", "INT_LEAST64_MAX", "INT_LEAST64_MIN", "INT_LEAST64_WIDTH",
    "INT_LEAST8_MAX", "INT_LEAST8_MIN", "INT_LEAST8_WIDTH", "PTRDIFF_MAX", "PTRDIFF_MIN",
    "PTRDIFF_WIDTH", "SIG_ATOMIC_MAX", "SIG_ATOMIC_MIN", "SIG_ATOMIC_WIDTH", "SIZE_MAX",
    "SIZE_WIDTH", "UINT16_C", "UINT16_MAX", "UINT16_WIDTH", "UINT32_C", "UINT32_MAX",
    "UINT32_WIDTH", "UINT64_C", "UINT64_MAX", "UINT64_WIDTH", "UINT8_C", "UINT8_MAX", "UINT8_WIDTH",
    "UINTMAX_C", "UINTMAX_MAX", "UINTMAX_WIDTH", "UINTPTR_MAX", "UINTPTR_WIDTH", "UINT_FAST16_MAX",
    "UINT_FAST16_WIDTH", "UINT_FAST32_MAX", "UINT_FAST32_WIDTH", "UINT_FAST64_MAX",
    "UINT_FAST64_WIDTH", "UINT_FAST8_MAX", "UINT_FAST8_WIDTH", "UINT_LEAST16_MAX",
    "UINT_LEAST16_WIDTH", "UINT_LEAST32_MAX", "UINT_LEAST32_WIDTH", "UINT_LEAST64_MAX",
    "UINT_LEAST64_WIDTH", "UINT_LEAST8_MAX", "UINT_LEAST8_WIDTH", "WCHAR_MAX", "WCHAR_MIN",
    "WCHAR_WIDTH", "WINT_MAX", "WINT_MIN", "WINT_WIDTH"};
// Longer than ISO C's own list, since POSIX and Linux limits such as PATH_MAX arrive with the
// header. Lookup heeds case: a bitmap called CHAR would declare CHAR_width, which is not the
// CHAR_WIDTH listed here, so CHAR is accepted.
constexpr std::string_view climits_macros[] = {
    "AIO_PRIO_DELTA_MAX", "BC_BASE_MAX", "BC_DIM_MAX", "BC_SCALE_MAX", "BC_STRING_MAX", "BOOL_MAX",
    "BOOL_WIDTH", "CHARCLASS_NAME_MAX", "CHAR_BIT", "CHAR_MAX", "CHAR_MIN", "CHAR_WIDTH",
    "COLL_WEIGHTS_MAX", "DELAYTIMER_MAX", "EXPR_NEST_MAX", "HOST_NAME_MAX", "INT_MAX", "INT_MIN",
    "INT_WIDTH", "IOV_MAX", "LINE_MAX", "LLONG_MAX", "LLONG_MIN", "LLONG_WIDTH", "LOGIN_NAME_MAX",
    "LONG_BIT", "LONG_LONG_MAX", "LONG_LONG_MIN", "LONG_MAX", "LONG_MIN", "LONG_WIDTH", "MAX_CANON",
    "MAX_INPUT", "MB_LEN_MAX", "MQ_PRIO_MAX", "NAME_MAX", "NGROUPS_MAX", "NL_ARGMAX", "NL_LANGMAX",
    "NL_MSGMAX", "NL_NMAX", "NL_SETMAX", "NL_TEXTMAX", "NZERO", "PATH_MAX", "PIPE_BUF",
    "PTHREAD_DESTRUCTOR_ITERATIONS", "PTHREAD_KEYS_MAX", "PTHREAD_STACK_MIN", "RE_DUP_MAX",
    "RTSIG_MAX", "SCHAR_MAX", "SCHAR_MIN", "SCHAR_WIDTH", "SEM_VALUE_MAX", "SHRT_MAX", "SHRT_MIN",
    "SHRT_WIDTH", "SSIZE_MAX", "TTY_NAME_MAX", "UCHAR_MAX", "UCHAR_WIDTH", "UINT_MAX", "UINT_WIDTH",
    "ULLONG_MAX", "ULLONG_WIDTH", "ULONG_LONG_MAX", "ULONG_MAX", "ULONG_WIDTH", "USHRT_MAX",
    "USHRT_WIDTH", "WORD_BIT", "XATTR_LIST_MAX", "XATTR_NAME_MAX", "XATTR_SIZE_MAX"};
// The variants for float, double and long double differ by prefix (FLT_, DBL_, LDBL_) and not by
// suffix, so each is spelled out and the table does without math_variants.
constexpr std::string_view cfloat_macros[] = {
    "DBL_DECIMAL_DIG", "DBL_DIG", "DBL_EPSILON", "DBL_HAS_SUBNORM", "DBL_MANT_DIG", "DBL_MAX",
    "DBL_MAX_10_EXP", "DBL_MAX_EXP", "DBL_MIN", "DBL_MIN_10_EXP", "DBL_MIN_EXP", "DBL_TRUE_MIN",
    "DECIMAL_DIG", "FLT_DECIMAL_DIG", "FLT_DIG", "FLT_EPSILON", "FLT_EVAL_METHOD",
    "FLT_HAS_SUBNORM", "FLT_MANT_DIG", "FLT_MAX", "FLT_MAX_10_EXP", "FLT_MAX_EXP", "FLT_MIN",
    "FLT_MIN_10_EXP", "FLT_MIN_EXP", "FLT_RADIX", "FLT_ROUNDS", "FLT_TRUE_MIN", "LDBL_DECIMAL_DIG",
    "LDBL_DIG", "LDBL_EPSILON", "LDBL_HAS_SUBNORM", "LDBL_MANT_DIG", "LDBL_MAX", "LDBL_MAX_10_EXP",
    "LDBL_MAX_EXP", "LDBL_MIN", "LDBL_MIN_10_EXP", "LDBL_MIN_EXP", "LDBL_TRUE_MIN"};
// Only the type is a declaration; the operations on it are macros and have their own table. A
// single name still gets an array, so that it can be a row of the tables below like the others.
constexpr std::string_view cstdarg_declared[] = {
    "va_list"};
constexpr std::string_view cstdarg_macros[] = {
    "va_arg", "va_copy", "va_end", "va_start"};
// These are GNU additions that <errno.h> brings along with the error codes. errno itself is a
// macro and stands in the next table.
constexpr std::string_view cerrno_declared[] = {
    "error_t", "program_invocation_name", "program_invocation_short_name"};
// errno comes last although it begins like the codes, because its second character is a small
// letter and those sort after the capitals and digits that follow the E in the others.
constexpr std::string_view cerrno_macros[] = {
    "E2BIG", "EACCES", "EADDRINUSE", "EADDRNOTAVAIL", "EADV", "EAFNOSUPPORT", "EAGAIN", "EALREADY",
    "EBADE", "EBADF", "EBADFD", "EBADMSG", "EBADR", "EBADRQC", "EBADSLT", "EBFONT", "EBUSY",
    "ECANCELED", "ECHILD", "ECHRNG", "ECOMM", "ECONNABORTED", "ECONNREFUSED", "ECONNRESET",
    "EDEADLK", "EDEADLOCK", "EDESTADDRREQ", "EDOM", "EDOTDOT", "EDQUOT", "EEXIST", "EFAULT",
    "EFBIG", "EHOSTDOWN", "EHOSTUNREACH", "EHWPOISON", "EIDRM", "EILSEQ", "EINPROGRESS", "EINTR",
    "EINVAL", "EIO", "EISCONN", "EISDIR", "EISNAM", "EKEYEXPIRED", "EKEYREJECTED", "EKEYREVOKED",
    "EL2HLT", "EL2NSYNC", "EL3HLT", "EL3RST", "ELIBACC", "ELIBBAD", "ELIBEXEC", "ELIBMAX",
    "ELIBSCN", "ELNRNG", "ELOOP", "EMEDIUMTYPE", "EMFILE", "EMLINK", "EMSGSIZE", "EMULTIHOP",
    "ENAMETOOLONG", "ENAVAIL", "ENETDOWN", "ENETRESET", "ENETUNREACH", "ENFILE", "ENOANO",
    "ENOBUFS", "ENOCSI", "ENODATA", "ENODEV", "ENOENT", "ENOEXEC", "ENOKEY", "ENOLCK", "ENOLINK",
    "ENOMEDIUM", "ENOMEM", "ENOMSG", "ENONET", "ENOPKG", "ENOPROTOOPT", "ENOSPC", "ENOSR", "ENOSTR",
    "ENOSYS", "ENOTBLK", "ENOTCONN", "ENOTDIR", "ENOTEMPTY", "ENOTNAM", "ENOTRECOVERABLE",
    "ENOTSOCK", "ENOTSUP", "ENOTTY", "ENOTUNIQ", "ENXIO", "EOPNOTSUPP", "EOVERFLOW", "EOWNERDEAD",
    "EPERM", "EPFNOSUPPORT", "EPIPE", "EPROTO", "EPROTONOSUPPORT", "EPROTOTYPE", "ERANGE",
    "EREMCHG", "EREMOTE", "EREMOTEIO", "ERESTART", "ERFKILL", "EROFS", "ESHUTDOWN",
    "ESOCKTNOSUPPORT", "ESPIPE", "ESRCH", "ESRMNT", "ESTALE", "ESTRPIPE", "ETIME", "ETIMEDOUT",
    "ETOOMANYREFS", "ETXTBSY", "EUCLEAN", "EUNATCH", "EUSERS", "EWOULDBLOCK", "EXDEV", "EXFULL",
    "errno"};
// static_assert needs no entry here: it is already refused as a keyword. assert_perror is a GNU
// extension.
constexpr std::string_view cassert_macros[] = {
    "assert", "assert_perror"};
// locale_t is listed here because the _l functions take it, and so it is absent from the <clocale>
// table further down. A user who tries that name is told about <cctype>.
constexpr std::string_view cctype_declared[] = {
    "isalnum", "isalnum_l", "isalpha", "isalpha_l", "isascii", "isblank", "isblank_l", "iscntrl",
    "iscntrl_l", "isctype", "isdigit", "isdigit_l", "isgraph", "isgraph_l", "islower", "islower_l",
    "isprint", "isprint_l", "ispunct", "ispunct_l", "isspace", "isspace_l", "isupper", "isupper_l",
    "isxdigit", "isxdigit_l", "locale_t", "toascii", "tolower", "tolower_l", "toupper", "toupper_l"};
// Several of these are ordinary words that a picture may well be called. For index.png,
// default_name finds `index` in this table and gives image_index instead.
constexpr std::string_view cstring_declared[] = {
    "basename", "bcmp", "bcopy", "bzero", "explicit_bzero", "ffs", "ffsl", "ffsll", "index",
    "memccpy", "memchr", "memcmp", "memcpy", "memfrob", "memmem", "memmove", "mempcpy", "memrchr",
    "memset", "rawmemchr", "rindex", "sigabbrev_np", "sigdescr_np", "stpcpy", "stpncpy",
    "strcasecmp", "strcasecmp_l", "strcasestr", "strcat", "strchr", "strchrnul", "strcmp",
    "strcoll", "strcoll_l", "strcpy", "strcspn", "strdup", "strerror", "strerror_l", "strerror_r",
    "strerrordesc_np", "strerrorname_np", "strfry", "strlen", "strncasecmp", "strncasecmp_l",
    "strncat", "strncmp", "strncpy", "strndup", "strnlen", "strpbrk", "strrchr", "strsep",
    "strsignal", "strspn", "strstr", "strtok", "strtok_r", "strverscmp", "strxfrm", "strxfrm_l"};
// These two allocate in the caller's stack frame, which a function could not do for its caller, so
// they are macros and stand apart from strdup and strndup.
constexpr std::string_view cstring_macros[] = {
    "strdupa", "strndupa"};
// Many system types reach a program through this header first, which is why time_t, clock_t and
// timespec are here and not in the <ctime> table, and sigset_t is not in the <csignal> one. When
// looking for a name that seems to be absent from a later table, search this one before adding it.
constexpr std::string_view cstdlib_declared[] = {
    "a64l", "abort", "abs", "aligned_alloc", "alloca", "arc4random", "arc4random_buf",
    "arc4random_uniform", "at_quick_exit", "atexit", "atof", "atoi", "atol", "atoll", "blkcnt64_t",
    "blkcnt_t", "blksize_t", "bsearch", "caddr_t", "calloc", "canonicalize_file_name", "clearenv",
    "clock_t", "clockid_t", "comparison_fn_t", "daddr_t", "dev_t", "div", "div_t", "drand48",
    "drand48_data", "drand48_r", "ecvt", "ecvt_r", "erand48", "erand48_r", "exit", "fcvt", "fcvt_r",
    "fd_mask", "fd_set", "free", "fsblkcnt64_t", "fsblkcnt_t", "fsfilcnt64_t", "fsfilcnt_t",
    "fsid_t", "gcvt", "getenv", "getloadavg", "getpt", "getsubopt", "gid_t", "grantpt", "id_t",
    "initstate", "initstate_r", "ino64_t", "ino_t", "jrand48", "jrand48_r", "key_t", "l64a", "labs",
    "lcong48", "lcong48_r", "ldiv", "ldiv_t", "llabs", "lldiv", "lldiv_t", "loff_t", "lrand48",
    "lrand48_r", "malloc", "mblen", "mbstowcs", "mbtowc", "mkdtemp", "mkostemp", "mkostemp64",
    "mkostemps", "mkostemps64", "mkstemp", "mkstemp64", "mkstemps", "mkstemps64", "mktemp",
    "mode_t", "mrand48", "mrand48_r", "nlink_t", "nrand48", "nrand48_r", "off64_t", "off_t",
    "on_exit", "pid_t", "posix_memalign", "posix_openpt", "pselect", "pthread_attr_t",
    "pthread_barrier_t", "pthread_barrierattr_t", "pthread_cond_t", "pthread_condattr_t",
    "pthread_key_t", "pthread_mutex_t", "pthread_mutexattr_t", "pthread_once_t", "pthread_rwlock_t",
    "pthread_rwlockattr_t", "pthread_spinlock_t", "pthread_t", "ptsname", "ptsname_r", "putenv",
    "qecvt", "qecvt_r", "qfcvt", "qfcvt_r", "qgcvt", "qsort", "qsort_r", "quad_t", "quick_exit",
    "rand", "rand_r", "random", "random_data", "random_r", "realloc", "reallocarray", "realpath",
    "register_t", "rpmatch", "secure_getenv", "seed48", "seed48_r", "select", "setenv", "setstate",
    "setstate_r", "sigset_t", "srand", "srand48", "srand48_r", "srandom", "srandom_r", "ssize_t",
    "strfromd", "strfromf", "strfromf32", "strfromf32x", "strfromf64", "strfromf64x", "strfroml",
    "strtod", "strtod_l", "strtof", "strtof32", "strtof32_l", "strtof32x", "strtof32x_l",
    "strtof64", "strtof64_l", "strtof64x", "strtof64x_l", "strtof_l", "strtol", "strtol_l",
    "strtold", "strtold_l", "strtoll", "strtoll_l", "strtoq", "strtoul", "strtoul_l", "strtoull",
    "strtoull_l", "strtouq", "suseconds_t", "system", "time_t", "timer_t", "timespec", "timeval",
    "u_char", "u_int", "u_int16_t", "u_int32_t", "u_int64_t", "u_int8_t", "u_long", "u_quad_t",
    "u_short", "uid_t", "uint", "ulong", "unlockpt", "unsetenv", "useconds_t", "ushort", "valloc",
    "wcstombs", "wctomb"};
// Besides the C constants this holds the byte order macros, the fd_set operations and the macros
// that take a child's wait status apart, all of which come in with glibc's <stdlib.h>. The
// small-letter ones, such as htobe16, sort after all the capitals.
constexpr std::string_view cstdlib_macros[] = {
    "BIG_ENDIAN", "BYTE_ORDER", "EXIT_FAILURE", "EXIT_SUCCESS", "FD_CLR", "FD_ISSET", "FD_SET",
    "FD_SETSIZE", "FD_ZERO", "LITTLE_ENDIAN", "MB_CUR_MAX", "NFDBITS", "PDP_ENDIAN", "RAND_MAX",
    "WCONTINUED", "WEXITED", "WEXITSTATUS", "WIFCONTINUED", "WIFEXITED", "WIFSIGNALED",
    "WIFSTOPPED", "WNOHANG", "WNOWAIT", "WSTOPPED", "WSTOPSIG", "WTERMSIG", "WUNTRACED", "be16toh",
    "be32toh", "be64toh", "htobe16", "htobe32", "htobe64", "htole16", "htole32", "htole64",
    "le16toh", "le32toh", "le64toh"};
// stdin, stdout and stderr are here as objects. Words like remove, rename and rewind are refused
// on their own, but only as whole names: remove_icon matches nothing and is accepted.
constexpr std::string_view cstdio_declared[] = {
    "FILE", "asprintf", "clearerr", "clearerr_unlocked", "cookie_close_function_t",
    "cookie_io_functions_t", "cookie_read_function_t", "cookie_seek_function_t",
    "cookie_write_function_t", "ctermid", "cuserid", "dprintf", "fclose", "fcloseall", "fdopen",
    "feof", "feof_unlocked", "ferror", "ferror_unlocked", "fflush", "fflush_unlocked", "fgetc",
    "fgetc_unlocked", "fgetpos", "fgetpos64", "fgets", "fgets_unlocked", "fileno",
    "fileno_unlocked", "flockfile", "fmemopen", "fopen", "fopen64", "fopencookie", "fpos64_t",
    "fpos_t", "fprintf", "fputc", "fputc_unlocked", "fputs", "fputs_unlocked", "fread",
    "fread_unlocked", "freopen", "freopen64", "fscanf", "fseek", "fseeko", "fseeko64", "fsetpos",
    "fsetpos64", "ftell", "ftello", "ftello64", "ftrylockfile", "funlockfile", "fwrite",
    "fwrite_unlocked", "getc", "getc_unlocked", "getchar", "getchar_unlocked", "getdelim",
    "getline", "getw", "obstack", "obstack_printf", "obstack_vprintf", "open_memstream", "pclose",
    "perror", "popen", "printf", "putc", "putc_unlocked", "putchar", "putchar_unlocked", "puts",
    "putw", "remove", "rename", "renameat", "renameat2", "rewind", "scanf", "setbuf", "setbuffer",
    "setlinebuf", "setvbuf", "snprintf", "sprintf", "sscanf", "stderr", "stdin", "stdout",
    "tempnam", "tmpfile", "tmpfile64", "tmpnam", "tmpnam_r", "ungetc", "vasprintf", "vdprintf",
    "vfprintf", "vfscanf", "vprintf", "vscanf", "vsnprintf", "vsprintf", "vsscanf"};
// The SEEK_ constants are also offered by <unistd.h> and <fcntl.h>; they are found here first and
// are left out of those tables.
constexpr std::string_view cstdio_macros[] = {
    "BUFSIZ", "EOF", "FILENAME_MAX", "FOPEN_MAX", "L_ctermid", "L_cuserid", "L_tmpnam", "P_tmpdir",
    "RENAME_EXCHANGE", "RENAME_NOREPLACE", "RENAME_WHITEOUT", "SEEK_CUR", "SEEK_DATA", "SEEK_END",
    "SEEK_HOLE", "SEEK_SET", "TMP_MAX"};
// Names whose type mark is not at the end have to be spelled out, because only endings are
// matched: lgammaf_r and lgammaf32x_r do not end in a suffix. The same goes for functions that
// have no unsuffixed form in the table, such as daddl or f32addf64, where cutting the suffix would
// leave dadd or f32add. For an ordinary function, adding the plain name covers its variants.
constexpr std::string_view cmath_declared[] = {
    "FP_INFINITE", "FP_INT_DOWNWARD", "FP_INT_TONEAREST", "FP_INT_TONEARESTFROMZERO",
    "FP_INT_TOWARDZERO", "FP_INT_UPWARD", "FP_NAN", "FP_NORMAL", "FP_SUBNORMAL", "FP_ZERO", "acos",
    "acosh", "asin", "asinh", "atan", "atan2", "atanh", "canonicalize", "cbrt", "ceil", "copysign",
    "cos", "cosh", "daddl", "ddivl", "dfmal", "dmull", "double_t", "drem", "dsqrtl", "dsubl", "erf",
    "erfc", "exp", "exp10", "exp2", "expm1", "f32addf32x", "f32addf64", "f32addf64x", "f32divf32x",
    "f32divf64", "f32divf64x", "f32fmaf32x", "f32fmaf64", "f32fmaf64x", "f32mulf32x", "f32mulf64",
    "f32mulf64x", "f32sqrtf32x", "f32sqrtf64", "f32sqrtf64x", "f32subf32x", "f32subf64",
    "f32subf64x", "f32xaddf64", "f32xaddf64x", "f32xdivf64", "f32xdivf64x", "f32xfmaf64",
    "f32xfmaf64x", "f32xmulf64", "f32xmulf64x", "f32xsqrtf64", "f32xsqrtf64x", "f32xsubf64",
    "f32xsubf64x", "f64addf64x", "f64divf64x", "f64fmaf64x", "f64mulf64x", "f64sqrtf64x",
    "f64subf64x", "fabs", "fadd", "fdim", "fdiv", "ffma", "finite", "float_t", "floor", "fma",
    "fmax", "fmaximum", "fmaximum_mag", "fmaximum_mag_num", "fmaximum_num", "fmaxmag", "fmin",
    "fminimum", "fminimum_mag", "fminimum_mag_num", "fminimum_num", "fminmag", "fmod", "fmul",
    "fpclassify", "frexp", "fromfp", "fromfpx", "fsqrt", "fsub", "gamma", "getpayload", "hypot",
    "ilogb", "iscanonical", "iseqsig", "isfinite", "isgreater", "isgreaterequal", "isinf", "isless",
    "islessequal", "islessgreater", "isnan", "isnormal", "issignaling", "isunordered", "iszero",
    "j0", "j1", "jn", "ldexp", "lerp", "lgamma", "lgamma_r", "lgammaf32_r", "lgammaf32x_r",
    "lgammaf64_r", "lgammaf64x_r", "lgammaf_r", "lgammal_r", "llogb", "llrint", "llround", "log",
    "log10", "log1p", "log2", "logb", "lrint", "lround", "modf", "nan", "nearbyint", "nextafter",
    "nextdown", "nexttoward", "nextup", "pow", "remainder", "remquo", "rint", "round", "roundeven",
    "scalb", "scalbln", "scalbn", "setpayload", "setpayloadsig", "signbit", "signgam",
    "significand", "sin", "sincos", "sinh", "sqrt", "tan", "tanh", "tgamma", "totalorder",
    "totalordermag", "trunc", "ufromfp", "ufromfpx", "y0", "y1", "yn"};
// The suffix match covers constants too: M_PIf64x loses f64x and leaves M_PI. It heeds case,
// though, so forms with a capital suffix, such as HUGE_VALF or SNANF32X, are not caught that way
// and each needs its own entry.
constexpr std::string_view cmath_macros[] = {
    "FP_ILOGB0", "FP_ILOGBNAN", "FP_LLOGB0", "FP_LLOGBNAN", "HUGE_VAL", "HUGE_VALF", "HUGE_VALL",
    "HUGE_VAL_F128", "HUGE_VAL_F32", "HUGE_VAL_F32X", "HUGE_VAL_F64", "HUGE_VAL_F64X", "INFINITY",
    "MATH_ERREXCEPT", "MATH_ERRNO", "MAXFLOAT", "M_1_PI", "M_2_PI", "M_2_SQRTPI", "M_E", "M_LN10",
    "M_LN2", "M_LOG10E", "M_LOG2E", "M_PI", "M_PI_2", "M_PI_4", "M_SQRT1_2", "M_SQRT2", "NAN",
    "SNAN", "SNANF", "SNANF128", "SNANF32", "SNANF32X", "SNANF64", "SNANF64X", "SNANL",
    "issubnormal", "math_errhandling"};
// Short words such as time and clock are taken as functions, so clock.png becomes image_clock by
// default. The basic types of this header are found earlier, under <cstdlib>.
constexpr std::string_view ctime_declared[] = {
    "asctime", "asctime_r", "clock", "clock_adjtime", "clock_getcpuclockid", "clock_getres",
    "clock_gettime", "clock_nanosleep", "clock_settime", "ctime", "ctime_r", "daylight", "difftime",
    "dysize", "getdate", "getdate_err", "getdate_r", "gmtime", "gmtime_r", "itimerspec",
    "localtime", "localtime_r", "mktime", "nanosleep", "sigevent", "strftime", "strftime_l",
    "strptime", "strptime_l", "time", "timegm", "timelocal", "timer_create", "timer_delete",
    "timer_getoverrun", "timer_gettime", "timer_settime", "timespec_get", "timespec_getres",
    "timex", "timezone", "tm", "tzname", "tzset"};
// The ADJ_, MOD_ and STA_ names belong to Linux clock adjustment and come with clock_adjtime. They
// appear because g++ and clang++ define _GNU_SOURCE on Linux by default, so a program gets them
// without asking.
constexpr std::string_view ctime_macros[] = {
    "ADJ_ESTERROR", "ADJ_FREQUENCY", "ADJ_MAXERROR", "ADJ_MICRO", "ADJ_NANO", "ADJ_OFFSET",
    "ADJ_OFFSET_SINGLESHOT", "ADJ_OFFSET_SS_READ", "ADJ_SETOFFSET", "ADJ_STATUS", "ADJ_TAI",
    "ADJ_TICK", "ADJ_TIMECONST", "CLOCKS_PER_SEC", "CLOCK_BOOTTIME", "CLOCK_BOOTTIME_ALARM",
    "CLOCK_MONOTONIC", "CLOCK_MONOTONIC_COARSE", "CLOCK_MONOTONIC_RAW", "CLOCK_PROCESS_CPUTIME_ID",
    "CLOCK_REALTIME", "CLOCK_REALTIME_ALARM", "CLOCK_REALTIME_COARSE", "CLOCK_TAI",
    "CLOCK_THREAD_CPUTIME_ID", "MOD_CLKA", "MOD_CLKB", "MOD_ESTERROR", "MOD_FREQUENCY",
    "MOD_MAXERROR", "MOD_MICRO", "MOD_NANO", "MOD_OFFSET", "MOD_STATUS", "MOD_TAI", "MOD_TIMECONST",
    "STA_CLK", "STA_CLOCKERR", "STA_DEL", "STA_FLL", "STA_FREQHOLD", "STA_INS", "STA_MODE",
    "STA_NANO", "STA_PLL", "STA_PPSERROR", "STA_PPSFREQ", "STA_PPSJITTER", "STA_PPSSIGNAL",
    "STA_PPSTIME", "STA_PPSWANDER", "STA_RONLY", "STA_UNSYNC", "TIMER_ABSTIME", "TIME_UTC"};
// The table most likely to meet the name of an icon: pause, link, sleep, read, write, alarm and
// sync are all functions in the global namespace. An array of the same name would be a conflicting
// declaration in any program that includes both headers.
constexpr std::string_view unistd_declared[] = {
    "access", "acct", "alarm", "brk", "chdir", "chown", "chroot", "close", "close_range",
    "closefrom", "confstr", "copy_file_range", "crypt", "daemon", "dup", "dup2", "dup3", "eaccess",
    "endusershell", "environ", "euidaccess", "execl", "execle", "execlp", "execv", "execve",
    "execveat", "execvp", "execvpe", "faccessat", "fchdir", "fchown", "fchownat", "fdatasync",
    "fexecve", "fork", "fpathconf", "fsync", "ftruncate", "ftruncate64", "get_current_dir_name",
    "getcwd", "getdomainname", "getdtablesize", "getegid", "getentropy", "geteuid", "getgid",
    "getgroups", "gethostid", "gethostname", "getlogin", "getlogin_r", "getopt", "getpagesize",
    "getpass", "getpgid", "getpgrp", "getpid", "getppid", "getresgid", "getresuid", "getsid",
    "gettid", "getuid", "getusershell", "getwd", "group_member", "isatty", "lchown", "link",
    "linkat", "lockf", "lockf64", "lseek", "lseek64", "nice", "optarg", "opterr", "optind",
    "optopt", "pathconf", "pause", "pipe", "pipe2", "pread", "pread64", "profil", "pwrite",
    "pwrite64", "read", "readlink", "readlinkat", "revoke", "rmdir", "sbrk", "setdomainname",
    "setegid", "seteuid", "setgid", "sethostid", "sethostname", "setlogin", "setpgid", "setpgrp",
    "setregid", "setresgid", "setresuid", "setreuid", "setsid", "setuid", "setusershell", "sleep",
    "socklen_t", "swab", "symlink", "symlinkat", "sync", "syncfs", "syscall", "sysconf",
    "tcgetpgrp", "tcsetpgrp", "truncate", "truncate64", "ttyname", "ttyname_r", "ttyslot", "ualarm",
    "unlink", "unlinkat", "usleep", "vfork", "vhangup", "write"};
// The access and lockf constants (F_OK, R_OK, F_LOCK and so on) are listed here, so they are
// absent from the <fcntl.h> macros although they share the F_ prefix with many of them.
constexpr std::string_view unistd_macros[] = {
    "CLOSE_RANGE_CLOEXEC", "CLOSE_RANGE_UNSHARE", "F_LOCK", "F_OK", "F_TEST", "F_TLOCK", "F_ULOCK",
    "L_INCR", "L_SET", "L_XTND", "R_OK", "STDERR_FILENO", "STDIN_FILENO", "STDOUT_FILENO",
    "TEMP_FAILURE_RETRY", "W_OK", "X_OK"};
// stat and flock are each both a struct and a function in C; one entry is enough, since the lookup
// asks only whether the word is taken. The F_OWNER_ names are enumerators, which is why capitals
// turn up among the declared names.
constexpr std::string_view fcntl_declared[] = {
    "F_OWNER_GID", "F_OWNER_PGRP", "F_OWNER_PID", "F_OWNER_TID", "creat", "creat64", "f_owner_ex",
    "fallocate", "fallocate64", "fcntl", "fcntl64", "file_handle", "flock", "flock64", "iovec",
    "name_to_handle_at", "open", "open64", "open_by_handle_at", "openat", "openat64",
    "posix_fadvise", "posix_fadvise64", "posix_fallocate", "posix_fallocate64", "readahead",
    "splice", "stat", "stat64", "sync_file_range", "tee", "vmsplice"};
// st_atime, st_ctime and st_mtime look like fields but are macros that expand to a member of the
// newer timespec fields. They are the only small-letter names here and so come at the end.
constexpr std::string_view fcntl_macros[] = {
    "AT_EACCESS", "AT_EMPTY_PATH", "AT_FDCWD", "AT_NO_AUTOMOUNT", "AT_RECURSIVE", "AT_REMOVEDIR",
    "AT_STATX_DONT_SYNC", "AT_STATX_FORCE_SYNC", "AT_STATX_SYNC_AS_STAT", "AT_STATX_SYNC_TYPE",
    "AT_SYMLINK_FOLLOW", "AT_SYMLINK_NOFOLLOW", "DN_ACCESS", "DN_ATTRIB", "DN_CREATE", "DN_DELETE",
    "DN_MODIFY", "DN_MULTISHOT", "DN_RENAME", "FALLOC_FL_COLLAPSE_RANGE", "FALLOC_FL_INSERT_RANGE",
    "FALLOC_FL_KEEP_SIZE", "FALLOC_FL_NO_HIDE_STALE", "FALLOC_FL_PUNCH_HOLE",
    "FALLOC_FL_UNSHARE_RANGE", "FALLOC_FL_ZERO_RANGE", "FAPPEND", "FASYNC", "FD_CLOEXEC", "FFSYNC",
    "FNDELAY", "FNONBLOCK", "F_ADD_SEALS", "F_DUPFD", "F_DUPFD_CLOEXEC", "F_EXLCK", "F_GETFD",
    "F_GETFL", "F_GETLEASE", "F_GETLK", "F_GETLK64", "F_GETOWN", "F_GETOWN_EX", "F_GETPIPE_SZ",
    "F_GETSIG", "F_GET_FILE_RW_HINT", "F_GET_RW_HINT", "F_GET_SEALS", "F_NOTIFY", "F_OFD_GETLK",
    "F_OFD_SETLK", "F_OFD_SETLKW", "F_RDLCK", "F_SEAL_FUTURE_WRITE", "F_SEAL_GROW", "F_SEAL_SEAL",
    "F_SEAL_SHRINK", "F_SEAL_WRITE", "F_SETFD", "F_SETFL", "F_SETLEASE", "F_SETLK", "F_SETLK64",
    "F_SETLKW", "F_SETLKW64", "F_SETOWN", "F_SETOWN_EX", "F_SETPIPE_SZ", "F_SETSIG",
    "F_SET_FILE_RW_HINT", "F_SET_RW_HINT", "F_SHLCK", "F_UNLCK", "F_WRLCK", "LOCK_EX", "LOCK_MAND",
    "LOCK_NB", "LOCK_READ", "LOCK_RW", "LOCK_SH", "LOCK_UN", "LOCK_WRITE", "MAX_HANDLE_SZ",
    "O_ACCMODE", "O_APPEND", "O_ASYNC", "O_CLOEXEC", "O_CREAT", "O_DIRECT", "O_DIRECTORY",
    "O_DSYNC", "O_EXCL", "O_FSYNC", "O_LARGEFILE", "O_NDELAY", "O_NOATIME", "O_NOCTTY",
    "O_NOFOLLOW", "O_NONBLOCK", "O_PATH", "O_RDONLY", "O_RDWR", "O_RSYNC", "O_SYNC", "O_TMPFILE",
    "O_TRUNC", "O_WRONLY", "POSIX_FADV_DONTNEED", "POSIX_FADV_NOREUSE", "POSIX_FADV_NORMAL",
    "POSIX_FADV_RANDOM", "POSIX_FADV_SEQUENTIAL", "POSIX_FADV_WILLNEED", "RWF_WRITE_LIFE_NOT_SET",
    "RWH_WRITE_LIFE_EXTREME", "RWH_WRITE_LIFE_LONG", "RWH_WRITE_LIFE_MEDIUM", "RWH_WRITE_LIFE_NONE",
    "RWH_WRITE_LIFE_NOT_SET", "RWH_WRITE_LIFE_SHORT", "SPLICE_F_GIFT", "SPLICE_F_MORE",
    "SPLICE_F_MOVE", "SPLICE_F_NONBLOCK", "SYNC_FILE_RANGE_WAIT_AFTER",
    "SYNC_FILE_RANGE_WAIT_BEFORE", "SYNC_FILE_RANGE_WRITE", "SYNC_FILE_RANGE_WRITE_AND_WAIT",
    "S_IFBLK", "S_IFCHR", "S_IFDIR", "S_IFIFO", "S_IFLNK", "S_IFMT", "S_IFREG", "S_IFSOCK",
    "S_IRGRP", "S_IROTH", "S_IRUSR", "S_IRWXG", "S_IRWXO", "S_IRWXU", "S_ISGID", "S_ISUID",
    "S_ISVTX", "S_IWGRP", "S_IWOTH", "S_IWUSR", "S_IXGRP", "S_IXOTH", "S_IXUSR", "UTIME_NOW",
    "UTIME_OMIT", "st_atime", "st_ctime", "st_mtime"};
// The REG_ names are the registers of x86-64, so this part of the list belongs to that
// architecture. REG_R8 and REG_R9 follow REG_R15 because the order is by character and not by
// number. sigevent and sigset_t were met in earlier tables.
constexpr std::string_view csignal_declared[] = {
    "BUS_ADRALN", "BUS_ADRERR", "BUS_MCEERR_AO", "BUS_MCEERR_AR", "BUS_OBJERR", "CLD_CONTINUED",
    "CLD_DUMPED", "CLD_EXITED", "CLD_KILLED", "CLD_STOPPED", "CLD_TRAPPED", "FPE_CONDTRAP",
    "FPE_FLTDIV", "FPE_FLTINV", "FPE_FLTOVF", "FPE_FLTRES", "FPE_FLTSUB", "FPE_FLTUND",
    "FPE_FLTUNK", "FPE_INTDIV", "FPE_INTOVF", "ILL_BADIADDR", "ILL_BADSTK", "ILL_COPROC",
    "ILL_ILLADR", "ILL_ILLOPC", "ILL_ILLOPN", "ILL_ILLTRP", "ILL_PRVOPC", "ILL_PRVREG", "POLL_ERR",
    "POLL_HUP", "POLL_IN", "POLL_MSG", "POLL_OUT", "POLL_PRI", "REG_CR2", "REG_CSGSFS", "REG_EFL",
    "REG_ERR", "REG_OLDMASK", "REG_R10", "REG_R11", "REG_R12", "REG_R13", "REG_R14", "REG_R15",
    "REG_R8", "REG_R9", "REG_RAX", "REG_RBP", "REG_RBX", "REG_RCX", "REG_RDI", "REG_RDX", "REG_RIP",
    "REG_RSI", "REG_RSP", "REG_TRAPNO", "SEGV_ACCADI", "SEGV_ACCERR", "SEGV_ADIDERR",
    "SEGV_ADIPERR", "SEGV_BNDERR", "SEGV_MAPERR", "SEGV_MTEAERR", "SEGV_MTESERR", "SEGV_PKUERR",
    "SIGEV_NONE", "SIGEV_SIGNAL", "SIGEV_THREAD", "SIGEV_THREAD_ID", "SI_ASYNCIO", "SI_ASYNCNL",
    "SI_DETHREAD", "SI_KERNEL", "SI_MESGQ", "SI_QUEUE", "SI_SIGIO", "SI_TIMER", "SI_TKILL",
    "SI_USER", "SS_DISABLE", "SS_ONSTACK", "TRAP_BRANCH", "TRAP_BRKPT", "TRAP_HWBKPT", "TRAP_TRACE",
    "TRAP_UNK", "fpregset_t", "greg_t", "gregset_t", "gsignal", "kill", "killpg", "mcontext_t",
    "psiginfo", "psignal", "pthread_kill", "pthread_sigmask", "pthread_sigqueue", "raise",
    "sig_atomic_t", "sig_t", "sigaction", "sigaddset", "sigaltstack", "sigandset", "sigblock",
    "sigcontext", "sigdelset", "sigemptyset", "sigevent_t", "sigfillset", "siggetmask",
    "sighandler_t", "sighold", "sigignore", "siginfo_t", "siginterrupt", "sigisemptyset",
    "sigismember", "signal", "sigorset", "sigpause", "sigpending", "sigprocmask", "sigqueue",
    "sigrelse", "sigreturn", "sigset", "sigsetmask", "sigstack", "sigsuspend", "sigtimedwait",
    "sigval", "sigval_t", "sigwait", "sigwaitinfo", "ssignal", "stack_t", "sysv_signal", "tgkill",
    "ucontext_t"};
// The sa_ and si_ names, the two long sigev_ ones and sigmask are small-letter macros, most of
// them standing for members of nested unions. A header using one as its own name would have the
// word rewritten by the preprocessor.
constexpr std::string_view csignal_macros[] = {
    "FP_XSTATE_MAGIC1", "FP_XSTATE_MAGIC2", "FP_XSTATE_MAGIC2_SIZE", "MINSIGSTKSZ", "NGREG", "NSIG",
    "SA_INTERRUPT", "SA_NOCLDSTOP", "SA_NOCLDWAIT", "SA_NODEFER", "SA_NOMASK", "SA_ONESHOT",
    "SA_ONSTACK", "SA_RESETHAND", "SA_RESTART", "SA_SIGINFO", "SA_STACK", "SIGABRT", "SIGALRM",
    "SIGBUS", "SIGCHLD", "SIGCLD", "SIGCONT", "SIGFPE", "SIGHUP", "SIGILL", "SIGINT", "SIGIO",
    "SIGIOT", "SIGKILL", "SIGPIPE", "SIGPOLL", "SIGPROF", "SIGPWR", "SIGQUIT", "SIGRTMAX",
    "SIGRTMIN", "SIGSEGV", "SIGSTKFLT", "SIGSTKSZ", "SIGSTOP", "SIGSYS", "SIGTERM", "SIGTRAP",
    "SIGTSTP", "SIGTTIN", "SIGTTOU", "SIGURG", "SIGUSR1", "SIGUSR2", "SIGVTALRM", "SIGWINCH",
    "SIGXCPU", "SIGXFSZ", "SIG_BLOCK", "SIG_DFL", "SIG_ERR", "SIG_HOLD", "SIG_IGN", "SIG_SETMASK",
    "SIG_UNBLOCK", "sa_handler", "sa_sigaction", "si_addr", "si_addr_lsb", "si_arch", "si_band",
    "si_call_addr", "si_fd", "si_int", "si_lower", "si_overrun", "si_pid", "si_pkey", "si_ptr",
    "si_status", "si_stime", "si_syscall", "si_timerid", "si_uid", "si_upper", "si_utime",
    "si_value", "sigev_notify_attributes", "sigev_notify_function", "sigmask"};
// The type these functions work with, locale_t, is already in the <cctype> table.
constexpr std::string_view clocale_declared[] = {
    "duplocale", "freelocale", "lconv", "localeconv", "newlocale", "setlocale", "uselocale"};
// The categories come in pairs, LC_X for setlocale and LC_X_MASK for newlocale, with
// LC_GLOBAL_LOCALE as the exception. When adding a category, add its mask as well.
constexpr std::string_view clocale_macros[] = {
    "LC_ADDRESS", "LC_ADDRESS_MASK", "LC_ALL", "LC_ALL_MASK", "LC_COLLATE", "LC_COLLATE_MASK",
    "LC_CTYPE", "LC_CTYPE_MASK", "LC_GLOBAL_LOCALE", "LC_IDENTIFICATION", "LC_IDENTIFICATION_MASK",
    "LC_MEASUREMENT", "LC_MEASUREMENT_MASK", "LC_MESSAGES", "LC_MESSAGES_MASK", "LC_MONETARY",
    "LC_MONETARY_MASK", "LC_NAME", "LC_NAME_MASK", "LC_NUMERIC", "LC_NUMERIC_MASK", "LC_PAPER",
    "LC_PAPER_MASK", "LC_TELEPHONE", "LC_TELEPHONE_MASK", "LC_TIME", "LC_TIME_MASK"};
// Mostly the wide-character twins of functions in the <cstdio>, <cstring> and <cstdlib> tables.
// The _l and _unlocked forms are listed one by one, since endings are matched for the math tables
// only.
constexpr std::string_view cwchar_declared[] = {
    "btowc", "fgetwc", "fgetwc_unlocked", "fgetws", "fgetws_unlocked", "fputwc", "fputwc_unlocked",
    "fputws", "fputws_unlocked", "fwide", "fwprintf", "fwscanf", "getwc", "getwc_unlocked",
    "getwchar", "getwchar_unlocked", "mbrlen", "mbrtowc", "mbsinit", "mbsnrtowcs", "mbsrtowcs",
    "mbstate_t", "open_wmemstream", "putwc", "putwc_unlocked", "putwchar", "putwchar_unlocked",
    "swprintf", "swscanf", "ungetwc", "vfwprintf", "vfwscanf", "vswprintf", "vswscanf", "vwprintf",
    "vwscanf", "wcpcpy", "wcpncpy", "wcrtomb", "wcscasecmp", "wcscasecmp_l", "wcscat", "wcschr",
    "wcschrnul", "wcscmp", "wcscoll", "wcscoll_l", "wcscpy", "wcscspn", "wcsdup", "wcsftime",
    "wcsftime_l", "wcslen", "wcsncasecmp", "wcsncasecmp_l", "wcsncat", "wcsncmp", "wcsncpy",
    "wcsnlen", "wcsnrtombs", "wcspbrk", "wcsrchr", "wcsrtombs", "wcsspn", "wcsstr", "wcstod",
    "wcstod_l", "wcstof", "wcstof32", "wcstof32_l", "wcstof32x", "wcstof32x_l", "wcstof64",
    "wcstof64_l", "wcstof64x", "wcstof64x_l", "wcstof_l", "wcstok", "wcstol", "wcstol_l", "wcstold",
    "wcstold_l", "wcstoll", "wcstoll_l", "wcstoq", "wcstoul", "wcstoul_l", "wcstoull", "wcstoull_l",
    "wcstouq", "wcswcs", "wcswidth", "wcsxfrm", "wcsxfrm_l", "wctob", "wcwidth", "wint_t",
    "wmemchr", "wmemcmp", "wmemcpy", "wmemmove", "wmempcpy", "wmemset", "wprintf", "wscanf"};
// The limits of wchar_t and wint_t belong to <cstdint> in this order of headers, and NULL to
// <cstddef>, which leaves one name.
constexpr std::string_view cwchar_macros[] = {
    "WEOF"};
// wint_t, which these functions take, is under <cwchar>; only the types that first appear with
// this header are here.
constexpr std::string_view cwctype_declared[] = {
    "iswalnum", "iswalnum_l", "iswalpha", "iswalpha_l", "iswblank", "iswblank_l", "iswcntrl",
    "iswcntrl_l", "iswctype", "iswctype_l", "iswdigit", "iswdigit_l", "iswgraph", "iswgraph_l",
    "iswlower", "iswlower_l", "iswprint", "iswprint_l", "iswpunct", "iswpunct_l", "iswspace",
    "iswspace_l", "iswupper", "iswupper_l", "iswxdigit", "iswxdigit_l", "towctrans", "towctrans_l",
    "towlower", "towlower_l", "towupper", "towupper_l", "wctrans", "wctrans_l", "wctrans_t",
    "wctype", "wctype_l", "wctype_t"};
// Jump buffers and the functions on them; sigsetjmp, the counterpart of siglongjmp, is a macro in
// glibc and is in the next table.
constexpr std::string_view csetjmp_declared[] = {
    "jmp_buf", "longjmp", "setjmp", "sigjmp_buf", "siglongjmp"};
constexpr std::string_view csetjmp_macros[] = {
    "sigsetjmp"};
// strtoimax and its relatives are functions of their own and not endings of strtol, so they need
// entries here.
constexpr std::string_view cinttypes_declared[] = {
    "imaxabs", "imaxdiv", "imaxdiv_t", "strtoimax", "strtoumax", "wcstoimax", "wcstoumax"};
// A regular grid, which helps in checking an edit. Each conversion letter has 14 macros: four
// plain widths, four FAST, four LEAST, MAX and PTR. PRI has six letters (X, d, i, o, u, x) and SCN
// five, as scanning has no capital X form: 6 * 14 + 5 * 14 = 154 names.
constexpr std::string_view cinttypes_macros[] = {
    "PRIX16", "PRIX32", "PRIX64", "PRIX8", "PRIXFAST16", "PRIXFAST32", "PRIXFAST64", "PRIXFAST8",
    "PRIXLEAST16", "PRIXLEAST32", "PRIXLEAST64", "PRIXLEAST8", "PRIXMAX", "PRIXPTR", "PRId16",
    "PRId32", "PRId64", "PRId8", "PRIdFAST16", "PRIdFAST32", "PRIdFAST64", "PRIdFAST8",
    "PRIdLEAST16", "PRIdLEAST32", "PRIdLEAST64", "PRIdLEAST8", "PRIdMAX", "PRIdPTR", "PRIi16",
    "PRIi32", "PRIi64", "PRIi8", "PRIiFAST16", "PRIiFAST32", "PRIiFAST64", "PRIiFAST8",
    "PRIiLEAST16", "PRIiLEAST32", "PRIiLEAST64", "PRIiLEAST8", "PRIiMAX", "PRIiPTR", "PRIo16",
    "PRIo32", "PRIo64", "PRIo8", "PRIoFAST16", "PRIoFAST32", "PRIoFAST64", "PRIoFAST8",
    "PRIoLEAST16", "PRIoLEAST32", "PRIoLEAST64", "PRIoLEAST8", "PRIoMAX", "PRIoPTR", "PRIu16",
    "PRIu32", "PRIu64", "PRIu8", "PRIuFAST16", "PRIuFAST32", "PRIuFAST64", "PRIuFAST8",
    "PRIuLEAST16", "PRIuLEAST32", "PRIuLEAST64", "PRIuLEAST8", "PRIuMAX", "PRIuPTR", "PRIx16",
    "PRIx32", "PRIx64", "PRIx8", "PRIxFAST16", "PRIxFAST32", "PRIxFAST64", "PRIxFAST8",
    "PRIxLEAST16", "PRIxLEAST32", "PRIxLEAST64", "PRIxLEAST8", "PRIxMAX", "PRIxPTR", "SCNd16",
    "SCNd32", "SCNd64", "SCNd8", "SCNdFAST16", "SCNdFAST32", "SCNdFAST64", "SCNdFAST8",
    "SCNdLEAST16", "SCNdLEAST32", "SCNdLEAST64", "SCNdLEAST8", "SCNdMAX", "SCNdPTR", "SCNi16",
    "SCNi32", "SCNi64", "SCNi8", "SCNiFAST16", "SCNiFAST32", "SCNiFAST64", "SCNiFAST8",
    "SCNiLEAST16", "SCNiLEAST32", "SCNiLEAST64", "SCNiLEAST8", "SCNiMAX", "SCNiPTR", "SCNo16",
    "SCNo32", "SCNo64", "SCNo8", "SCNoFAST16", "SCNoFAST32", "SCNoFAST64", "SCNoFAST8",
    "SCNoLEAST16", "SCNoLEAST32", "SCNoLEAST64", "SCNoLEAST8", "SCNoMAX", "SCNoPTR", "SCNu16",
    "SCNu32", "SCNu64", "SCNu8", "SCNuFAST16", "SCNuFAST32", "SCNuFAST64", "SCNuFAST8",
    "SCNuLEAST16", "SCNuLEAST32", "SCNuLEAST64", "SCNuLEAST8", "SCNuMAX", "SCNuPTR", "SCNx16",
    "SCNx32", "SCNx64", "SCNx8", "SCNxFAST16", "SCNxFAST32", "SCNxFAST64", "SCNxFAST8",
    "SCNxLEAST16", "SCNxLEAST32", "SCNxLEAST64", "SCNxLEAST8", "SCNxMAX", "SCNxPTR"};
// The exception flags and rounding modes are counted as declared names because glibc has them as
// enumerators; the combined mask and the default environments are in the macro table that follows.
constexpr std::string_view cfenv_declared[] = {
    "FE_DIVBYZERO", "FE_DOWNWARD", "FE_INEXACT", "FE_INVALID", "FE_OVERFLOW", "FE_TONEAREST",
    "FE_TOWARDZERO", "FE_UNDERFLOW", "FE_UPWARD", "feclearexcept", "fedisableexcept",
    "feenableexcept", "fegetenv", "fegetexcept", "fegetexceptflag", "fegetmode", "fegetround",
    "feholdexcept", "femode_t", "fenv_t", "feraiseexcept", "fesetenv", "fesetexcept",
    "fesetexceptflag", "fesetmode", "fesetround", "fetestexcept", "fetestexceptflag", "feupdateenv",
    "fexcept_t"};
// FE_ALL_EXCEPT is here and not beside the single flags, since it is a macro only, with no
// enumerator behind it.
constexpr std::string_view cfenv_macros[] = {
    "FE_ALL_EXCEPT", "FE_DFL_ENV", "FE_DFL_MODE", "FE_NOMASK_ENV"};
// char8_t, char16_t and char32_t are keywords in C++20 and are refused by the first table;
// mbstate_t is under <cwchar>. That leaves the conversion functions.
constexpr std::string_view cuchar_declared[] = {
    "c16rtomb", "c32rtomb", "c8rtomb", "mbrtoc16", "mbrtoc32", "mbrtoc8"};
// clang-format on

struct Table {
  // A view only: it points at one of the arrays above, which live as long as the program, so a
  // Table can be constant and cheap to walk. Equal neighbours would do no harm to the search, but
  // a name out of order could be missed.
  std::span<const std::string_view> names;  // sorted
  // The end of a message, without a capital or a full stop, because name_problem may put "as
  // NAME_width: " in front of it.
  std::string_view why;
  // Applies to every name of the table, types and macros included. That refuses a few words no
  // function bears, such as float_tf from float_t, in exchange for not listing each variant.
  bool math_variants = false;  // also refuse each name with a math suffix
};

// An array takes part in the lookup and in the order check only through its row here, so a new one
// needs both the array and a row. Rows are tried from the top and the first match supplies the
// reason; with each name listed under the first header that brings it, rows follow the order of
// those headers. Only the two <cmath> rows turn on the suffix test.
constexpr Table tables[] = {
    {keywords, "it is a keyword of C or C++"},
    {cpp_names, "C++ takes it in the global namespace"},
    {build_macros, "compilers or builds define it as a macro"},
    {renderer_names, "the renderer's headers declare it"},
    {cstddef_declared, "<cstddef> declares it"},
    {cstddef_macros, "<cstddef> defines it as a macro"},
    {cstdint_declared, "<cstdint> declares it"},
    {cstdint_macros, "<cstdint> defines it as a macro"},
    {climits_macros, "<climits> defines it as a macro"},
    {cfloat_macros, "<cfloat> defines it as a macro"},
    {cstdarg_declared, "<cstdarg> declares it"},
    {cstdarg_macros, "<cstdarg> defines it as a macro"},
    {cerrno_declared, "<cerrno> declares it"},
    {cerrno_macros, "<cerrno> defines it as a macro"},
    {cassert_macros, "<cassert> defines it as a macro"},
    {cctype_declared, "<cctype> declares it"},
    {cstring_declared, "<cstring> declares it"},
    {cstring_macros, "<cstring> defines it as a macro"},
    {cstdlib_declared, "<cstdlib> declares it"},
    {cstdlib_macros, "<cstdlib> defines it as a macro"},
    {cstdio_declared, "<cstdio> declares it"},
    {cstdio_macros, "<cstdio> defines it as a macro"},
    {cmath_declared, "<cmath> declares it", true},
    {cmath_macros, "<cmath> defines it as a macro", true},
    {ctime_declared, "<ctime> declares it"},
    {ctime_macros, "<ctime> defines it as a macro"},
    {unistd_declared, "<unistd.h> declares it"},
    {unistd_macros, "<unistd.h> defines it as a macro"},
    {fcntl_declared, "<fcntl.h> declares it"},
    {fcntl_macros, "<fcntl.h> defines it as a macro"},
    {csignal_declared, "<csignal> declares it"},
    {csignal_macros, "<csignal> defines it as a macro"},
    {clocale_declared, "<clocale> declares it"},
    {clocale_macros, "<clocale> defines it as a macro"},
    {cwchar_declared, "<cwchar> declares it"},
    {cwchar_macros, "<cwchar> defines it as a macro"},
    {cwctype_declared, "<cwctype> declares it"},
    {csetjmp_declared, "<csetjmp> declares it"},
    {csetjmp_macros, "<csetjmp> defines it as a macro"},
    {cinttypes_declared, "<cinttypes> declares it"},
    {cinttypes_macros, "<cinttypes> defines it as a macro"},
    {cfenv_declared, "<cfenv> declares it"},
    {cfenv_macros, "<cfenv> defines it as a macro"},
    {cuchar_declared, "<cuchar> declares it"},
};

// The types of C's math functions: float, long double, and the floating
// types of ISO/IEC TS 18661-3 that glibc declares.
constexpr std::string_view math_suffixes[] = {"f", "l", "f32", "f64", "f128", "f32x", "f64x"};

// Runs in the compiler, which is possible because the tables and the strings they view are
// constants. It covers each table reachable from `tables`; math_suffixes is not among them and
// need not be sorted, as it is scanned from start to end.
constexpr bool all_sorted() {
  for (const Table& table : tables) {
    // Uses the default string_view order, the same one that binary_search uses below. The two must
    // stay alike: a comparison given to one and not the other would make this check meaningless.
    if (!std::ranges::is_sorted(table.names)) return false;
  }
  return true;
}
// Without this a misplaced name would go unnoticed: the search would step past it, and a name that
// breaks the user's build would be reported as free. If it fires, look for a recent addition that
// was sorted without regard to case or with '_' in the wrong place.
static_assert(all_sorted(), "the tables are searched by binary search");

// Plain ranges instead of std::isalpha, whose answer depends on the locale and which must not be
// given a negative char. Here bytes from 0x80 up are refused whether char is signed or not.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Like is_letter, for ASCII only.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Returns why the name cannot be used, or an empty string. The checks go from the form of the name
// to its meaning, and later ones lean on earlier ones: the lookup reads the first character, which
// the empty test guarantees. It does not know whether a bitmap or a font is meant, so the names of
// a bitmap's extra declarations are checked for fonts as well.
std::string name_problem(std::string_view name) {
  // Has to come first: name[0] and form[0] below need at least one character.
  if (name.empty()) return "it is empty";
  for (char c : name) {
    // Works on bytes, so each byte of an accented letter in UTF-8 fails here. As this precedes the
    // digit test, "2-up" is reported for its '-' and not for its leading 2.
    if (!is_letter(c) && !is_digit(c) && c != '_') {
      return "only ASCII letters, digits and '_' make a name";
    }
  }
  // A digit is fine later in the name. default_name relies on this answer: for 7seg.png the stem
  // 7seg is refused here and becomes image_7seg.
  if (is_digit(name[0])) return "it starts with a digit";
  // The lookup shared by the name and the names derived from it. It gives a view of a string
  // literal, never of `form`, so the reason outlives a temporary argument. `form` must not be
  // empty.
  const auto listed = [](std::string_view form) -> std::string_view {
    for (const Table& table : tables) {
      // Whole words only, case included: `int` is refused, while Int and int_icon are not.
      if (std::ranges::binary_search(table.names, form)) return table.why;
      // Outside the math tables an ending means nothing, so exitf is accepted although `exit` is
      // listed.
      if (!table.math_variants) continue;
      // At most one suffix is cut off. sinf32x ends in f32x, leaving sin, which is listed, so it
      // is refused. sinff ends in f and leaves sinf, which is not listed as such, so it passes.
      for (std::string_view suffix : math_suffixes) {
        // The size test demands something in front of the suffix, so a name that is just f, l or
        // f32 is not treated as a variant of anything.
        if (form.size() > suffix.size() && form.ends_with(suffix) &&
            std::ranges::binary_search(table.names, form.substr(0, form.size() - suffix.size()))) {
          // The reason is that of the plain function: cosl is reported as declared by <cmath>,
          // just as cos is.
          return table.why;
        }
      }
    }
    // Comes after the tables so that a more exact reason wins: _Bool is reported as a keyword, and
    // only other names with a leading '_' get this answer. It is also what allows the tables to
    // leave out the library's many names of that kind.
    if (form[0] == '_') return "names starting with '_' are reserved";
    // Looks at any position, the end of a derived name's stem included, which is how a trailing
    // '_' is caught further down.
    if (form.find("__") != std::string_view::npos) return "names holding '__' are reserved";
    // No table holds the word and no reserved pattern fits; callers test for this with empty().
    return "";
  };
  // The name itself is looked up before the derived ones, so its own problem is reported without
  // the "as ..." prefix.
  if (std::string_view why = listed(name); !why.empty()) return std::string(why);
  // A bitmap's header also declares NAME_width and NAME_height, and one with
  // an accent plane NAME_accent.
  for (const char* suffix : {"_width", "_height", "_accent"}) {
    // Built even for a name that will never have an accent plane, so a name's verdict does not
    // change when the user switches to a three-colour panel.
    const std::string form = std::string(name) + suffix;
    // With the tables as they are, what this catches is a name ending in '_'. icon_ passes on its
    // own, but its width would be icon__width, which holds "__". A table entry ending in one of
    // these suffixes would be caught as well.
    if (std::string_view why = listed(form); !why.empty()) {
      // Names the derived form, as the user would otherwise see a complaint that does not fit what
      // was typed: "as icon__width: names holding '__' are reserved".
      return "as " + form + ": " + std::string(why);
    }
  }
  // The same convention as the lookup's: an empty reason means the name and its derived forms are
  // free.
  return "";
}

// Turns a path into a name that name_problem accepts, whatever the file is called. Directories and
// the extension are dropped, other characters become '_', and a prefix is added where needed: "my
// photo (1).png" gives my_photo_1, linux.png gives image_linux, and helvR12.bdf as a font gives
// font_helvR12.
std::string default_name(std::string_view path, bool font) {
  // A path that ends in a slash has an empty file name; the result is then just `image` or `font`.
  std::filesystem::path file = std::filesystem::path(path).filename();
  // Done for fonts only and for ".gz" in small letters. A picture called a.pgm.gz loses one
  // extension below and becomes a_pgm.
  if (font && file.extension() == ".gz") file = file.stem();  // helvR12.pcf.gz: helvR12
  // Removes the last extension alone, so a.b.png leaves a.b and in the end a_b. A name such as
  // ".bdf" counts as all stem with no extension, and gives bdf before the prefix.
  const std::string stem = file.stem().string();
  std::string name;
  for (char c : stem) {
    // An underscore already in the file name also takes this path and is treated like any replaced
    // character, so a__b comes out as a_b.
    const char k = (is_letter(c) || is_digit(c)) ? c : '_';
    // The empty test has to stand before back(), which needs a character. Skipping here turns a
    // run into one '_': " (" in "my photo (1)" adds a single underscore.
    if (k == '_' && (name.empty() || name.back() == '_')) continue;  // no "__", no leading '_'
    // After the last character the name may still end in one '_', as photo_1_ does for "photo
    // (1)". It is taken off below, because name_problem would refuse photo_1_ for its width,
    // photo_1__width.
    name += k;
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  // Fonts get their prefix whether or not the bare name is free, unlike pictures, so this branch
  // returns on its own.
  if (font) {
    // rfind from position 0 can match only at the start, so it asks whether the name begins with
    // font_. A stem of just `font` does not, and becomes font_font; an empty one becomes `font`
    // with no underscore after it.
    if (name.rfind("font_", 0) != 0) name = "font" + (name.empty() ? "" : "_" + name);
    // Meets the built-in fonts: zxpix.bdf gives font_zxpix, which the renderer declares, so the
    // result is font_font_zxpix. One more prefix is enough, as no table entry starts with
    // font_font_. A new entry of that form would break this.
    if (!name_problem(name).empty()) name = "font_" + name;
    return name;
  }
  // Also covers an empty name and a leading digit, since both are problems to name_problem. The
  // prefixed name is not checked again: no table entry begins with `image`, and the characters and
  // underscores were put in order above.
  if (!name_problem(name).empty()) name = "image" + (name.empty() ? "" : "_" + name);
  return name;
}

}  // namespace convert
