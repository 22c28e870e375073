/*
 * Finds out when a scene file has changed and come to rest, and whether its bytes look like a
 * complete shared library. A caller takes a signature with file_signature(), passes it with its
 * age to SettledFile::observe(), and acts when that returns true. A signature that was taken is
 * not reported again until retry() or until another one has been taken. shared_library_problem()
 * looks only at the headers in the bytes and loads nothing.
 */
#include "preview/scene_file.h"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstring>

namespace preview {

FileSignature file_signature(const std::string& path) {
  struct stat info {};
  FileSignature signature;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return signature;
  signature.exists = true;
  signature.device = info.st_dev;
  signature.inode = info.st_ino;
  signature.size = info.st_size;
  signature.modified_ns =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return signature;
}

// Uses the wall clock, as file times do; a file time in the future gives a negative age.
std::chrono::nanoseconds file_age(const FileSignature& signature) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now) -
         std::chrono::nanoseconds(signature.modified_ns);
}

bool SettledFile::observe(const FileSignature& signature, Clock::time_point now,
                          std::chrono::nanoseconds age) {
  if (!signature.exists) {
    // `taken` is kept, so a file that goes and comes back with the same signature is not reported
    // again.
    candidate = signature;
    return false;
  }
  if (signature != candidate) {
    candidate = signature;
    candidate_since = now;
    // A file old enough by its own time is taken at first sight; a fresher one must keep its
    // signature for `settle`. If that were 200 ms, a file written 50 ms ago would wait and
    // yesterday's would not.
    if (age < settle || signature == taken) return false;
  } else if (signature == taken || now - candidate_since < settle) {
    return false;
  }
  taken = signature;
  return true;
}

void SettledFile::retry() {
  taken = {};
  candidate = {};
}

namespace {

template <typename T>
T read_at(std::span<const std::uint8_t> file, std::uint64_t offset) {
  // Copied out, because a header may lie at an unaligned address.
  T value{};
  std::memcpy(&value, file.data() + offset, sizeof value);
  return value;
}

std::string truncated(std::uint64_t size, std::uint64_t needed) {
  return "truncated (" + std::to_string(size) + " bytes, its headers reach byte " +
         std::to_string(needed) + ")";
}

}  // namespace

std::string shared_library_problem(std::span<const std::uint8_t> file) {
  using Header = ElfW(Ehdr);
  using ProgramHeader = ElfW(Phdr);
  const std::uint64_t size = file.size();
  if (size < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) {
    return "not a shared library (no ELF header)";
  }
  constexpr unsigned char native_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  if (file[EI_CLASS] != native_class) return "a library for another machine (word size)";
  if (size < sizeof(Header)) return truncated(size, sizeof(Header));
  const auto header = read_at<Header>(file, 0);
  if (header.e_type != ET_DYN) return "not a shared library (an ELF file of another kind)";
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
  // Offset 0 means that the file has no section table.
  if (header.e_shoff != 0) {
    const std::uint64_t section_end =
        header.e_shoff + std::uint64_t{header.e_shnum} * header.e_shentsize;
    if (section_end > size) return truncated(size, section_end);
  }
  return {};
}

}  // namespace preview
