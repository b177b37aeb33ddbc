// A fresh temporary folder for one test, removed with everything in it.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "bundle/packing.h"

namespace debundle::testing {

// A file's bytes as text; empty when it cannot be read.
std::string contentsOf(const std::filesystem::path& file);

// The entries of a folder with their bytes, by name; a folder in it is
// there with none.
std::map<std::string, Bytes> filesIn(const std::filesystem::path& folder);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  void write(const std::string& name, const Bytes& bytes) const;
  Bytes read(const std::string& name) const;
  // The names of the files in the folder, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path path_;
};

}  // namespace debundle::testing
