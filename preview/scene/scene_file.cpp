/*
 * Condenses a file's identity, size and time into a signature, decides from a run of signatures
 * when a version has stopped changing, and compares a library's ELF headers with those of the
 * running program. A loader feeds signatures to SettledFile::observe(), reads the file once that
 * returns true, then has elf_header_problem() judge the first bytes and shared_library_problem()
 * the whole. Only SettledFile holds state: the version it is watching and the one it last
 * reported. The checks answer in text, where empty means that nothing was found.
 */
#include "preview/scene/scene_file.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstring>

// The ELF header of the program (or library) this code is in, put there by
// the linker: what a scene must match.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace preview {

namespace {

// statx, so that sizes beyond 2 GiB come out whole in 32-bit builds too.
FileSignature signature_of(int dir, const char* path, int flags) {
  struct statx info {};
  FileSignature signature;
  // A failed statx and a file of another kind both leave the default signature, with exists false
  // and the other fields zero, so two absent files compare equal.
  if (statx(dir, path, flags, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME, &info) != 0 ||
      !S_ISREG(info.stx_mode)) {
    return signature;
  }
  signature.exists = true;
  signature.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  signature.inode = info.stx_ino;
  signature.size = static_cast<std::int64_t>(info.stx_size);
  signature.modified_ns = info.stx_mtime.tv_sec * 1000000000 + info.stx_mtime.tv_nsec;
  return signature;
}

}  // namespace

FileSignature file_signature(const std::string& path) {
  return signature_of(AT_FDCWD, path.c_str(), 0);
}

FileSignature file_signature(int fd) { return signature_of(fd, "", AT_EMPTY_PATH); }

std::string other_kind_of_file(const std::string& path) {
  struct statx info {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE, &info) != 0) return {};
  switch (info.stx_mode & S_IFMT) {
    case S_IFREG:
      return {};
    case S_IFDIR:
      return "a directory";
    case S_IFIFO:
      return "a named pipe";
    case S_IFSOCK:
      return "a socket";
    default:
      return "a device";
  }
}

// Negative when the file's time lies ahead of the system clock; observe() then finds it below
// settle and makes the file wait.
std::chrono::nanoseconds file_age(const FileSignature& signature) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now) -
         std::chrono::nanoseconds(signature.modified_ns);
}

// A signature that differs from the last one restarts the wait, the same one seen again can end
// it. With settle at 250 ms, a new inode last modified 10 s ago is reported at once; one modified
// 20 ms ago is reported by the first call at least 250 ms after it was first seen, if its
// signature is still the same.
bool SettledFile::observe(const FileSignature& signature, Clock::time_point now,
                          std::chrono::nanoseconds age) {
  if (!signature.exists) {
    // taken is left alone, so a file that disappears and returns with the same signature is not
    // reported twice.
    candidate = signature;
    watch_again = false;
    return false;
  }
  if (signature != candidate || watch_again) {
    // Only a file not seen here before can be taken by its time alone. One
    // that changed in place may not show it yet: a file system sets the new
    // size of a file being cut short before its new time, so for a while the
    // old time stands for bytes that are being rewritten.
    const bool first_seen =
        !watch_again && !(candidate.exists && candidate.device == signature.device &&
                          candidate.inode == signature.inode);
    candidate = signature;
    candidate_since = now;
    watch_again = false;
    if (!first_seen || age < settle || signature == taken) return false;
  } else if (signature == taken || now - candidate_since < settle) {
    return false;
  }
  taken = signature;
  return true;
}

void SettledFile::retry() {
  // An empty taken equals no existing file's signature, so the same version can be reported again;
  // watch_again makes observe() restart the wait although the signature still equals candidate.
  taken = {};
  watch_again = true;
}

namespace {

template <typename T>
T read_at(std::span<const std::uint8_t> file, std::uint64_t offset) {
  // Copied bytewise because the offset need not be aligned for T.
  T value{};
  std::memcpy(&value, file.data() + offset, sizeof value);
  return value;
}

std::string machine_name(unsigned machine) {
  switch (machine) {
    case EM_386:
      return "x86";
    case EM_X86_64:
      return "x86-64";
    case EM_ARM:
      return "ARM";
    case EM_AARCH64:
      return "AArch64";
    case EM_RISCV:
      return "RISC-V";
    default:
      return "ELF machine " + std::to_string(machine);
  }
}

std::string truncated(std::uint64_t size, std::uint64_t needed) {
  return "truncated (" + std::to_string(size) + " bytes, its headers reach byte " +
         std::to_string(needed) + ")";
}

}  // namespace

std::string elf_header_problem(std::span<const std::uint8_t> head) {
  using Header = ElfW(Ehdr);
  const std::uint64_t size = head.size();
  if (size < EI_NIDENT || std::memcmp(head.data(), ELFMAG, SELFMAG) != 0) {
    return "not a shared library (no ELF header)";
  }
  const Header& own = __ehdr_start;
  // Word size and byte order are single bytes in e_ident, so they can be compared before any wider
  // field; the layout of Header applies to the file only once both match.
  if (head[EI_CLASS] != own.e_ident[EI_CLASS]) return "a library for another machine (word size)";
  if (head[EI_DATA] != own.e_ident[EI_DATA]) return "a library for another machine (byte order)";
  if (size < sizeof(Header)) return truncated(size, sizeof(Header));
  const auto header = read_at<Header>(head, 0);
  if (header.e_machine != own.e_machine) {
    return "a library for another machine (" + machine_name(header.e_machine) + "; this one is " +
           machine_name(own.e_machine) + ")";
  }
  if (header.e_type != ET_DYN) return "not a shared library (an ELF file of another kind)";
  return {};
}

std::string shared_library_problem(std::span<const std::uint8_t> file) {
  using Header = ElfW(Ehdr);
  using ProgramHeader = ElfW(Phdr);
  const std::uint64_t size = file.size();
  const std::string problem =
      elf_header_problem(file.first(std::min<std::size_t>(file.size(), elf_header_size)));
  if (!problem.empty()) return problem;
  const auto header = read_at<Header>(file, 0);
  const std::uint64_t program_end =
      header.e_phoff + std::uint64_t{header.e_phnum} * header.e_phentsize;
  if (program_end > size) return truncated(size, program_end);
  if (header.e_phentsize == sizeof(ProgramHeader)) {
    for (unsigned i = 0; i < header.e_phnum; ++i) {
      const auto segment =
          read_at<ProgramHeader>(file, header.e_phoff + std::uint64_t{i} * header.e_phentsize);
      const std::uint64_t end = std::uint64_t{segment.p_offset} + segment.p_filesz;
      if (end > size) return truncated(size, end);
    }
  }
  // An e_shoff of 0 means that the file has no section header table, which loading does not need.
  if (header.e_shoff != 0) {
    const std::uint64_t section_end =
        header.e_shoff + std::uint64_t{header.e_shnum} * header.e_shentsize;
    if (section_end > size) return truncated(size, section_end);
  }
  return {};
}

}  // namespace preview
