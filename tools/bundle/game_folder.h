// A folder as bundle's folder commands see it: the archives of a game, or
// the plain files they unpack to. Names are matched in any case, as
// debundle finds its archives: the exact name first, otherwise the first
// that matches in byte order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/file_system.h"
#include "bundle/packing.h"

namespace debundle {

// Refuses a path that is no folder: "DIR: no such folder", "DIR: is not a
// folder".
void requireFolder(const Path& folder);

// Makes the folder, and those above it, where missing.
void makeFolder(const Path& folder);

// Writes files into a folder (made where missing): each goes to the name
// that is there in any case, as debundle's outputs do, and none is written
// while any of them exists, unless `force`.
void writeIntoFolder(const Path& folder, const std::vector<InputFile>& files, bool force);

// The names in a folder when it was listed; none for a folder that is not
// there yet.
class FolderListing {
 public:
  explicit FolderListing(const Path& folder);

  // The entry named `name`, whatever the case of either.
  std::optional<std::string> find(std::string_view name) const;
  // The names ending in `extension` (".TUN"), any case, sorted in byte order.
  std::vector<std::string> withExtension(std::string_view extension) const;

 private:
  std::vector<std::string> names_;  // sorted in byte order
};

}  // namespace debundle
