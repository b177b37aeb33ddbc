// The directories of the songs and sounds archives: an Int16 count, then
// entries of one fixed size, at most a fixed capacity of them. Whether a
// count fits, reading it, and the size of a directory.
#pragma once

#include <cstdint>
#include <span>

#include "base/int_fields.h"
#include "fileio/archive_file.h"

namespace debundle {

inline constexpr int kDirectoryCountSize = 2;

// The bytes ahead of the entries' data: the count and `count` entries.
constexpr std::int64_t directorySize(int entrySize, std::int64_t count) {
  return kDirectoryCountSize + entrySize * count;
}

// Lays out an archive of a directory and the data its entries point into:
// the count, the entries, then each entry's data back to back.
class DirectoryWriter {
 public:
  DirectoryWriter(std::int16_t count, int entrySize) : dataStart_(directorySize(entrySize, count)) {
    appendInt16(directory_, count);
  }

  // The offset from the archive's start at which the next data goes.
  std::int32_t nextOffset() const {
    return static_cast<std::int32_t>(dataStart_ + std::ssize(data_));
  }

  // Appends an entry (which appends its own bytes) and its data.
  template <typename Entry>
  void add(const Entry& entry, std::span<const std::uint8_t> data) {
    entry.appendTo(directory_);
    data_.insert(data_.end(), data.begin(), data.end());
  }

  Bytes finish() const {
    Bytes archive = directory_;
    archive.insert(archive.end(), data_.begin(), data_.end());
    return archive;
  }

 private:
  std::int64_t dataStart_;
  Bytes directory_;
  Bytes data_;
};

// Counts above the capacity do not fit, nor -32,768, for which count - 1
// wraps to 32,767. Counts of 0 and below fit: such a directory is empty.
bool countFits(std::int16_t count, int capacity);

// Reads the count at the archive's position; one that does not fit fails
// with "Subscript out of range" before anything else is done.
std::int16_t readDirectoryCount(ArchiveFile& archive, int capacity);

}  // namespace debundle
