// The directories of the songs and sounds archives: an Int16 count, then
// entries of one fixed size, at most a fixed capacity of them. Whether a
// count fits, reading it, and the size of a directory.
#pragma once

#include <cstdint>

#include "fileio/archive_file.h"

namespace debundle {

inline constexpr int kDirectoryCountSize = 2;

// The bytes ahead of the entries' data: the count and `count` entries.
constexpr std::int64_t directorySize(int entrySize, std::int64_t count) {
  return kDirectoryCountSize + entrySize * count;
}

// Counts above the capacity do not fit, nor -32,768, for which count - 1
// wraps to 32,767. Counts of 0 and below fit: such a directory is empty.
bool countFits(std::int16_t count, int capacity);

// Reads the count at the archive's position; one that does not fit fails
// with "Subscript out of range" before anything else is done.
std::int16_t readDirectoryCount(ArchiveFile& archive, int capacity);

}  // namespace debundle
