/*
 * Answers what is at a path and makes or removes files and folders, with one set of bodies on
 * std::filesystem and another on POSIX calls, picked by __wasi__.
 */
#include "bundle/file_system.h"

#ifdef __wasi__
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace debundle {

#ifndef __wasi__

bool anythingAt(const Path& path) {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a dangling link counts; on an error it gives a
  // status that exists() takes as false.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

bool isFolder(const Path& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

void removeFile(const Path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

std::error_code makeFolders(const Path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return error;
}

#else

Path operator/(const Path& folder, const Path& name) {
  const std::string& text = folder.string();
  const bool separated = text.empty() || text.ends_with('/');
  return text + (separated ? "" : "/") + name.string();
}

bool anythingAt(const Path& path) {
  struct stat entry;
  return lstat(path.c_str(), &entry) == 0;
}

bool isFolder(const Path& path) {
  struct stat entry;
  return stat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode);
}

void removeFile(const Path& path) {
  unlink(path.c_str());
}

// Each folder on the way in turn, from the first.
std::error_code makeFolders(const Path& path) {
  const std::string& text = path.string();
  // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b".
  for (std::size_t end = text.find('/', 1);; end = text.find('/', end + 1)) {
    const std::string folder = text.substr(0, end);
    if (!folder.empty() && mkdir(folder.c_str(), 0777) != 0) {
      // Saved first, since isFolder's stat may overwrite errno.
      const int error = errno;
      // A folder already there is fine; a file of that name is an error.
      if (error != EEXIST || !isFolder(folder)) return {error, std::generic_category()};
    }
    if (end == std::string::npos) return {};
  }
}

#endif

}  // namespace debundle
