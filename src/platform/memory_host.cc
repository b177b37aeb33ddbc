/*
 * Runs the host calls on plain members that a caller fills beforehand and inspects afterwards.
 * openFile joins the components into a key of files and records it under a new handle; reads,
 * writes and size queries go from handle to name to bytes. A handle that is not open makes map::at
 * throw std::out_of_range.
 */
#include "platform/memory_host.h"

#include <algorithm>

namespace debundle {

void MemoryHost::addFile(const std::string& path, std::vector<std::uint8_t> bytes) {
  files[path].bytes = std::move(bytes);
  // A/B/C.TXT adds the folders A and A/B, without which openFile would refuse the path.
  for (std::size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    folders.insert(path.substr(0, slash));
  }
}

const std::vector<std::uint8_t>& MemoryHost::bytesOf(const std::string& path) const {
  return files.at(path).bytes;
}

void MemoryHost::writeOutput(std::span<const std::uint8_t> bytes) {
  output.append(bytes.begin(), bytes.end());
}

std::optional<std::string> MemoryHost::waitKey() {
  if (keys.empty()) return std::nullopt;
  std::string key = keys.front();
  keys.pop_front();
  return key;
}

void MemoryHost::pauseAndDiscardKeys() {
  // Replaces whatever was still waiting; clearing the source keeps a second prompt from getting
  // the same keys.
  keys = keysAfterPrompt;
  keysAfterPrompt.clear();
}

void MemoryHost::restoreBreakChecking() {
  breakCheckingOff = false;
  ++breakRestores;
}

FileHandle MemoryHost::openFile(const HostPath& path, FileAccess access, const Where& where) {
  if (path.drive != 0) fail(FailureCode::DeviceUnavailable, where);
  // Refused as the real hosts refuse: a folder on the way that is not
  // there, and a folder where a file should be.
  std::string name;
  for (const std::string& component : path.components) {
    // Tested before the component is joined, so name holds just the folders above it.
    if (!name.empty() && !folders.contains(name)) fail(FailureCode::PathNotFound, where);
    name += (name.empty() ? "" : "/") + component;
  }
  if (folders.contains(name)) fail(FailureCode::PathFileAccessError, where);
  const auto found = files.find(name);
  if (access == FileAccess::ReadExisting) {
    if (found == files.end()) fail(FailureCode::FileNotFound, where);
  } else {
    // Opening for writing empties the file, so a name that any handle still uses is refused.
    const bool alreadyOpen = std::any_of(open_.begin(), open_.end(),
                                         [&](const auto& open) { return open.second == name; });
    if (alreadyOpen || (found != files.end() && found->second.readOnly)) {
      fail(FailureCode::PathFileAccessError, where);
    }
    files[name].bytes.clear();
  }
  open_[nextHandle_] = name;
  return nextHandle_++;
}

std::size_t MemoryHost::readAt(FileHandle file, std::int64_t offset, std::span<std::uint8_t> bytes,
                               const Where&) {
  const auto& content = files.at(open_.at(file)).bytes;
  // Also keeps the unsigned subtraction below from wrapping.
  if (offset >= static_cast<std::int64_t>(content.size())) return 0;
  const auto count = std::min(bytes.size(), content.size() - static_cast<std::size_t>(offset));
  std::copy_n(content.begin() + offset, count, bytes.begin());
  return count;
}

std::size_t MemoryHost::writeAt(FileHandle file, std::int64_t offset,
                                std::span<const std::uint8_t> bytes, const Where&) {
  auto& content = files.at(open_.at(file)).bytes;
  // With 3 bytes of space left, a write of 5 stores and returns 3; no value means no limit.
  // Overwriting existing bytes uses up space too.
  const std::size_t count = std::min(bytes.size(), spaceLeft.value_or(bytes.size()));
  if (spaceLeft) *spaceLeft -= count;
  const auto end = static_cast<std::size_t>(offset) + count;
  // A write beyond the end fills the gap with zeros; a shorter one never truncates.
  if (content.size() < end) content.resize(end);
  std::copy_n(bytes.begin(), count, content.begin() + offset);
  return count;
}

std::int64_t MemoryHost::fileSize(FileHandle file, const Where&) {
  return static_cast<std::int64_t>(files.at(open_.at(file)).bytes.size());
}

}  // namespace debundle
