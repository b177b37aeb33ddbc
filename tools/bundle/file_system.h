// The file system as bundle uses it: paths, and the few questions and
// changes beyond reading and writing a file. std::filesystem serves where
// the C++ library has it; WASI's libc++ is built without it, and there a
// path is its text and each operation one POSIX call. This pair of files
// alone chooses.
#pragma once

#include <string>
#include <system_error>
#include <utility>

#ifndef __wasi__
#include <filesystem>
#endif

namespace debundle {

#ifndef __wasi__
using Path = std::filesystem::path;
#else
class Path {
 public:
  Path() = default;
  // Implicit, as std::filesystem::path's are.
  Path(std::string text) : text_(std::move(text)) {}
  Path(const char* text) : text_(text) {}

  const std::string& string() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  Path& operator+=(char c) {
    text_ += c;
    return *this;
  }
  Path& operator+=(const std::string& text) {
    text_ += text;
    return *this;
  }
  // `name` inside the folder `folder`.
  friend Path operator/(const Path& folder, const Path& name);

 private:
  std::string text_;
};
#endif

// Anything at `path`, a link whose target is missing included.
bool anythingAt(const Path& path);
bool isFolder(const Path& path);
// Removes the file at `path`, if it can.
void removeFile(const Path& path);
// Makes the folder `path` and those it is in, where missing.
std::error_code makeFolders(const Path& path);

}  // namespace debundle
