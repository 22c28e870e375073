// A file written under a temporary name beside its final path and renamed
// into place by commit(), so that a failed run leaves no file behind and a
// reader never sees half a file.
#pragma once

#include <string>
#include <string_view>

namespace convert {

class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~OutputFile();

  // Creates the temporary file; empty on success, otherwise the cause.
  std::string open();
  const std::string& temp_path() const { return temp_; }
  std::string write(std::string_view content);
  std::string commit();

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
};

// Whether two paths name one file: the same device and inode when both
// exist (through symbolic and hard links alike), otherwise the same
// canonical directory and name. A path whose directory does not exist names
// no file yet and matches nothing.
bool same_file(const std::string& a, const std::string& b);

}  // namespace convert
