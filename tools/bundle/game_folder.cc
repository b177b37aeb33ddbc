#include "bundle/game_folder.h"

#include <algorithm>

#include "base/ascii.h"
#include "bundle/packing.h"

namespace debundle {

namespace fs = std::filesystem;

void requireFolder(const fs::path& folder) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (!fs::exists(status)) refuse(folder.string(), "no such folder");
  if (!fs::is_directory(status)) refuse(folder.string(), "is not a folder");
}

void makeFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    requireFolder(folder);  // a file there says so
    refuse(folder.string(), "cannot be made (" + error.message() + ")");
  }
}

FolderListing::FolderListing(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    names_.push_back(entry->path().filename().string());
  }
  // A folder not there yet, or a file in its place, is told by whoever
  // makes or requires it.
  std::error_code ignored;
  if (error && fs::is_directory(folder, ignored)) {
    refuse(folder.string(), "cannot be read (" + error.message() + ")");
  }
  std::sort(names_.begin(), names_.end());
}

std::optional<std::string> FolderListing::find(std::string_view name) const {
  if (std::binary_search(names_.begin(), names_.end(), name)) return std::string(name);
  const std::string upper = upperCase(name);
  const auto found = std::find_if(names_.begin(), names_.end(),
                                  [&](const std::string& n) { return upperCase(n) == upper; });
  if (found == names_.end()) return std::nullopt;
  return *found;
}

std::vector<std::string> FolderListing::withExtension(std::string_view extension) const {
  std::vector<std::string> found;
  const std::string upper = upperCase(extension);
  for (const std::string& name : names_) {
    if (upperCase(name).ends_with(upper)) found.push_back(name);
  }
  return found;
}

}  // namespace debundle
