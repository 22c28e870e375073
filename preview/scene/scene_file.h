// Telling when a scene file that is being rebuilt is complete, and whether
// it looks like a whole shared library for this machine, before it is
// copied and loaded.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace preview {

// What identifies one version of a regular file.
struct FileSignature {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;  // modification time, ns since the epoch
  friend bool operator==(const FileSignature&, const FileSignature&) = default;
};

// The signature of the regular file at `path`, or of the one open on `fd`;
// one that does not exist when there is none (nothing there, or a
// directory, a pipe, ...). Sizes are whole in 32-bit builds too.
FileSignature file_signature(const std::string& path);
FileSignature file_signature(int fd);

// What is at `path` when it is there but is not a regular file ("a
// directory", "a named pipe", "a socket", "a device"); empty when it is a
// regular file or nothing is there.
std::string other_kind_of_file(const std::string& path);

// How long ago the signature's file was last modified, by the system clock.
std::chrono::nanoseconds file_age(const FileSignature& signature);

// Watches the signatures of one file, taken one after another, and says
// when a version of it is ready to load: once its signature has stayed the
// same for `settle` (a file that is still being written keeps changing its
// size or time), or at once when it was already last modified `settle` ago
// when first seen, if no version of the same file (device and inode) was
// seen just before it: a file changed in place waits. Each version is ready
// once.
class SettledFile {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds default_settle{250};

  explicit SettledFile(std::chrono::milliseconds settle = default_settle) : settle(settle) {}

  // True when `signature`, seen at `now` with the file's `age`, is a new
  // version that is ready.
  bool observe(const FileSignature& signature, Clock::time_point now, std::chrono::nanoseconds age);

  // Makes the version last reported ready count as not taken, to be reported
  // again once it has stayed the same for `settle` from the next look, however
  // old it is (e.g. when copying it found it changing).
  void retry();

 private:
  std::chrono::milliseconds settle;
  FileSignature candidate;
  Clock::time_point candidate_since{};
  FileSignature taken;
  bool watch_again = false;  // since retry(): the next signature must settle
};

// Why a file that starts with `head` (its first elf_header_size bytes, or
// all of it when shorter) cannot be a shared library for this machine:
// no ELF header, another word size, byte order or machine, or an ELF file
// that is no shared object. Empty when the header fits.
inline constexpr std::size_t elf_header_size = 64;
std::string elf_header_problem(std::span<const std::uint8_t> head);

// Why the bytes of a file cannot be a complete shared library for this
// machine; empty when they look like one. Catches what elf_header_problem
// does, and libraries cut short (their headers point past the end of the
// file).
std::string shared_library_problem(std::span<const std::uint8_t> file);

}  // namespace preview
