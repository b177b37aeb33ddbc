/*
 * Checks, makes and lists folders, and writes sets of files into them. Names are resolved against
 * a sorted listing taken once, so a file added later is not seen. Writing resolves and checks
 * every target through that listing before it touches the disk.
 */
#include "bundle/game_folder.h"

#include <algorithm>

#include "base/ascii.h"
#include "bundle/bundle_files.h"

namespace debundle {

void requireFolder(const Path& folder) {
  if (!anythingAt(folder)) refuse(folder.string(), "no such folder");
  if (!isFolder(folder)) refuse(folder.string(), "is not a folder");
}

void makeFolder(const Path& folder) {
  if (const std::error_code error = makeFolders(folder)) {
    requireFolder(folder);  // a file there says so
    refuse(folder.string(), "cannot be made (" + error.message() + ")");
  }
}

void writeIntoFolder(const Path& folder, const std::vector<InputFile>& files, bool force) {
  // Taken before the folder is made: a missing one lists as empty, and the files keep their given
  // names.
  const FolderListing listing(folder);
  std::vector<Path> targets;
  for (const InputFile& file : files) {
    targets.push_back(folder / listing.find(file.name).value_or(file.name));
    // Checked in a pass of its own, so a refusal comes before the folder is made or a file
    // written.
    refuseIfExists(targets.back(), force);
  }
  makeFolder(folder);
  for (std::size_t i = 0; i < files.size(); ++i) writeWhole(targets[i], files[i].bytes, force);
}

FolderListing::FolderListing(const Path& folder) {
  std::error_code error;
  names_ = folderNames(folder, error);
  // A folder not there yet, or a file in its place, is told by whoever
  // makes or requires it.
  if (error && isFolder(folder)) {
    refuse(folder.string(), "cannot be read (" + error.message() + ")");
  }
  // find's binary search and its choice among case variants both rely on this order.
  std::sort(names_.begin(), names_.end());
}

std::optional<std::string> FolderListing::find(std::string_view name) const {
  if (std::binary_search(names_.begin(), names_.end(), name)) return std::string(name);
  const std::string upper = upperCase(name);
  // With SONG.TUN and Song.tun listed, "song.tun" gives SONG.TUN, since capitals sort first.
  const auto found = std::find_if(names_.begin(), names_.end(),
                                  [&](const std::string& n) { return upperCase(n) == upper; });
  if (found == names_.end()) return std::nullopt;
  return *found;
}

std::vector<std::string> FolderListing::withExtension(std::string_view extension) const {
  std::vector<std::string> found;
  const std::string upper = upperCase(extension);
  for (const std::string& name : names_) {
    // A plain suffix test, so the dot matters: "TUN" would also match FORTUN.
    if (upperCase(name).ends_with(upper)) found.push_back(name);
  }
  return found;
}

}  // namespace debundle
